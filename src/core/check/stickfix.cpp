// SPDX-License-Identifier: GPL-3.0-or-later
#include "stickfix.h"

#include "filecorrelation.h"
#include "imagesupport.h"
#include "mainconstant.h"
#include "mediaprobe.h"
#include "musicinfo.h"
#include "playlistorganiser.h"
#include "textcodec.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {

const QString kOrderPrefix = QStringLiteral(".cantorel-order-");

QString parentOf(const QString &path)
{
    return QFileInfo(path).absolutePath();
}

QString nameOf(const QString &path)
{
    return QFileInfo(path).fileName();
}

// The entries of a folder in the order they should be written: folders
// first, then files, each by name.
QStringList orderedEntries(const QString &folder)
{
    const QDir dir(folder);
    QStringList folders = dir.entryList(
        QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Unsorted);
    QStringList files = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    folders.removeIf([](const QString &n) { return n.startsWith(kOrderPrefix); });
    std::sort(folders.begin(), folders.end(), StickCheck::nameLess);
    std::sort(files.begin(), files.end(), StickCheck::nameLess);
    return folders + files;
}

bool moveEntry(const QString &from, const QString &to, QString *error)
{
    if (QDir().rename(from, to))
        return true;
    if (error)
        *error = QStringLiteral("无法移动“%1”").arg(QDir::toNativeSeparators(from));
    return false;
}

// Moves every entry of `from` into `to`, in `order`; on a failure the
// entries already moved go back.
bool moveAll(const QString &from, const QString &to, const QStringList &order, QString *error)
{
    QStringList moved;
    for (const QString &name : order) {
        if (!moveEntry(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name, error)) {
            for (const QString &back : std::as_const(moved))
                QDir().rename(to + QLatin1Char('/') + back, from + QLatin1Char('/') + back);
            return false;
        }
        moved.append(name);
    }
    return true;
}

// All playlists below the root.
QStringList playlistsBelow(const QString &root)
{
    QStringList found;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (MainConstant::STRS_PLAYLIST_EXTENSIONS.contains(QFileInfo(path).suffix().toLower()))
            found.append(path);
    }
    return found;
}

QString comparable(const QString &path)
{
    return QDir::cleanPath(QDir::fromNativeSeparators(path)).toLower();
}

// Where a path is after the renames, applied in the order they were made
// (a file inside a folder is renamed before the folder).
QString renamedPath(QString path, const QList<QPair<QString, QString>> &renames)
{
    for (const auto &rename : renames) {
        const QString key = comparable(path);
        if (key == rename.first || key.startsWith(rename.first + QLatin1Char('/')))
            path = rename.second + path.mid(rename.first.size());
    }
    return path;
}

// Rewrites the entries of a playlist that name a renamed file or folder.
// `renames` maps old full paths (comparable form) to new full paths. The
// rest of the text stays as it was, in the file's own encoding.
bool rewriteEntries(const QString &playlist, const QList<QPair<QString, QString>> &renames,
                    QString *error)
{
    QFile file(playlist);
    if (!file.open(QIODevice::ReadOnly))
        return true;
    const QByteArray bytes = file.readAll();
    file.close();
    const QString encoding = TextCodec::detect(bytes);
    bool ok = true;
    QString text = TextCodec::decode(bytes, encoding, &ok);
    if (!ok)
        return true; // not a text this program can rewrite safely
    const QString folder = parentOf(playlist);
    bool changed = false;
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        QString trimmed = line.trimmed();
        if (trimmed.endsWith(QLatin1Char('\r')))
            trimmed.chop(1);
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        // The entry part of the line: after "FileN=" in pls, inside src=""
        // in wpl, the whole line elsewhere.
        qsizetype start = line.indexOf(trimmed);
        qsizetype length = trimmed.size();
        static const QRegularExpression pls(QStringLiteral("^File\\d+=(.*)$"),
                                            QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression wpl(QStringLiteral("src\\s*=\\s*\"([^\"]*)\""));
        QRegularExpressionMatch m = pls.match(trimmed);
        if (!m.hasMatch())
            m = wpl.match(trimmed);
        if (m.hasMatch()) {
            start += m.capturedStart(1);
            length = m.capturedLength(1);
        }
        const QString entry = line.mid(start, length);
        const bool backslashes = entry.contains(QLatin1Char('\\'));
        const QString slashForm = QString(entry).replace(QLatin1Char('\\'), QLatin1Char('/'));
        const bool relative = !QDir::isAbsolutePath(slashForm);
        const QString full = relative ? QDir::cleanPath(folder + QLatin1Char('/') + slashForm)
                                      : QDir::cleanPath(slashForm);
        const QString newFull = renamedPath(full, renames);
        if (newFull != full) {
            QString written = relative ? QDir(folder).relativeFilePath(newFull) : newFull;
            if (backslashes)
                written.replace(QLatin1Char('/'), QLatin1Char('\\'));
            line.replace(start, length, written);
            changed = true;
        }
    }
    if (!changed)
        return true;
    text = lines.join(QLatin1Char('\n'));
    if (!FileCorrelation::saveTextFile(playlist, text,
                                       encoding.isEmpty() ? QStringLiteral("UTF-8") : encoding)) {
        if (error)
            *error = QStringLiteral("无法改写播放列表“%1”").arg(QDir::toNativeSeparators(playlist));
        return false;
    }
    return true;
}

