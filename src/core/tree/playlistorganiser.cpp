// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlistorganiser.h"

#include "filecorrelation.h"
#include "playlistcorrelation.h"
#include "playlistpaths.h"
#include "stringcorrelation.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace {

qsizetype nameStart(const QString &path)
{
    return qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))) + 1;
}

bool exists(const QString &path)
{
    // A dangling link counts as taken too: renaming onto it would replace it.
    const QFileInfo info(FileCorrelation::nativePath(path));
    return info.exists() || info.isSymLink();
}

bool renameFile(const QString &from, const QString &to, QString *error = nullptr)
{
    QFile f(FileCorrelation::nativePath(from));
    if (f.rename(FileCorrelation::nativePath(to)))
        return true;
    qWarning().noquote() << "rename:" << from << "->" << to << ":" << f.errorString();
    if (error)
        *error = f.errorString();
    return false;
}

const QString kJournalPrefix = QStringLiteral(".cantorel-renaming-");
const QString kJournalSuffix = QStringLiteral(".journal");
const QString kTemporaryPrefix = QStringLiteral(".cantorel-rename-");

// Names the renaming of older versions left: "pN.m3u.renaming-K-0".
const QRegularExpression &oldLeftover()
{
    static const QRegularExpression re(QStringLiteral("^(.+)\\.renaming-\\d+-\\d+$"));
    return re;
}

QString randomTag()
{
    static const char chars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString s;
    for (int i = 0; i < 6; ++i)
        s.append(QLatin1Char(chars[QRandomGenerator::global()->bounded(36)]));
    return s;
}

// Native path split into folder and name.
QPair<QString, QString> splitNative(const QString &path)
{
    const QString native = FileCorrelation::nativePath(path);
    const qsizetype cut = nameStart(native);
    QString folder = native.left(cut);
    if (folder.size() > 1
        && (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))))
        folder.chop(1);
    return { folder.isEmpty() ? QStringLiteral(".") : folder, native.mid(cut) };
}

QString joined(const QString &folder, const QString &name)
{
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

// The journal of one batch in one folder: written and flushed before the
// first rename, locked while the batch runs, removed when it is done.
class Journal
{
public:
    explicit Journal(const QString &folder)
    {
        for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
            m_path = joined(folder, kJournalPrefix + randomTag() + kJournalSuffix);
#ifdef Q_OS_WIN
            QFile probe(m_path);
            if (!probe.exists() && probe.open(QIODevice::WriteOnly)) {
                m_fd = 0;
                probe.close();
            }
#else
            m_fd = ::open(QFile::encodeName(m_path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (m_fd < 0 && errno != EEXIST)
                break;
#endif
        }
        if (m_fd < 0) {
            m_error = QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
#ifndef Q_OS_WIN
        ::flock(m_fd, LOCK_EX | LOCK_NB);
#endif
    }
    ~Journal()
    {
#ifndef Q_OS_WIN
        if (m_fd >= 0)
            ::close(m_fd);
#endif
        if (m_fd >= 0 && !m_keep)
            QFile::remove(m_path);
    }
    // Left on the disk for recoverRenames(): a file of the batch could not
    // be given a real name again.
    void keep()
    {
        m_keep = true;
    }
    Journal(const Journal &) = delete;
    Journal &operator=(const Journal &) = delete;

    bool isOpen() const
    {
        return m_fd >= 0;
    }
    QString error() const
    {
        return m_error;
    }

    // One line per file: temporary name, old name, new name (a path when it
    // lies in another folder), each percent-encoded.
    bool write(const QByteArray &bytes)
    {
#ifdef Q_OS_WIN
        QFile f(m_path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || f.write(bytes) != bytes.size()
            || !f.flush()) {
            m_error = f.errorString();
            return false;
        }
        return true;
#else
        const char *data = bytes.constData();
        qint64 left = bytes.size();
        while (left > 0) {
            const ssize_t n = ::write(m_fd, data, size_t(left));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                m_error = QString::fromLocal8Bit(std::strerror(n < 0 ? errno : ENOSPC));
                return false;
            }
            data += n;
            left -= n;
        }
        if (::fsync(m_fd) != 0) {
            m_error = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        return true;
#endif
    }

private:
    QString m_path;
    QString m_error;
    int m_fd = -1;
    bool m_keep = false;
};

QByteArray journalLine(const QString &temporary, const QString &from, const QString &to)
{
    return QUrl::toPercentEncoding(temporary) + '\t' + QUrl::toPercentEncoding(from) + '\t'
        + QUrl::toPercentEncoding(to) + '\n';
}

// Undoes the batch of one journal nobody holds; true when nothing of it is
// left, so the journal can go.
bool replayJournal(const QString &folder, const QString &journal, int *restored)
{
    QFile f(journal);
    if (!f.open(QIODevice::ReadOnly))
        return false;
#ifndef Q_OS_WIN
    if (::flock(f.handle(), LOCK_EX | LOCK_NB) != 0)
        return false; // its batch is still running
#endif
    bool done = true;
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (const QByteArray &line : lines) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() != 3)
            continue; // the end, or a line cut off before any rename began
        const QString temporary = joined(folder, QUrl::fromPercentEncoding(fields.at(0)));
        if (!exists(temporary))
            continue;
        const QString from = joined(folder, QUrl::fromPercentEncoding(fields.at(1)));
        const QString toName = QUrl::fromPercentEncoding(fields.at(2));
        const QString to = toName.contains(QLatin1Char('/')) || toName.contains(QLatin1Char('\\'))
            ? toName
            : joined(folder, toName);
        if ((!exists(from) && renameFile(temporary, from))
            || (!exists(to) && renameFile(temporary, to))) {
            ++*restored;
            qWarning().noquote() << "rename: restored" << temporary
                                 << "after an interrupted rename";
        } else {
            done = false;
        }
    }
    return done;
}

} // namespace

