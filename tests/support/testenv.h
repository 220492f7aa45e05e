// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A temporary program folder for one test: its own system.db, errLog.txt,
// temp/ and a copy of the run-time folder resour/. While it lives, the
// program folder points at it and every dialog is answered from the script.
class TestEnv
{
public:
    TestEnv();
    ~TestEnv();
    TestEnv(const TestEnv &) = delete;
    TestEnv &operator=(const TestEnv &) = delete;

    QString path() const;
    QString file(const QString &name) const;
    bool isValid() const;

    // Writes `bytes` to a file under the folder (creating sub-folders).
    QString writeFile(const QString &relative, const QByteArray &bytes) const;

    // Path of the built programs and of the source tree's test data.
    static QString binDir();
    static QString sourceDir();
    static QString cliPath();

    // Runs cantorel-cli with the given arguments and this folder's system.db,
    // in `environment` when one is given (else in this process's).
    struct CliResult
    {
        int exitCode = -1;
        QByteArray out;
        QByteArray err;
    };
    CliResult cli(const QStringList &args, const QByteArray &input = QByteArray(),
                  const QProcessEnvironment &environment = QProcessEnvironment()) const;

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};
