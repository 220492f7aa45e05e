// SPDX-License-Identifier: GPL-3.0-or-later
// cantorel-cli settings get|set|templates
#include "cli.h"

#include "databaseconstant.h"
#include "databasecorrelation.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

QJsonArray templateRows()
{
    QJsonArray rows;
    const SqlRows result = DataBaseCorrelation::getDatabFromSQL(
        QStringLiteral(
            "SELECT id, name, extension, describe, sort, content FROM %1 ORDER BY sort, id")
            .arg(DataBaseConstant::STR_CODE_TABLE));
    for (const SqlRow &r : result) {
        QJsonObject o;
        o.insert(QStringLiteral("id"), r.value(0).toLongLong());
        o.insert(QStringLiteral("name"), r.value(1).toString());
        o.insert(QStringLiteral("extension"), r.value(2).toString());
        o.insert(QStringLiteral("describe"), r.value(3).toString());
        o.insert(QStringLiteral("sort"), r.value(4).toLongLong());
        o.insert(QStringLiteral("content"), r.value(5).toString());
        rows.append(o);
    }
    return rows;
}

int run(const QStringList &words)
{
    const cli::Args a = cli::parse(words, {}, { QStringLiteral("--defaults") });
    if (const int code = cli::checkValues(a))
        return code;
    const QStringList &p = a.positional;
    if (p.isEmpty())
        return cli::usage(QStringLiteral("settings: missing command"));
    const QString cmd = p.first();
    if (cmd == QLatin1String("get")) {
        if (p.size() < 2)
            return cli::usage(QStringLiteral("settings get KEY [DEFAULT]"));
        cli::out(DataBaseCorrelation::getDatabSetup(p.at(1), p.value(2)).toString());
        return cli::Ok;
    }
    if (cmd == QLatin1String("set")) {
        if (p.size() < 3)
            return cli::usage(QStringLiteral("settings set KEY VALUE"));
        if (!DataBaseCorrelation::updateDbSetup(p.at(1), p.at(2)))
            return cli::fail(QStringLiteral("settings: the value could not be stored in ")
                             + DataBaseCorrelation::databasePath());
        return cli::Ok;
    }
    if (cmd == QLatin1String("templates")) {
        if (a.flag(QStringLiteral("--defaults"))) {
            const SqlRows count = DataBaseCorrelation::getDatabFromSQL(
                QStringLiteral("SELECT COUNT(*) FROM %1").arg(DataBaseConstant::STR_CODE_TABLE));
            if (count.isEmpty())
                return cli::fail(QStringLiteral("settings: the template table cannot be read"));
            if (count.first().first().toLongLong() == 0
                && !DataBaseCorrelation::insertDefaultTemplates())
                return cli::fail(
                    QStringLiteral("settings: the default templates could not be stored"));
        }
        cli::outJson(QJsonDocument(templateRows()));
        return cli::Ok;
    }
    return cli::usage(QStringLiteral("settings: unknown command ") + cmd);
}

} // namespace

CLI_REGISTER_GROUP(QStringLiteral("settings"),
                   QStringLiteral("cantorel-cli settings get KEY [DEFAULT]\n"
                                  "cantorel-cli settings set KEY VALUE\n"
                                  "cantorel-cli settings templates [--defaults]\n"),
                   run);