bool PlaylistOrganiser::isRenameLeftover(QByteArrayView fileName)
{
    if (fileName.indexOf(QByteArrayView("renaming-")) < 0)
        return false;
    return isRenameLeftover(QString::fromUtf8(fileName));
}

bool PlaylistOrganiser::isRenameLeftover(const QString &fileName)
{
    if (!fileName.contains(QLatin1String("renaming-")))
        return false;
    if (fileName.startsWith(kJournalPrefix) && fileName.endsWith(kJournalSuffix))
        return true;
    return oldLeftover().match(fileName).hasMatch();
}

int PlaylistOrganiser::recoverRenames(const QString &folder)
{
    const QString native = FileCorrelation::nativePath(folder);
    const QDir dir(native);
    const QStringList names
        = dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    int restored = 0;
    for (const QString &name : names) {
        if (name.startsWith(kJournalPrefix) && name.endsWith(kJournalSuffix)) {
            const QString journal = joined(native, name);
            if (replayJournal(native, journal, &restored))
                QFile::remove(journal);
            continue;
        }
        const QRegularExpressionMatch m = oldLeftover().match(name);
        if (!m.hasMatch())
            continue;
        const QString original = joined(native, m.captured(1));
        if (!exists(original) && renameFile(joined(native, name), original))
            ++restored;
    }
    return restored;
}

QString PlaylistOrganiser::addPrefixesNumber(const QString &path, int number, int count)
{
    const int width = int(QString::number(qMax(count, 1)).size());
    return FileCorrelation::addPathPrefixesNumber(path, number, width);
}

bool PlaylistOrganiser::isPlainFileName(const QString &name)
{
    return !name.trimmed().isEmpty() && !name.contains(QLatin1Char('/'))
        && !name.contains(QLatin1Char('\\')) && name != QLatin1String(".")
        && name != QLatin1String("..") && !name.contains(QChar(0));
}

PlaylistOrganiser::ConvertResult PlaylistOrganiser::convertPlaylist(const QString &playlist,
                                                                    const QString &target,
                                                                    const QString &extension,
                                                                    QChar separator, QString *error)
{
    if (exists(target))
        return ConvertResult::TargetExists;
    // The stored template of the target format, else its built-in default.
    const QString templ = PlaylistCorrelation::formatTemplate(extension);
    if (templ.isEmpty())
        return ConvertResult::NoTemplate;
    const PlaylistCorrelation::PlaylistMusics read
        = PlaylistCorrelation::getMusicsListFromPlaylist(playlist, 1, 0);
    if (!read.refusal.isEmpty())
        return ConvertResult::WriteFailed; // nothing is written from a playlist not read
    const QStringList &musics = read.entries;
    const QString fileName = PlaylistPaths::baseName(target);
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString name = dot < 0 ? fileName : fileName.left(dot);
    const QString text = PlaylistCorrelation::createPlaylistContent(
        musics, templ, PlaylistPaths::folderOf(target), name, separator);
    if (!FileCorrelation::saveTextFile(FileCorrelation::nativePath(target), text, QString(),
                                       error)) {
        qWarning().noquote() << "convert: could not write" << target;
        return ConvertResult::WriteFailed;
    }
    return ConvertResult::Ok;
}

