// SPDX-License-Identifier: GPL-3.0-or-later
// cantorel-cli analyse; playlist convert|number|unnumber
#include "cmd_tree.h"

#include "cli.h"

#include "databasecorrelation.h"
#include "detachedtree.h"
#include "filecorrelation.h"
#include "folderanalysis.h"
#include "playlistorganiser.h"
#include "playlistpaths.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString absolute(const QString &path)
{
    return FileCorrelation::isFullPath(path)
        ? path
        : QDir::cleanPath(QDir::current().absoluteFilePath(path));
}

bool isFile(const QString &path)
{
    return QFileInfo(FileCorrelation::nativePath(path)).isFile();
}

int runAnalyse(const QStringList &words)
{
    const cli::Args a = cli::parse(words, { QStringLiteral("--depth") });
    if (const int code = cli::checkValues(a))
        return code;
    if (a.positional.size() != 1)
        return cli::usage(QStringLiteral("analyse DIR [--depth N]"));
    bool ok = true;
    const int depth = a.hasOption(QStringLiteral("--depth"))
        ? a.option(QStringLiteral("--depth")).toInt(&ok)
        : 1;
    if (!ok || depth < 0)
        return cli::usage(QStringLiteral("analyse: --depth takes a whole number of 0 or more"));
    const QString dir = absolute(a.positional.first());
    if (!QFileInfo(FileCorrelation::nativePath(dir)).isDir())
        return cli::fail(QStringLiteral("analyse: no such folder: ") + dir);
    const QStringList excluded
        = DataBaseCorrelation::getSetting(Setting::ExcludePath).split(QLatin1Char('|'));
    DetachedTree tree(dir);
    // Playlists are listed at every analysed level, as the drives analysed at
    // start are.
    FolderAnalysis::analysisPathMusic(tree, tree.root(), depth, 1, excluded);
    cli::outJson(QJsonDocument(DetachedTree::toJson(tree.root())));
    return cli::Ok;
}

// The FILE... arguments of number and unnumber, checked.
bool playlistFiles(const QStringList &words, const QString &command, QStringList *files, int *code)
{
    const cli::Args a = cli::parse(words, {});
    if (const int c = cli::checkValues(a)) {
        *code = c;
        return false;
    }
    if (a.positional.size() < 2) {
        *code = cli::usage(QStringLiteral("playlist ") + command + QStringLiteral(" FILE..."));
        return false;
    }
    for (const QString &p : a.positional.mid(1)) {
        const QString file = absolute(p);
        if (!isFile(file)) {
            *code = cli::fail(QStringLiteral("playlist ") + command
                              + QStringLiteral(": no such file: ") + file);
            return false;
        }
        files->append(file);
    }
    return true;
}

// Prints where each file is now; a file that could not be renamed is
// printed with its old path and named on standard error.
int reportRenames(const QString &command, const QStringList &files,
                  const QList<PlaylistOrganiser::Rename> &renames)
{
    bool failed = false;
    for (const QString &f : files) {
        QString now = f;
        for (const auto &r : renames) {
            if (r.from != f)
                continue;
            if (r.ok)
                now = r.to;
            else {
                failed = true;
                cli::fail(QStringLiteral("playlist ") + command
                          + QStringLiteral(": could not rename ") + r.from + QStringLiteral(" to ")
                          + r.to + QStringLiteral(": ") + r.error);
            }
        }
        cli::outLine(FileCorrelation::nativePath(now));
    }
    return failed ? cli::Failed : cli::Ok;
}

} // namespace

namespace cmdtree {

int playlistConvert(const QStringList &words)
{
    const cli::Args a = cli::parse(words, { QStringLiteral("--to") });
    if (const int code = cli::checkValues(a))
        return code;
    if (a.positional.size() != 2 || !a.hasOption(QStringLiteral("--to")))
        return cli::usage(QStringLiteral("playlist convert FILE --to EXT"));
    const QString file = absolute(a.positional.at(1));
    if (!isFile(file))
        return cli::fail(QStringLiteral("playlist convert: no such file: ") + file);
    const QString ext = a.option(QStringLiteral("--to")).toLower();
    if (!PlaylistOrganiser::isPlainFileName(ext) || ext.startsWith(QLatin1Char('.')))
        return cli::usage(QStringLiteral("playlist convert: --to takes an extension such as wpl"));
    const QString native = FileCorrelation::nativePath(file);
    const qsizetype cut
        = qMax(native.lastIndexOf(QLatin1Char('/')), native.lastIndexOf(QLatin1Char('\\'))) + 1;
    const qsizetype dot = native.lastIndexOf(QLatin1Char('.'));
    const QString target = (dot > cut ? native.left(dot) : native) + QLatin1Char('.') + ext;
    QString error;
    switch (PlaylistOrganiser::convertPlaylist(file, target, ext,
                                               DataBaseCorrelation::pathSeparator(), &error)) {
    case PlaylistOrganiser::ConvertResult::Ok:
        cli::out(target);
        return cli::Ok;
    case PlaylistOrganiser::ConvertResult::TargetExists:
        return cli::fail(QStringLiteral("playlist convert: the file exists already: ") + target);
    case PlaylistOrganiser::ConvertResult::NoTemplate:
        return cli::fail(QStringLiteral("playlist convert: no template is stored for ") + ext);
    case PlaylistOrganiser::ConvertResult::WriteFailed:
        break;
    }
    return cli::fail(QStringLiteral("playlist convert: could not write ") + target
                     + QStringLiteral(": ") + error);
}

int playlistNumber(const QStringList &words)
{
    QStringList files;
    int code = 0;
    if (!playlistFiles(words, QStringLiteral("number"), &files, &code))
        return code;
    return reportRenames(QStringLiteral("number"), files,
                         PlaylistOrganiser::numberPlaylists(files));
}

int playlistUnnumber(const QStringList &words)
{
    QStringList files;
    int code = 0;
    if (!playlistFiles(words, QStringLiteral("unnumber"), &files, &code))
        return code;
    return reportRenames(QStringLiteral("unnumber"), files,
                         PlaylistOrganiser::unnumberPlaylists(files));
}

} // namespace cmdtree

CLI_REGISTER_GROUP(QStringLiteral("analyse"),
                   QStringLiteral("cantorel-cli analyse DIR [--depth N]\n"), runAnalyse);
