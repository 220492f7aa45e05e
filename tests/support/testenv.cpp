// SPDX-License-Identifier: GPL-3.0-or-later
#include "testenv.h"

#include "dialogs.h"
#include "formwidgets.h"
#include "programfolder.h"
#include "systembackend.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {

void copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        const QString dst = to + src.mid(from.size());
        if (QFileInfo(src).isDir())
            QDir().mkpath(dst);
        else
            QFile::copy(src, dst);
    }
}

} // namespace

TestEnv::TestEnv()
    : m_dir(std::make_unique<QTemporaryDir>())
{
    copyTree(binDir() + QStringLiteral("/resour"), m_dir->path() + QStringLiteral("/resour"));
    ProgramFolder::setProgramFolderForTests(m_dir->path());
    Dialogs::setScripted(true);
    Dialogs::clearScript();
    registerWidgets();
    // The real drives are never looked at: an empty mount table by default
    // (tests that need drives build their own fixture).
    SystemSources none;
    none.mountInfo = writeFile(QStringLiteral(".fixture/mountinfo"), QByteArray());
    none.sysBlock = m_dir->path() + QStringLiteral("/.fixture/block");
    none.byLabel = m_dir->path() + QStringLiteral("/.fixture/by-label");
    SystemBackend::setSources(none);
}

TestEnv::~TestEnv()
{
    SystemBackend::setSources(SystemSources());
    Dialogs::clearScript();
    ProgramFolder::setProgramFolderForTests(QString());
}

QString TestEnv::path() const
{
    return m_dir->path();
}

QString TestEnv::file(const QString &name) const
{
    return m_dir->path() + QLatin1Char('/') + name;
}

bool TestEnv::isValid() const
{
    return m_dir->isValid();
}

QString TestEnv::writeFile(const QString &relative, const QByteArray &bytes) const
{
    const QString p = file(relative);
    QDir().mkpath(QFileInfo(p).absolutePath());
    QFile f(p);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
    return p;
}

QString TestEnv::binDir()
{
    return QStringLiteral(CANTOREL_BIN_DIR);
}

QString TestEnv::sourceDir()
{
    return QStringLiteral(CANTOREL_SOURCE_DIR);
}

QString TestEnv::cliPath()
{
    return binDir() + QStringLiteral("/cantorel-cli");
}

TestEnv::CliResult TestEnv::cli(const QStringList &args, const QByteArray &input,
                                const QProcessEnvironment &environment) const
{
    QProcess p;
    if (!environment.isEmpty())
        p.setProcessEnvironment(environment);
    QStringList all { QStringLiteral("--db"), file(QStringLiteral("system.db")) };
    all += args;
    p.start(cliPath(), all);
    CliResult r;
    if (!p.waitForStarted(10000))
        return r;
    if (!input.isEmpty())
        p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(120000);
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}
