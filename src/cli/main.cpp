// SPDX-License-Identifier: GPL-3.0-or-later
// cantorel-cli: the core of Cantorel on the command line.
#include "cli.h"

#include "databasecorrelation.h"
#include "mainconstant.h"
#include "systemcorrelation.h"
#include "tagformats.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>

#include <cmath>
#include <cstdio>
#include <limits>

namespace cli {

namespace {
QMap<QString, Group> &groups()
{
    static QMap<QString, Group> g;
    return g;
}
} // namespace

void registerGroup(const Group &group)
{
    groups().insert(group.name, group);
}

bool Args::flag(const QString &name) const
{
    return flags.contains(name);
}

QString Args::option(const QString &name, const QString &def) const
{
    return values.value(name, def);
}

bool Args::hasOption(const QString &name) const
{
    return values.contains(name);
}

Args parse(const QStringList &words, const QStringList &valueOptions,
           const QStringList &flagOptions)
{
    Args a;
    a.raw = words;
    bool optionsEnded = false;
    for (int i = 0; i < words.size(); ++i) {
        const QString &w = words.at(i);
        if (optionsEnded || !w.startsWith(QLatin1String("--")) || w.size() <= 2) {
            if (!optionsEnded && w == QLatin1String("--")) {
                optionsEnded = true;
                continue;
            }
            a.positional << w;
            continue;
        }
        const qsizetype eq = w.indexOf(QLatin1Char('='));
        const QString name = eq < 0 ? w : w.left(eq);
        if (valueOptions.contains(name)) {
            if (eq >= 0) {
                a.values.insert(name, w.mid(eq + 1));
            } else if (i + 1 < words.size()) {
                a.values.insert(name, words.at(++i));
            } else if (a.missingValue.isEmpty()) {
                a.missingValue = name;
            }
        } else if (flagOptions.contains(name) && eq < 0) {
            if (!a.flags.contains(name))
                a.flags << name;
        } else if (a.badOption.isEmpty()) {
            a.badOption = flagOptions.contains(name) ? w : name;
        }
    }
    return a;
}

int checkValues(const Args &args)
{
    if (!args.badOption.isEmpty()) {
        if (args.badOption.contains(QLatin1Char('=')))
            return usage(args.badOption.left(args.badOption.indexOf(QLatin1Char('=')))
                         + QStringLiteral(" takes no value"));
        return usage(QStringLiteral("unknown option: ") + args.badOption);
    }
    if (args.missingValue.isEmpty())
        return Ok;
    return usage(args.missingValue + QStringLiteral(" needs a value"));
}

void outBytes(const QByteArray &bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

void out(const QString &text)
{
    outBytes(text.toUtf8());
}

void outLine(const QString &text)
{
    outBytes(text.toUtf8() + '\n');
}

void outJson(const QJsonDocument &doc)
{
    outBytes(doc.toJson(QJsonDocument::Compact) + '\n');
}

int fail(const QString &reason)
{
    std::fprintf(stderr, "%s\n", reason.toUtf8().constData());
    return Failed;
}

int usage(const QString &reason)
{
    std::fprintf(stderr, "%s\n", reason.toUtf8().constData());
    return Usage;
}

QByteArray readStdin()
{
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return {};
    return in.readAll();
}

QString number(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    // Shortest text that reads back as the same double.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace cli

namespace {

QString mainHelp()
{
    QString text = QStringLiteral("Usage: cantorel-cli [--db FILE] GROUP COMMAND [ARGS...]\n"
                                  "       cantorel-cli --version | --help\n"
                                  "       cantorel-cli GROUP --help\n\nGroups:\n");
    for (const auto &g : cli::groups())
        text += QStringLiteral("  ") + g.name + QLatin1Char('\n');
    return text;
}

} // namespace

int main(int argc, char **argv)
{
    // A core application only: Qt Gui (and X11, EGL, fonts with it) is never
    // loaded for a command that handles no image, and an image is decoded on
    // demand by the image module without any platform or display.
    QCoreApplication app(argc, argv);
    QStringList words = QCoreApplication::arguments().mid(1);
    SystemCorrelation::installVolumeRootProvider();

    const bool dbGiven = words.size() >= 2 && words.first() == QLatin1String("--db");
    if (dbGiven) {
        DataBaseCorrelation::setDefaultDatabase(QDir::current().absoluteFilePath(words.at(1)));
        words = words.mid(2);
    }
    if (words.isEmpty())
        return cli::usage(mainHelp());
    const QString first = words.first();
    if (first == QLatin1String("--version")) {
        cli::outLine(MainConstant::STR_SOFTWARE_NAME + QLatin1Char(' ')
                     + MainConstant::STR_VERSION_NUMBER);
        return cli::Ok;
    }
    if (first == QLatin1String("--help") || first == QLatin1String("-h")) {
        cli::out(mainHelp());
        return cli::Ok;
    }
    const auto it = cli::groups().constFind(first);
    if (it == cli::groups().constEnd())
        return cli::usage(QStringLiteral("unknown command: ") + first + QStringLiteral("\n")
                          + mainHelp());
    const QStringList rest = words.mid(1);
    if (rest.contains(QStringLiteral("--help"))) {
        cli::out(it->help);
        return cli::Ok;
    }
    // A database named on the command line that cannot be used is an error,
    // not an empty answer. The check and the tables share one connection.
    if (dbGiven) {
        QString reason;
        if (!DataBaseCorrelation::createTables(QString(), &reason) && !reason.isEmpty())
            return cli::fail(QStringLiteral("--db: the database cannot be opened: ") + reason);
    } else {
        DataBaseCorrelation::createTables();
    }
    const int status = it->run(rest);
    // Without the tags module every music file read as unreadable: that is
    // a failure (the reason is on standard error already), not an answer.
    if (TagFormats::unavailable())
        return cli::Failed;
    return status;
}
