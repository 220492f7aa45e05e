// SPDX-License-Identifier: GPL-3.0-or-later
// cantorel-cli repair PLAYLIST ... and cantorel-cli copy PLAYLIST TARGET ...
#include "cli.h"

#include "compactjson.h"
#include "copycorrelation.h"
#include "databasecorrelation.h"
#include "filecorrelation.h"
#include "playlistcorrelation.h"
#include "playlistpaths.h"
#include "repaircorrelation.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Relative paths on the command line are taken against the working folder.
QString absolute(const QString &path)
{
    return FileCorrelation::isFullPath(path)
        ? path
        : QDir::cleanPath(QDir::current().absoluteFilePath(path));
}

int runRepair(const QStringList &words)
{
    const cli::Args a
        = cli::parse(words, { QStringLiteral("--start"), QStringLiteral("--threshold") },
                     { QStringLiteral("--lock-format") });
    if (const int code = cli::checkValues(a))
        return code;
    if (a.positional.size() != 1)
        return cli::usage(
            QStringLiteral("repair PLAYLIST [--start DIR] [--threshold PERCENT] [--lock-format]"));
    // The setting is read only when no threshold is given: reading it
    // opens the database.
    int percent = 0;
    if (a.hasOption(QStringLiteral("--threshold"))) {
        bool ok = false;
        percent = a.option(QStringLiteral("--threshold")).toInt(&ok);
        if (!ok || percent < 0 || percent > 100)
            return cli::usage(
                QStringLiteral("repair: --threshold takes a whole number from 0 to 100"));
    } else {
        percent = DataBaseCorrelation::getSetting(Setting::Similarity);
    }
    const QString given = a.positional.first();
    const QString playlist = absolute(given);
    if (!QFileInfo(PlaylistPaths::nativeOf(playlist)).isFile())
        return cli::fail(QStringLiteral("repair: no such playlist: ") + playlist);
    const QString folder = PlaylistPaths::folderOf(playlist);
    const QString start = absolute(a.option(QStringLiteral("--start"), folder));
    // A mistyped start folder would otherwise look like "no candidates".
    if (!QFileInfo(PlaylistPaths::nativeOf(start)).isDir())
        return cli::fail(QStringLiteral("repair: no such folder: ") + start);
    const bool lock = a.flag(QStringLiteral("--lock-format"));

    const PlaylistCorrelation::PlaylistMusics musics
        = PlaylistCorrelation::getMusicsListFromPlaylist(playlist, 0, 3);
    if (!musics.refusal.isEmpty())
        return cli::fail(QStringLiteral("repair: ") + musics.refusal);
    // One listing serves every missing entry.
    const MusicListing listing
        = musics.missing.isEmpty() ? MusicListing() : MusicListing::listFolder(start);
    QStringList entries;
    for (const int position : musics.missing)
        entries << musics.entries.value(position);
    const QList<QList<RepairCorrelation::Candidate>> found
        = RepairCorrelation::findMusics(listing, entries, folder, percent, lock);
    // Written straight as text, byte for byte as QJsonDocument writes the
    // same object (its keys in sorted order): a thousand candidates are
    // quicker so than as QJsonObjects first.
    QByteArray out;
    out += "{\"entries\":";
    CompactJson::appendInteger(out, musics.entries.size());
    out += ",\"missing\":[";
    for (qsizetype k = 0; k < entries.size(); ++k) {
        if (k > 0)
            out += ',';
        out += "{\"candidates\":[";
        bool first = true;
        for (const RepairCorrelation::Candidate &c : found.at(k)) {
            out += first ? "{\"path\":" : ",{\"path\":";
            first = false;
            CompactJson::appendString(out, c.path);
            out += ",\"similarity\":";
            CompactJson::appendDouble(out, c.similarity);
            out += '}';
        }
        out += "],\"entry\":";
        CompactJson::appendString(out, entries.at(k));
        out += ",\"position\":";
        CompactJson::appendInteger(out, musics.missing.at(k));
        out += '}';
    }
    out += "],\"playlist\":";
    CompactJson::appendString(out, given);
    out += "}\n";
    cli::outBytes(out);
    return cli::Ok;
}

int runCopy(const QStringList &words)
{
    const cli::Args a = cli::parse(words, {}, { QStringLiteral("--flat") });
    if (const int code = cli::checkValues(a))
        return code;
    if (a.positional.size() != 2)
        return cli::usage(QStringLiteral("copy PLAYLIST TARGET [--flat]"));
    const QString playlist = absolute(a.positional.at(0));
    const QString target = absolute(a.positional.at(1));
    if (!QFileInfo(PlaylistPaths::nativeOf(playlist)).isFile())
        return cli::fail(QStringLiteral("copy: no such playlist: ") + playlist);
    if (!QFileInfo(PlaylistPaths::nativeOf(target)).isDir())
        return cli::fail(QStringLiteral("copy: the target folder does not exist: ") + target);
    CopyCorrelation::Run run(PlaylistPaths::folderOf(playlist), target,
                             !a.flag(QStringLiteral("--flat")));
    for (const CopyCorrelation::Music &m : CopyCorrelation::readMusics(playlist))
        run.copy(m.path);
    // Every music not copied as asked is named on standard error; a failed
    // write or a refused path makes the run a failure.
    for (const CopyCorrelation::Note &n : run.notes()) {
        switch (n.kind) {
        case CopyCorrelation::Note::Failed:
            cli::fail(QStringLiteral("copy: not copied: ") + n.music + QStringLiteral(": ")
                      + n.reason);
            break;
        case CopyCorrelation::Note::LeavesVolume:
            cli::fail(QStringLiteral("copy: refused (its path leaves the target's drive): ")
                      + n.music);
            break;
        case CopyCorrelation::Note::Renamed:
            cli::fail(QStringLiteral("copy: the name was taken in this copy; written as ")
                      + n.target + QStringLiteral(": ") + n.music);
            break;
        case CopyCorrelation::Note::Missing:
        case CopyCorrelation::Note::OwnTarget:
            break;
        }
    }
    cli::out(QString::number(run.copied()));
    return run.hasFailures() ? cli::Failed : cli::Ok;
}

} // namespace

CLI_REGISTER_GROUP(
    QStringLiteral("repair"),
    QStringLiteral("cantorel-cli repair PLAYLIST [--start DIR] [--threshold PERCENT] "
                   "[--lock-format]\n"),
    runRepair);
CLI_REGISTER_GROUP(QStringLiteral("copy"),
                   QStringLiteral("cantorel-cli copy PLAYLIST TARGET [--flat]\n"), runCopy);
