// SPDX-License-Identifier: GPL-3.0-or-later
// cantorel-cli drives | label get|set
#include "cli.h"

#include "othermethods.h"
#include "systemcorrelation.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

namespace {

int runDrives(const QStringList &words)
{
    const cli::Args a = cli::parse(words, {});
    if (!a.positional.isEmpty())
        return cli::usage(QStringLiteral("drives: takes no arguments"));
    QJsonArray drives;
    for (const DriveRecord &d : SystemCorrelation::getSystemDrives()) {
        QJsonObject o;
        o.insert(QStringLiteral("drive"), d.drive);
        o.insert(QStringLiteral("label"), d.label);
        o.insert(QStringLiteral("description"), d.description);
        o.insert(QStringLiteral("type"), SystemCorrelation::driveTypeOfDescription(d.description));
        drives.append(o);
    }
    QJsonArray network;
    for (const NetmapRecord &n : SystemCorrelation::getNetmapDrives()) {
        QJsonObject o;
        o.insert(QStringLiteral("drive"), n.drive);
        o.insert(QStringLiteral("remote"), n.remote);
        network.append(o);
    }
    QJsonObject doc;
    doc.insert(QStringLiteral("drives"), drives);
    doc.insert(QStringLiteral("network"), network);
    cli::outJson(QJsonDocument(doc));
    return cli::Ok;
}

int runLabel(const QStringList &words)
{
    const cli::Args a = cli::parse(words, {});
    const QStringList &p = a.positional;
    if (p.isEmpty())
        return cli::usage(QStringLiteral("label: missing command"));
    const QString cmd = p.first();
    if (cmd == QLatin1String("get")) {
        if (p.size() != 2)
            return cli::usage(QStringLiteral("label get ROOT"));
        // The label itself may be empty, so a root that is not there at all
        // is told apart here.
        if (!QFileInfo::exists(p.at(1)))
            return cli::fail(QStringLiteral("label: no such drive: ") + p.at(1));
        cli::out(OtherMethods::getVolumeLabel(p.at(1)));
        return cli::Ok;
    }
    if (cmd == QLatin1String("set")) {
        if (p.size() != 4)
            return cli::usage(QStringLiteral("label set ROOT LABEL ENCODING"));
        if (!OtherMethods::setVolumeLabel(p.at(1), p.at(2), p.at(3)))
            return cli::fail(
                QStringLiteral("label: the label of %1 could not be written").arg(p.at(1)));
        return cli::Ok;
    }
    return cli::usage(QStringLiteral("label: unknown command ") + cmd);
}

} // namespace

CLI_REGISTER_GROUP(QStringLiteral("drives"), QStringLiteral("cantorel-cli drives\n"), runDrives);
CLI_REGISTER_GROUP(
    QStringLiteral("label"),
    QStringLiteral("cantorel-cli label get ROOT\n"
                   "cantorel-cli label set ROOT LABEL ENCODING\n"
                   "  ENCODING: UTF-8, GB2312, GB18030, GBK, BIG5 (UTF-16 always fails)\n"),
    runLabel);
