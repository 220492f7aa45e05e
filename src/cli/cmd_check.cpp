// SPDX-License-Identifier: GPL-3.0-or-later
// cantorel-cli check
#include "cli.h"

#include "checkprofile.h"
#include "databasecorrelation.h"
#include "filecorrelation.h"
#include "stickcheck.h"
#include "stickfix.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include <cstdio>

namespace {

// The check found problems that remain after any fixes.
constexpr int kProblemsRemain = 5;

QJsonObject problemJson(const CheckProblem &p)
{
    QJsonObject o;
    o.insert(QStringLiteral("rule"), p.rule);
    o.insert(QStringLiteral("path"), p.path);
    o.insert(QStringLiteral("detail"), p.detail);
    o.insert(QStringLiteral("fixable"), p.fixable);
    return o;
}

int runCheck(const QStringList &words)
{
    const cli::Args a = cli::parse(words, { QStringLiteral("--profile"), QStringLiteral("--fix") });
    if (const int code = cli::checkValues(a))
        return code;
    if (a.positional.size() != 1)
        return cli::usage(QStringLiteral("check ROOT [--profile NAME] [--fix RULE,...]"));
    QString root = a.positional.first();
    if (!FileCorrelation::isFullPath(root))
        root = QDir::cleanPath(QDir::current().absoluteFilePath(root));
    if (!QFileInfo(FileCorrelation::nativePath(root)).isDir())
        return cli::fail(QStringLiteral("check: no such folder: ") + root);

    CheckProfile profile;
    if (!CheckProfiles::find(a.option(QStringLiteral("--profile")), &profile))
        return cli::fail(QStringLiteral("check: no profile named ")
                         + a.option(QStringLiteral("--profile")));

    QStringList rules;
    if (a.hasOption(QStringLiteral("--fix"))) {
        for (const QString &word : a.option(QStringLiteral("--fix")).split(QLatin1Char(','))) {
            const QString rule = word.trimmed();
            if (rule.isEmpty())
                continue;
            if (rule == QLatin1String("all")) {
                for (const QString &r : StickCheck::rules()) {
                    if (StickCheck::isFixable(r))
                        rules.append(r);
                }
                continue;
            }
            if (!StickCheck::rules().contains(rule))
                return cli::usage(QStringLiteral("check: unknown rule ") + rule);
            if (!StickCheck::isFixable(rule))
                return cli::usage(QStringLiteral("check: the rule %1 has no fix").arg(rule));
            rules.append(rule);
        }
    }

    CheckReport report = StickCheck::run(FileCorrelation::nativePath(root), profile);
    if (!report.error.isEmpty())
        return cli::fail(QStringLiteral("check: ") + report.error);
    QJsonArray fixed;
    if (!rules.isEmpty() && !report.problems.isEmpty()) {
        const FixOutcome outcome
            = StickFix::apply(report, profile, rules, DataBaseCorrelation::pathSeparator());
        for (const CheckProblem &p : outcome.fixed)
            fixed.append(QJsonObject { { QStringLiteral("rule"), p.rule },
                                       { QStringLiteral("path"), p.path } });
        // What remains is what a new check finds.
        report = StickCheck::run(FileCorrelation::nativePath(root), profile);
        if (!report.error.isEmpty())
            return cli::fail(QStringLiteral("check: ") + report.error);
        for (const CheckProblem &p : outcome.failed) {
            // A fix that failed is named on standard error; the problem is
            // still in the list.
            std::fprintf(stderr, "%s\n",
                         QStringLiteral("check: not fixed: %1: %2")
                             .arg(p.path, p.detail)
                             .toUtf8()
                             .constData());
        }
    }
    QJsonArray problems;
    for (const CheckProblem &p : std::as_const(report.problems))
        problems.append(problemJson(p));
    QJsonObject out;
    out.insert(QStringLiteral("profile"), profile.name);
    out.insert(QStringLiteral("root"), report.root);
    out.insert(QStringLiteral("problems"), problems);
    out.insert(QStringLiteral("fixed"), fixed);
    cli::outJson(QJsonDocument(out));
    return report.problems.isEmpty() ? cli::Ok : kProblemsRemain;
}

} // namespace

CLI_REGISTER_GROUP(
    QStringLiteral("check"),
    QStringLiteral("cantorel-cli check ROOT [--profile NAME] [--fix RULE,...]\n"
                   "  checks a drive or folder against a player profile (default: "
                   "the strict car-stereo profile);\n"
                   "  --fix applies the fixes of the rules named (or \"all\") first.\n"
                   "  Exit 0: no problem; 5: problems remain; 1: the check failed.\n"),
    runCheck);