bool fitsName(const QString &name, const CheckProfile &profile)
{
    if (profile.maxNameChars > 0 && name.size() > profile.maxNameChars)
        return false;
    if (profile.maxNameBytes > 0) {
        const QString encoding = profile.playlistEncoding.isEmpty() ? QStringLiteral("UTF-8")
                                                                    : profile.playlistEncoding;
        bool ok = true;
        const QByteArray bytes = TextCodec::encode(name, encoding, &ok);
        if (!ok || bytes.size() > profile.maxNameBytes)
            return false;
    }
    return true;
}

// `base` cut at its end (never inside a surrogate pair) until base + tail
// fits the profile; empty when nothing of it is left.
QString cutToFit(QString base, const QString &tail, const CheckProfile &profile)
{
    while (!base.isEmpty() && !fitsName(base.trimmed() + tail, profile)) {
        base.chop(1);
        if (!base.isEmpty() && base.back().isHighSurrogate())
            base.chop(1);
    }
    return base.trimmed();
}

// A short name for the file or folder that no other entry of its folder
// has: the cut name, else the cut name with " 2", " 3", ... before the
// extension. Empty when there is none.
QString freeShortName(const QString &path, const CheckProfile &profile)
{
    const QString folder = parentOf(path) + QLatin1Char('/');
    const QString name = nameOf(path);
    const qsizetype dot = QFileInfo(path).isDir() ? -1 : name.lastIndexOf(QLatin1Char('.'));
    const QString ext = dot > 0 ? name.mid(dot) : QString();
    const QString base = dot > 0 ? name.left(dot) : name;
    const QString cut = cutToFit(base, ext, profile);
    if (cut.isEmpty())
        return {};
    if (!QFileInfo::exists(folder + cut + ext))
        return folder + cut + ext;
    for (int n = 2; n < 1000; ++n) {
        const QString tail = QStringLiteral(" %1").arg(n) + ext;
        const QString numbered = cutToFit(base, tail, profile);
        if (!numbered.isEmpty() && !QFileInfo::exists(folder + numbered + tail))
            return folder + numbered + tail;
    }
    return {};
}

} // namespace

void StickFix::recoverReorder(const QString &parent)
{
    const QDir dir(parent);
    const QStringList leftovers = dir.entryList({ kOrderPrefix + QLatin1Char('*') },
                                                QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &leftover : leftovers) {
        const QString temp = dir.filePath(leftover);
        const QString target = dir.filePath(leftover.mid(kOrderPrefix.size()));
        if (!QFileInfo(target).exists()) {
            // The old folder was already removed: the new one takes its name.
            QDir().rename(temp, target);
            continue;
        }
        // Interrupted while moving: the rest goes back where it came from.
        const QStringList names = QDir(temp).entryList(QDir::AllEntries | QDir::Hidden
                                                       | QDir::System | QDir::NoDotAndDotDot);
        for (const QString &name : names) {
            if (!QFileInfo::exists(target + QLatin1Char('/') + name))
                QDir().rename(temp + QLatin1Char('/') + name, target + QLatin1Char('/') + name);
        }
        QDir().rmdir(temp);
    }
}

