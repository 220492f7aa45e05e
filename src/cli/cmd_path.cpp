// SPDX-License-Identifier: GPL-3.0-or-later
// cantorel-cli path form|relative|full|noprefix
#include "cli.h"

#include "filecorrelation.h"

namespace {

int run(const QStringList &words)
{
    // No options here: every word after the command is a path, even one that
    // begins with "--".
    if (words.isEmpty())
        return cli::usage(QStringLiteral("path: missing command"));
    const QString cmd = words.first();
    const QStringList p = words.mid(1);
    if (cmd == QLatin1String("form")) {
        if (p.isEmpty() || p.size() > 2)
            return cli::usage(QStringLiteral("path form PATH [MODE]"));
        const QString mode = p.value(1, QStringLiteral("0"));
        if (mode != QLatin1String("0") && mode != QLatin1String("1"))
            return cli::usage(QStringLiteral("path form: MODE is 0 or 1"));
        cli::out(FileCorrelation::standardPathSeparator(p.at(0), mode.toInt()));
        return cli::Ok;
    }
    if (cmd == QLatin1String("relative") || cmd == QLatin1String("full")) {
        if (p.size() != 2)
            return cli::usage(QStringLiteral("path %1 PATH BASE").arg(cmd));
        cli::out(cmd == QLatin1String("relative")
                     ? FileCorrelation::getRelativePath(p.at(0), p.at(1))
                     : FileCorrelation::getFullPath(p.at(0), p.at(1)));
        return cli::Ok;
    }
    if (cmd == QLatin1String("noprefix")) {
        if (p.size() != 1)
            return cli::usage(QStringLiteral("path noprefix PATH"));
        cli::out(FileCorrelation::removePathPrefixesNumber(p.at(0)));
        return cli::Ok;
    }
    return cli::usage(QStringLiteral("path: unknown command ") + cmd);
}

} // namespace

CLI_REGISTER_GROUP(
    QStringLiteral("path"),
    QStringLiteral(
        "cantorel-cli path form PATH [MODE]      slash form (0) or backslash form (1)\n"
        "cantorel-cli path relative PATH BASE    PATH relative to the folder BASE\n"
        "cantorel-cli path full PATH BASE        PATH made full against BASE\n"
        "cantorel-cli path noprefix PATH         the file name without its number prefix\n"),
    run);
