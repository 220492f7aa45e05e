// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuzzsupport.h"

#include "databasecorrelation.h"
#include "programfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

QTemporaryDir *g_dir = nullptr;

void quiet(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // A fatal message is a finding: let it through and stop.
    if (type == QtFatalMsg) {
        fprintf(stderr, "%s\n", qPrintable(message));
        abort();
    }
}

} // namespace

namespace FuzzSupport {

void init()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    static int argc = 1;
    static char name[] = "cantorel-fuzz";
    static char *argv[] = { name, nullptr };
    new QCoreApplication(argc, argv);
    if (!qEnvironmentVariableIsSet("CANTOREL_FUZZ_VERBOSE"))
        qInstallMessageHandler(quiet);
    g_dir = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/cantorel-fuzz-XXXXXX"));
    if (!g_dir->isValid())
        abort();
    ProgramFolder::setProgramFolderForTests(g_dir->path());
    DataBaseCorrelation::createTables();
    DataBaseCorrelation::insertDefaultTemplates();
    QDir(g_dir->path()).mkpath(QStringLiteral("scratch"));
    // The temporary folder goes when the process ends normally.
    std::atexit([] { delete g_dir; });
}

QString scratchDir()
{
    return g_dir->path() + QStringLiteral("/scratch");
}

QString writeScratch(const QString &name, const QByteArray &bytes)
{
    const QString path = scratchDir() + QLatin1Char('/') + name;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        abort();
    f.write(bytes);
    f.close();
    return path;
}

} // namespace FuzzSupport