bool StickFix::reorderFolder(const QString &folderPath, bool isRoot, QString *error)
{
    const QString folder = QDir::cleanPath(QDir::fromNativeSeparators(folderPath));
    if (isRoot) {
        recoverReorder(folder);
        const QString temp = folder + QLatin1Char('/') + kOrderPrefix + QStringLiteral("root");
        if (!QDir().mkdir(temp)) {
            if (error)
                *error = QStringLiteral("无法在“%1”中建立临时文件夹")
                             .arg(QDir::toNativeSeparators(folder));
            return false;
        }
        const QStringList order = orderedEntries(folder);
        if (!moveAll(folder, temp, order, error)) {
            QDir().rmdir(temp);
            return false;
        }
        // Back in name order: the freed directory slots fill from the start.
        if (!moveAll(temp, folder, order, error))
            return false; // every file is in one of the two folders; recoverReorder brings them
                          // back
        QDir().rmdir(temp);
        return true;
    }
    const QString parent = parentOf(folder);
    recoverReorder(parent);
    const QString temp = parent + QLatin1Char('/') + kOrderPrefix + nameOf(folder);
    if (!QDir().mkdir(temp)) {
        if (error)
            *error = QStringLiteral("无法在“%1”中建立临时文件夹")
                         .arg(QDir::toNativeSeparators(parent));
        return false;
    }
    // Into a new folder in name order: its directory is written in that order.
    const QStringList order = orderedEntries(folder);
    if (!moveAll(folder, temp, order, error)) {
        QDir().rmdir(temp);
        return false;
    }
    if (!QDir().rmdir(folder)) {
        // Something appeared meanwhile: everything goes back.
        moveAll(temp, folder, order, nullptr);
        QDir().rmdir(temp);
        if (error)
            *error = QStringLiteral("文件夹“%1”在重排时有了新的内容")
                         .arg(QDir::toNativeSeparators(folder));
        return false;
    }
    if (!QDir().rename(temp, folder)) {
        if (error)
            *error
                = QStringLiteral("无法把临时文件夹改回“%1”").arg(QDir::toNativeSeparators(folder));
        return false; // the files are all in the temporary folder; recoverReorder renames it
    }
    return true;
}

bool StickFix::fixCovers(const QString &music, const CheckProfile &profile, QString *error)
{
    musicInfo info(music);
    const MusicObject object = info.openMusic(1);
    if (!object) {
        if (error)
            *error = QStringLiteral("无法打开音乐文件");
        return false;
    }
    MusicPictureList pictures = info.getMusic_pictures(object);
    bool changed = false;
    for (MusicPicture &picture : pictures) {
        const PictureFacts facts = MediaProbe::imageFacts(picture.data);
        const int side = std::max(facts.width, facts.height);
        MusicPicture p = picture;
        if (profile.maxCoverPixels > 0 && side > profile.maxCoverPixels)
            p = musicInfo::reducePicture(p, profile.maxCoverPixels, profile.maxCoverPixels);
        const bool progressive = MediaProbe::imageFacts(p.data).progressive;
        const bool tooLarge = profile.maxCoverBytes > 0 && p.data.size() > profile.maxCoverBytes;
        if ((!profile.progressiveJpeg && progressive) || tooLarge) {
            // Re-encoded by the image operations (Qt Gui, loaded when needed).
            const ImageSupport::Operations *images = ImageSupport::operations();
            QByteArray bytes;
            if (!images
                || images->baselineJpeg(p.data, profile.maxCoverBytes, bytes)
                    == ImageSupport::Undecodable) {
                if (error)
                    *error = QStringLiteral("封面图片无法解码");
                return false;
            }
            if (bytes.isEmpty()
                || (profile.maxCoverBytes > 0 && bytes.size() > profile.maxCoverBytes)) {
                if (error)
                    *error
                        = QStringLiteral("封面无法缩小到 %1 字节以内").arg(profile.maxCoverBytes);
                return false;
            }
            p.data = bytes;
            p.mime = QStringLiteral("image/jpeg");
            const QSize size = musicInfo::getImageSize_bytes(bytes);
            p.width = unsigned(size.width());
            p.height = unsigned(size.height());
        }
        if (p.data != picture.data) {
            picture = p;
            changed = true;
        }
    }
    if (!changed)
        return true;
    if (!info.writeMusic_pictures(pictures, object)) {
        if (error)
            *error = QStringLiteral("无法保存封面");
        return false;
    }
    return true;
}

bool StickFix::fixId3Version(const QString &music, QString *error)
{
    // The program writes mp3 tags as ID3v2.3; saving the tag unchanged
    // rewrites it in that version.
    musicInfo info(music);
    const MusicObject object = info.openMusic(1);
    if (!object || !info.saveMusicInfo(object)) {
        if (error)
            *error = QStringLiteral("无法改写标签");
        return false;
    }
    return true;
}

