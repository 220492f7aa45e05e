// SPDX-License-Identifier: GPL-3.0-or-later
#include "programfolder.h"

#include "mainconstant.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace {

struct Folders
{
    bool resolved = false;
    QString program;
    QString data;
    QString resour;
    QString testOverride;
};

Folders &folders()
{
    static Folders f;
    return f;
}

QMutex &foldersMutex()
{
    static QMutex m;
    return m;
}

QString executableFolder()
{
    QString path;
    if (QCoreApplication::instance())
        path = QCoreApplication::applicationFilePath();
    if (path.isEmpty())
        path = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return QFileInfo(canonical.isEmpty() ? path : canonical).absolutePath();
}

// A folder is usable for our files when a file can actually be created in it;
// the permission bits alone do not tell (read-only mounts, root on a ro fs).
bool folderWritable(const QString &folder)
{
    QTemporaryFile probe(folder + QStringLiteral("/.cantorel-probe-XXXXXX"));
    return probe.open();
}

} // namespace

void ProgramFolder::resolve()
{
    Folders &f = folders();
    if (f.resolved)
        return;
    if (!f.testOverride.isEmpty()) {
        f.program = f.data = f.testOverride;
        f.resour = f.testOverride + QLatin1Char('/') + MainConstant::STR_RESOUR_FOLDER;
        f.resolved = true;
        return;
    }
    f.program = executableFolder();
    f.data = f.program;
    f.resour = f.program + QLatin1Char('/') + MainConstant::STR_RESOUR_FOLDER;
    // An installed copy (bin/ beside share/cantorel/resour, no resour/ of its
    // own) keeps its writable files in the user's folder even when the
    // program folder happens to be writable (root running /usr/bin/cantorel):
    // the package manager owns that folder and would leave them behind.
    const bool installed = !QFileInfo(f.resour).isDir()
        && QFileInfo(f.program + QStringLiteral("/../share/cantorel/")
                     + MainConstant::STR_RESOUR_FOLDER)
               .isDir();
    if (installed || !folderWritable(f.program)) {
        // One fixed folder for both programs: the application's own name is
        // not known yet when the desktop program first asks (before its
        // QApplication exists), and the command line is named differently.
        QString appData = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        appData = appData.isEmpty() ? QDir::homePath() + QStringLiteral("/.local/share/cantorel")
                                    : appData + QStringLiteral("/cantorel");
        QDir().mkpath(appData);
        f.data = appData;
    }
    if (!QFileInfo(f.resour).isDir()) {
        // Installed layout: bin/ next to share/cantorel/resour.
        const QString shared = QDir(f.program + QStringLiteral("/../share/cantorel/")
                                    + MainConstant::STR_RESOUR_FOLDER)
                                   .absolutePath();
        if (QFileInfo(shared).isDir()) {
            f.resour = shared;
        } else {
            const QString found = QStandardPaths::locate(QStandardPaths::AppDataLocation,
                                                         MainConstant::STR_RESOUR_FOLDER,
                                                         QStandardPaths::LocateDirectory);
            if (!found.isEmpty())
                f.resour = found;
        }
    }
    f.resolved = true;
}

QString ProgramFolder::dataPath()
{
    QMutexLocker lock(&foldersMutex());
    resolve();
    return folders().data;
}

QString ProgramFolder::programPath()
{
    QMutexLocker lock(&foldersMutex());
    resolve();
    return folders().program;
}

QString ProgramFolder::resourPath()
{
    QMutexLocker lock(&foldersMutex());
    resolve();
    return folders().resour;
}

QString ProgramFolder::dataFile(const QString &name)
{
    return dataPath() + QLatin1Char('/') + name;
}

QString ProgramFolder::resourFile(const QString &name)
{
    return resourPath() + QLatin1Char('/') + name;
}

void ProgramFolder::setProgramFolderForTests(const QString &folder)
{
    QMutexLocker lock(&foldersMutex());
    Folders &f = folders();
    f.testOverride = folder.isEmpty() ? QString() : QDir(folder).absolutePath();
    f.resolved = false;
}

QString MainConstant::STR_SELF_PATH()
{
    return ProgramFolder::programPath();
}

QString MainConstant::STR_TEMPORARILY_PATH()
{
    return ProgramFolder::dataFile(QStringLiteral("temp"));
}

QString MainConstant::STR_RESOUR_PATH()
{
    return ProgramFolder::resourPath();
}