QList<PlaylistOrganiser::Rename>
PlaylistOrganiser::renameAll(const QList<QPair<QString, QString>> &renames)
{
    QList<Rename> results;
    QList<QString> parked(renames.size()); // the temporary name of each entry, empty when not moved
    // The journal of each folder, with the entries whose file lies there.
    QHash<QString, QList<int>> byFolder;
    QStringList folders;
    QSet<QString> recovered;
    for (int i = 0; i < renames.size(); ++i) {
        const auto &[from, to] = renames.at(i);
        const QString folder = splitNative(from).first;
        // What an earlier batch left here is put back first (also where
        // this batch has nothing to do), so its temporary names and this
        // batch's never meet.
        if (!recovered.contains(folder)) {
            recovered.insert(folder);
            recoverRenames(folder);
        }
        results.append(Rename { from, to, from == to && exists(from), QString() });
        if (from == to)
            continue;
        if (!byFolder.contains(folder))
            folders.append(folder);
        byFolder[folder].append(i);
    }

    std::vector<std::unique_ptr<Journal>> journals;
    for (const QString &folder : folders) {
        auto journal = std::make_unique<Journal>(folder);
        const QString batch = randomTag();
        QByteArray lines;
        QList<QString> temporaries;
        for (int i : byFolder.value(folder)) {
            QString name;
            for (int n = 0;; ++n) {
                name = kTemporaryPrefix + batch + QStringLiteral("-%1").arg(i)
                    + (n ? QStringLiteral("-%1").arg(n) : QString());
                if (!exists(joined(folder, name)))
                    break;
            }
            const auto [toFolder, toName] = splitNative(renames.at(i).second);
            lines += journalLine(
                name, splitNative(renames.at(i).first).second,
                toFolder == folder ? toName : FileCorrelation::nativePath(renames.at(i).second));
            temporaries.append(joined(folder, name));
        }
        // Without a journal on the disk nothing is renamed: a kill in the
        // middle could not be undone.
        if (!journal->isOpen() || !journal->write(lines)) {
            qWarning().noquote() << "rename: cannot write the journal in" << folder << ":"
                                 << journal->error();
            for (int i : byFolder.value(folder))
                results[i].error = QStringLiteral("无法写入更名记录：") + journal->error();
            continue;
        }
        const QList<int> &indexes = byFolder.value(folder);
        for (int k = 0; k < indexes.size(); ++k) {
            const int i = indexes.at(k);
            if (renameFile(renames.at(i).first, temporaries.at(k), &results[i].error))
                parked[i] = temporaries.at(k);
        }
        journals.push_back(std::move(journal));
    }
    bool stranded = false;
    for (int i = 0; i < results.size(); ++i) {
        const QString &tmp = parked.at(i);
        if (tmp.isEmpty())
            continue;
        Rename &r = results[i];
        if (!exists(r.to) && renameFile(tmp, r.to, &r.error)) {
            r.ok = true;
            continue;
        }
        if (exists(r.to)) {
            qWarning().noquote() << "rename:" << r.to << "exists already";
            r.error = QStringLiteral("目标文件名已存在");
        }
        if (!renameFile(tmp, r.from)) {
            qWarning().noquote() << "rename: the playlist" << r.from << "was left as" << tmp;
            stranded = true;
        }
    }
    if (stranded) {
        for (auto &journal : journals)
            journal->keep();
    }
    return results;
}

QList<PlaylistOrganiser::Rename> PlaylistOrganiser::numberPlaylists(const QStringList &paths)
{
    QList<QPair<QString, QString>> renames;
    for (int i = 0; i < paths.size(); ++i)
        renames.append({ paths.at(i), addPrefixesNumber(paths.at(i), i + 1, int(paths.size())) });
    return renameAll(renames);
}

QList<PlaylistOrganiser::Rename> PlaylistOrganiser::unnumberPlaylists(const QStringList &paths)
{
    QList<QPair<QString, QString>> renames;
    for (const QString &p : paths) {
        const QString clean = FileCorrelation::removePathPrefixesNumber(p);
        if (clean.size() < p.size())
            renames.append({ p, clean });
    }
    return renameAll(renames);
}