bool StickFix::fixPlaylist(const QString &playlist, const CheckProfile &profile,
                           const QString &convertTo, QChar separator, QString *newPath,
                           QString *error)
{
    QString path = playlist;
    if (!convertTo.isEmpty()) {
        const QFileInfo info(playlist);
        const QString target = info.absolutePath() + QLatin1Char('/') + info.completeBaseName()
            + QLatin1Char('.') + convertTo;
        const auto result
            = PlaylistOrganiser::convertPlaylist(playlist, target, convertTo, separator);
        if (result != PlaylistOrganiser::ConvertResult::Ok) {
            if (error)
                *error = result == PlaylistOrganiser::ConvertResult::TargetExists
                    ? QStringLiteral("“%1”已存在").arg(QDir::toNativeSeparators(target))
                    : QStringLiteral("无法改写为 %1").arg(convertTo);
            return false;
        }
        // The old playlist goes only once the new one is there.
        if (!QFile::remove(playlist))
            qWarning().noquote() << "设备检查：旧的播放列表无法删除" << playlist;
        path = target;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("无法读取播放列表");
        return false;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    const QString detected = TextCodec::detect(bytes);
    bool ok = true;
    QString text = TextCodec::decode(bytes, detected, &ok);
    const QString ext = QFileInfo(path).suffix().toLower();
    if (!profile.separator.isEmpty()) {
        const QChar wrong
            = profile.separator == QLatin1String("\\") ? QLatin1Char('/') : QLatin1Char('\\');
        const QChar right = profile.separator.at(0);
        QStringList lines = text.split(QLatin1Char('\n'));
        static const QRegularExpression wpl(QStringLiteral("(src\\s*=\\s*\")([^\"]*)(\")"));
        for (QString &line : lines) {
            const QString trimmed = line.trimmed();
            if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
                continue;
            if (ext == QLatin1String("wpl")) {
                const QRegularExpressionMatch m = wpl.match(line);
                if (m.hasMatch() && !m.captured(2).contains(QLatin1String("://")))
                    line.replace(m.capturedStart(2), m.capturedLength(2),
                                 QString(m.captured(2)).replace(wrong, right));
                continue;
            }
            qsizetype from = 0;
            if (ext == QLatin1String("pls")) {
                if (!trimmed.startsWith(QLatin1String("File"), Qt::CaseInsensitive))
                    continue;
                from = line.indexOf(QLatin1Char('=')) + 1;
            }
            const QString entry = line.mid(from);
            if (!entry.contains(QLatin1String("://")))
                line = line.left(from) + QString(entry).replace(wrong, right);
        }
        text = lines.join(QLatin1Char('\n'));
    }
    QString encoding = detected.isEmpty() ? QStringLiteral("UTF-8") : detected;
    if (!profile.playlistEncoding.isEmpty()
        && (ext == QLatin1String("m3u") || ext == QLatin1String("pls")))
        encoding = profile.playlistEncoding;
    bool encodable = true;
    TextCodec::encode(text, encoding, &encodable);
    if (!encodable) {
        if (error)
            *error = QStringLiteral("播放列表中有 %1 无法表示的字符").arg(encoding);
        return false;
    }
    if (!FileCorrelation::saveTextFile(path, text, encoding)) {
        if (error)
            *error = QStringLiteral("无法保存播放列表");
        return false;
    }
    if (newPath)
        *newPath = path;
    return true;
}

QString StickFix::shortenedName(const QString &name, const CheckProfile &profile)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString ext = dot > 0 ? name.mid(dot) : QString();
    const QString base = cutToFit(dot > 0 ? name.left(dot) : name, ext, profile);
    return base.isEmpty() ? QString() : base + ext;
}

FixOutcome StickFix::apply(const CheckReport &report, const CheckProfile &profile,
                           const QStringList &rules, QChar separator, const CheckProgress &progress)
{
    FixOutcome outcome;
    const QString root = report.root;
    QList<CheckProblem> todo;
    for (const CheckProblem &p : report.problems) {
        if (rules.contains(p.rule) && p.fixable)
            todo.append(p);
    }
    // Contents first, then renames, then directory order (renaming writes
    // new directory entries, so ordering comes last).
    auto stage = [](const QString &rule) {
        if (rule == StickCheck::STR_RULE_NAME_LENGTH)
            return 2;
        if (rule == StickCheck::STR_RULE_DIRECTORY_ORDER)
            return 3;
        if (rule == StickCheck::STR_RULE_PLAYLIST_FORMAT)
            return 1;
        return 0;
    };
    // Deeper names are shortened first, so a file is renamed while its
    // folder still has the name the report knows.
    auto depth = [](const QString &path) { return path.count(QLatin1Char('/')); };
    std::stable_sort(todo.begin(), todo.end(), [&](const CheckProblem &a, const CheckProblem &b) {
        if (stage(a.rule) != stage(b.rule))
            return stage(a.rule) < stage(b.rule);
        if (stage(a.rule) == 2)
            return depth(a.path) > depth(b.path);
        return false;
    });

    QSet<QString> coversDone;
    QSet<QString> playlistsDone;
    QSet<QString> foldersDone;
    QList<QPair<QString, QString>> renames;
    int done = 0;
    for (const CheckProblem &p : std::as_const(todo)) {
        if (progress && !progress(done, int(todo.size()), QStringLiteral("正在修复：") + p.path))
            break;
        ++done;
        QString error;
        bool ok = true;
        bool counted = true;
        if (p.rule == StickCheck::STR_RULE_COVER_SIZE || p.rule == StickCheck::STR_RULE_COVER_BYTES
            || p.rule == StickCheck::STR_RULE_PROGRESSIVE_JPEG) {
            // One rewrite of a file mends all its cover problems.
            if (!coversDone.contains(p.path)) {
                ok = fixCovers(p.path, profile, &error);
                coversDone.insert(p.path);
            }
        } else if (p.rule == StickCheck::STR_RULE_ID3_VERSION) {
            ok = fixId3Version(p.path, &error);
        } else if (p.rule == StickCheck::STR_RULE_PLAYLIST_SEPARATOR
                   || p.rule == StickCheck::STR_RULE_PLAYLIST_ENCODING
                   || p.rule == StickCheck::STR_RULE_PLAYLIST_FORMAT) {
            if (!playlistsDone.contains(p.path)) {
                const QString ext = QFileInfo(p.path).suffix().toLower();
                // A playlist of a format the player does not read becomes one
                // of the first format it does, when that format is also
                // being fixed.
                QString convertTo;
                if (!profile.playlistFormats.isEmpty() && !profile.playlistFormats.contains(ext)
                    && rules.contains(StickCheck::STR_RULE_PLAYLIST_FORMAT))
                    convertTo = profile.playlistFormats.first();
                QString newPath;
                ok = fixPlaylist(p.path, profile, convertTo, separator, &newPath, &error);
                playlistsDone.insert(p.path);
                if (ok && QDir::cleanPath(newPath) != QDir::cleanPath(p.path))
                    outcome.movedPlaylists.append({ p.path, newPath });
            }
        } else if (p.rule == StickCheck::STR_RULE_NAME_LENGTH) {
            const QString target = freeShortName(p.path, profile);
            if (target.isEmpty()) {
                ok = false;
                error = QStringLiteral("找不到合适的短名称");
            } else if (!QDir().rename(p.path, target)) {
                ok = false;
                error = QStringLiteral("无法改名为“%1”").arg(nameOf(target));
            } else {
                renames.append({ comparable(p.path), QDir::cleanPath(target) });
                if (MainConstant::STRS_PLAYLIST_EXTENSIONS.contains(
                        QFileInfo(target).suffix().toLower()))
                    outcome.movedPlaylists.append({ p.path, QDir::cleanPath(target) });
            }
        } else if (p.rule == StickCheck::STR_RULE_DIRECTORY_ORDER) {
            const QString folder = renamedPath(p.path, renames);
            counted = !foldersDone.contains(folder);
            if (counted) {
                ok = reorderFolder(folder, QDir::cleanPath(folder) == QDir::cleanPath(root),
                                   &error);
                foldersDone.insert(folder);
            }
        } else {
            ok = false;
            error = QStringLiteral("没有可用的修复");
        }
        if (!counted)
            continue;
        if (ok) {
            outcome.fixed.append(p);
        } else {
            CheckProblem failed = p;
            failed.detail = error;
            outcome.failed.append(failed);
        }
    }
    // A playlist renamed before its folder was is where its folder went.
    for (QPair<QString, QString> &moved : outcome.movedPlaylists)
        moved.second = renamedPath(QDir::cleanPath(moved.second), renames);
    // Every playlist of the drive that names a renamed file or folder.
    if (!renames.isEmpty()) {
        for (const QString &playlist : playlistsBelow(root)) {
            QString error;
            if (!rewriteEntries(playlist, renames, &error))
                outcome.failed.append({ StickCheck::STR_RULE_NAME_LENGTH, playlist, error, true });
        }
    }
    return outcome;
}
