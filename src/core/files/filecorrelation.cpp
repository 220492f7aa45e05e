// SPDX-License-Identifier: GPL-3.0-or-later
#include "filecorrelation.h"

#include "databasecorrelation.h"
#include "programfolder.h"
#include "safefile.h"
#include "stringcorrelation.h"
#include "systemconstant.h"
#include "textcodec.h"
#include "volumeroots.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace {

const QChar kBackslash = QLatin1Char('\\');
const QChar kSlash = QLatin1Char('/');

// A drive and what follows it, for composing and comparing paths.
struct DriveSplit
{
    QString drive; // "E:", "\\server\share", a mount point, or empty
    QString rest;
};

QString slashed(QString path)
{
    path.replace(kBackslash, kSlash);
    return path;
}

QStringList components(const QString &path)
{
    static const QRegularExpression separators(QStringLiteral("[\\\\/]"));
    return path.split(separators, Qt::SkipEmptyParts);
}

// `path` is in backslash form and not a POSIX path. Unlike splitDrivePath a
// path without drive keeps all of itself as the rest, and a UNC path's
// "\\server\share" counts as its drive.
DriveSplit splitForCompose(const QString &path)
{
    if (path.startsWith(QLatin1String("\\\\"))) {
        const qsizetype server = path.indexOf(kBackslash, 2);
        if (server < 0)
            return { path, QString() };
        const qsizetype share = path.indexOf(kBackslash, server + 1);
        if (share < 0)
            return { path, QString() };
        return { path.left(share), path.mid(share) };
    }
    const qsizetype colon = path.indexOf(QLatin1String(":\\"));
    if (colon >= 0)
        return { path.left(colon + 1), path.mid(colon + 2) };
    static const QRegularExpression bareDrive(QStringLiteral("^[A-Za-z]+:"));
    const QRegularExpressionMatch m = bareDrive.match(path);
    if (m.hasMatch())
        return { m.captured(), path.mid(m.capturedLength()) };
    return { QString(), path };
}

// A POSIX path split at its volume root (root without trailing slash, "/" kept).
DriveSplit splitPosix(const QString &path)
{
    const QString p = slashed(path);
    const QString root = VolumeRoots::rootOf(p);
    return { root, p.mid(root == QLatin1String("/") ? 1 : root.size() + 1) };
}

QString joinOnRoot(const QString &root, const QStringList &parts)
{
    const QString joined = parts.join(kSlash);
    if (root == QLatin1String("/"))
        return kSlash + joined;
    return joined.isEmpty() ? root : root + kSlash + joined;
}

// Leading "." and ".." of `path` applied to `base` (".." stops at the drive).
void applyLeadingDots(QStringList &path, QStringList &base)
{
    while (!path.isEmpty()) {
        const QString &first = path.first();
        if (first == QLatin1String(".")) {
            path.removeFirst();
        } else if (first == QLatin1String("..")) {
            path.removeFirst();
            if (!base.isEmpty())
                base.removeLast();
        } else {
            break;
        }
    }
}

// Python's str() of a number rounded to three decimals: "1.5", "2.0".
QString shortDecimal(double value)
{
    QString s = QString::number(value, 'f', 3);
    while (s.endsWith(QLatin1Char('0')) && !s.endsWith(QLatin1String(".0")))
        s.chop(1);
    return s;
}

// Line-end conversions in one pass: QString::replace() of a two-character
// text is far too slow for playlists of many megabytes.
QString toLineFeeds(const QString &text)
{
    QString out(text.size(), Qt::Uninitialized);
    QChar *to = out.data();
    const QChar *from = text.constData();
    const QChar *const end = from + text.size();
    while (from < end) {
        if (*from == QLatin1Char('\r')) {
            *to++ = QLatin1Char('\n');
            if (from + 1 < end && from[1] == QLatin1Char('\n'))
                ++from;
        } else {
            *to++ = *from;
        }
        ++from;
    }
    out.truncate(to - out.constData());
    return out;
}

QString stripByteOrderMark(QString text)
{
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

} // namespace

// ---- path forms ----

QString FileCorrelation::standardPathSeparator(const QString &path, int mode)
{
    // A colon after a name character that is directly followed by a name
    // ("E:music") gets a separator; "E:\", "E:/" and "E:^" stay as they are.
    static const QRegularExpression bareColon(QStringLiteral("(?<=\\w):(?=[^\\\\/^])"),
                                              QRegularExpression::UseUnicodePropertiesOption);
    QString result = path;
    // Only a colon can take a separator: most paths have none.
    const bool colon = path.contains(QLatin1Char(':'));
    if (mode == 1) {
        if (colon)
            result.replace(bareColon, QStringLiteral(":\\"));
        result.replace(kSlash, kBackslash);
    } else {
        if (colon)
            result.replace(bareColon, QStringLiteral(":/"));
        result.replace(kBackslash, kSlash);
    }
    return result;
}

QPair<QString, QString> FileCorrelation::splitDrivePath(const QString &path)
{
    if (isPosixFullPath(path)) {
        const DriveSplit s = splitPosix(path);
        return { s.drive.endsWith(kSlash) ? s.drive : s.drive + kSlash, s.rest };
    }
    static const QRegularExpression driveSeparator(QStringLiteral(":[\\\\/]"));
    const qsizetype at = path.indexOf(driveSeparator);
    if (at < 0)
        return { QString(), QString() };
    const qsizetype start = at + 2;
    const qsizetype next = path.indexOf(driveSeparator, start);
    return { path.left(at) + QStringLiteral(":\\"),
             next < 0 ? path.mid(start) : path.mid(start, next - start) };
}

bool FileCorrelation::isFullPath(const QString &path)
{
    static const QRegularExpression driveLetters(QStringLiteral("^[A-Za-z]+:"));
    return driveLetters.match(path).hasMatch() || path.startsWith(QLatin1String("\\\\"))
        || path.startsWith(QLatin1String("//")) || isPosixFullPath(path);
}

bool FileCorrelation::isDrivePath(const QString &path)
{
    QString p = path;
    while (p.endsWith(kBackslash) || p.endsWith(kSlash))
        p.chop(1);
    if (p.isEmpty())
        return true;
    if (isPosixFullPath(p))
        return slashed(p) == VolumeRoots::rootOf(p);
    static const QRegularExpression driveOnly(QStringLiteral("^[A-Za-z]+:$"));
    return driveOnly.match(p).hasMatch();
}

namespace {

// What a relative path needs of its base, worked out once for many paths.
struct RelativeBase
{
    QString base;
    bool posix = false;
    QString root; // the volume root of a POSIX base
    QString backslashed; // the base in backslash form
    DriveSplit split; // the base at its drive
};

RelativeBase relativeBase(const QString &base, const QString &root)
{
    RelativeBase b;
    b.base = base;
    b.posix = FileCorrelation::isPosixFullPath(base);
    b.backslashed = FileCorrelation::standardPathSeparator(base, 1);
    if (b.posix) {
        b.root = root;
        const QString s = slashed(base);
        b.split = { root, s.mid(root == QLatin1String("/") ? 1 : root.size() + 1) };
    } else {
        b.split = splitForCompose(b.backslashed);
    }
    return b;
}

// getRelativePath against a prepared base; `rootOf` gives the volume root of
// a POSIX path.
template<typename RootOf>
QString relativeTo(const QString &path, const RelativeBase &base, const RootOf &rootOf)
{
    const bool posixPath = FileCorrelation::isPosixFullPath(path);
    const bool posixBase = base.posix;
    QString pathRoot;
    if (posixPath && posixBase)
        pathRoot = rootOf(path);
    if (posixPath && (!posixBase || pathRoot != base.root))
        return slashed(path); // another volume: the full path, natively
    if (posixBase && !posixPath)
        return FileCorrelation::standardPathSeparator(path, 1);

    const QString p = FileCorrelation::standardPathSeparator(path, 1);
    const QString &b = base.backslashed;
    if (p.isEmpty() || b.isEmpty() || p.at(0).toLower() != b.at(0).toLower())
        return p;

    if (p.startsWith(b, Qt::CaseInsensitive)
        && (b.endsWith(kBackslash) || p.size() == b.size() || p.at(b.size()) == kBackslash)) {
        QString rest = p.mid(b.size());
        if (rest.startsWith(kBackslash))
            rest.remove(0, 1);
        return rest;
    }

    DriveSplit ps;
    if (posixPath) {
        const QString s = slashed(path);
        ps = { pathRoot, s.mid(pathRoot == QLatin1String("/") ? 1 : pathRoot.size() + 1) };
    } else {
        ps = splitForCompose(p);
    }
    const DriveSplit &bs = base.split;
    // Two different UNC shares (or a drive against none) have no relative path.
    if (ps.drive.compare(bs.drive, Qt::CaseInsensitive) != 0)
        return p;
    const QStringList pc = components(ps.rest);
    const QStringList bc = components(bs.rest);
    const qsizetype compared = qMin(pc.size(), bc.size());
    qsizetype pos = compared > 0 ? compared - 1 : 0;
    for (qsizetype i = 0; i < compared; ++i) {
        if (pc.at(i).compare(bc.at(i), Qt::CaseInsensitive) != 0) {
            pos = i;
            break;
        }
    }
    QStringList parts;
    for (qsizetype i = pos; i < bc.size(); ++i)
        parts.append(QStringLiteral(".."));
    for (qsizetype i = pos; i < pc.size(); ++i)
        parts.append(pc.at(i));
    return parts.join(kBackslash);
}

} // namespace

QString FileCorrelation::getRelativePath(const QString &path, const QString &base)
{
    const bool posixBase = isPosixFullPath(base);
    const RelativeBase b
        = relativeBase(base, posixBase ? VolumeRoots::rootOf(slashed(base)) : QString());
    return relativeTo(path, b, [](const QString &p) { return VolumeRoots::rootOf(p); });
}

struct FileCorrelation::RelativePaths::Data
{
    VolumeRoots::Snapshot roots;
    RelativeBase base;
};

FileCorrelation::RelativePaths::RelativePaths(const QString &base)
    : d(std::make_unique<Data>())
{
    d->base = relativeBase(base, isPosixFullPath(base) ? d->roots.rootOf(base) : QString());
}

FileCorrelation::RelativePaths::~RelativePaths() = default;

QString FileCorrelation::RelativePaths::of(const QString &path) const
{
    return relativeTo(path, d->base, [this](const QString &p) { return d->roots.rootOf(p); });
}

QString FileCorrelation::getFullPath(const QString &path, const QString &base)
{
    if (isPosixFullPath(path))
        return path;
    const QString p = standardPathSeparator(path, 1);
    if (isFullPath(p))
        return p;

    if (isPosixFullPath(base)) {
        const DriveSplit bs = splitPosix(base);
        QStringList pc = components(p);
        if (p.startsWith(kBackslash)) // rooted on the base's volume
            return joinOnRoot(bs.drive, pc);
        QStringList bc = components(bs.rest);
        applyLeadingDots(pc, bc);
        return joinOnRoot(bs.drive, bc + pc);
    }

    const DriveSplit bs = splitForCompose(standardPathSeparator(base, 1));
    if (p.startsWith(kBackslash))
        return bs.drive + p;
    QStringList pc = components(p);
    QStringList bc = components(bs.rest);
    applyLeadingDots(pc, bc);
    QStringList parts;
    if (!bs.drive.isEmpty())
        parts.append(bs.drive);
    parts += bc;
    parts += pc;
    return parts.join(kBackslash);
}

// ---- names, sizes, times ----

QPair<QString, QString> FileCorrelation::correct_OsPathSplitext(const QString &path)
{
    const qsizetype cut = qMax(path.lastIndexOf(kSlash), path.lastIndexOf(kBackslash));
    const QString name = path.mid(cut + 1);
    if (name.isEmpty())
        return { QString(), QString() };
    if (QFileInfo(nativePath(path)).isDir())
        return { name, QString() };
    if (name.startsWith(QLatin1Char('.')))
        return { QString(), name };
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return { name, QString() };
    return { name.left(dot), name.mid(dot) };
}

QString FileCorrelation::getFileName(const QString &path)
{
    return correct_OsPathSplitext(path).first;
}

QString FileCorrelation::getFileExtension(const QString &path, int letterCase)
{
    if (isDrivePath(path))
        return QString();
    const QString ext = correct_OsPathSplitext(path).second.mid(1);
    if (letterCase == 0)
        return ext;
    return letterCase == 1 ? ext.toLower() : ext.toUpper();
}

QVariant FileCorrelation::getSize(const QString &path, int mode, int unit)
{
    const QFileInfo info(nativePath(path));
    if (info.isDir())
        return 0;
    const qint64 size = info.size();
    if (mode == 0)
        return autoFileSize(size);
    if (mode >= 2 && mode <= 4) {
        double value = double(size);
        for (int i = 1; i < mode; ++i)
            value /= 1024.0;
        const QString text = shortDecimal(value);
        if (unit == 1)
            return text + QLatin1Char(' ') + units.at(4 - mode);
        return text.toDouble();
    }
    if (unit == 1)
        return QString::number(size) + QStringLiteral(" B");
    return size;
}

QString FileCorrelation::autoFileSize(qint64 size)
{
    if (size < 1024)
        return QString::number(size) + QStringLiteral(" B");
    for (qsizetype i = 0; i + 1 < sizeLevels.size(); ++i) {
        if (size >= sizeLevels.at(i))
            return QString::number(double(size) / double(sizeLevels.at(i)), 'f', 3)
                + QLatin1Char(' ') + units.at(i);
    }
    return QString::number(size) + QStringLiteral(" B");
}

QVariant FileCorrelation::getFileTime(const QString &path, int op, int mode)
{
    const QFileInfo info(nativePath(path));
    QDateTime when;
    if (op == 0) {
        when = info.birthTime();
        if (!when.isValid())
            when = info.metadataChangeTime();
    } else if (op == 2) {
        when = info.lastRead();
    } else {
        when = info.lastModified();
    }
    const QDateTime local = when.toLocalTime();
    switch (mode) {
    case 1:
        return local.toString(QStringLiteral("yyyy-MM-dd"));
    case 2:
        return local.toString(QStringLiteral("HH:mm:ss"));
    case 3:
        return local.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    default:
        return when.isValid() ? double(when.toMSecsSinceEpoch()) / 1000.0 : 0.0;
    }
}

bool FileCorrelation::isHiddenFile(const QString &path)
{
    return QFileInfo(nativePath(path)).isHidden();
}

// ---- text files ----

QString FileCorrelation::detectFileCode(const QString &path)
{
    QFile file(nativePath(path));
    if (!file.open(QIODevice::ReadOnly))
        return STR_TEXT_CODE;
    const QString code = TextCodec::detect(file.readAll());
    return code.isEmpty() ? STR_TEXT_CODE : code;
}

QString FileCorrelation::readTextFile(const QString &path, const QString &encoding)
{
    QFile file(nativePath(path));
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << QStringLiteral("读取文本文件：") + path + QStringLiteral("：")
                + file.errorString();
        return QString();
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        qWarning().noquote() << QStringLiteral("读取文本文件：") + path + QStringLiteral("：")
                + file.errorString();
    file.close();

    // Detected from the bytes just read, so a file that changes in between
    // cannot make the guess and the text disagree.
    QString code = encoding;
    if (code.isEmpty()) {
        code = TextCodec::detect(bytes);
        if (code.isEmpty())
            code = STR_TEXT_CODE;
    }
    bool ok = false;
    QString text = TextCodec::decode(bytes, code, &ok);
    if (ok) {
        return toLineFeeds(stripByteOrderMark(text));
    }
    qWarning().noquote() << QStringLiteral("读取文本文件：") + path
            + QStringLiteral("：无法以 %1 解码，按 UTF-8 读取").arg(code);
    return stripByteOrderMark(TextCodec::decodeUtf8Lenient(bytes));
}

bool FileCorrelation::saveTextFile(const QString &path, const QString &text,
                                   const QString &encoding, QString *error)
{
    const auto failed = [&](const QString &reason) {
        qWarning().noquote() << QStringLiteral("保存文本文件：") + path + QStringLiteral("：")
                + reason;
        if (error)
            *error = reason;
        return false;
    };
    QString code = encoding;
    if (code.isEmpty())
        code = DataBaseCorrelation::getSetting(Setting::TextCode);
    if (code.isEmpty())
        code = STR_DEFAULT_SAVE_CODE;
    // An m3u8 file is UTF-8 by definition: players read it as such whatever
    // encoding the user prefers for the other playlists.
    if (getFileExtension(path, 1) == QLatin1String("m3u8"))
        code = QStringLiteral("UTF-8");

    // Line ends already written as CR LF are not doubled. The text is
    // encoded piece by piece straight into the temporary file: a character
    // the encoding cannot hold drops that file, and the old one was never
    // touched.
    SafeFile file(nativePath(path));
    if (!file.open())
        return failed(file.errorString());
    bool written = true;
    const bool encoded = TextCodec::encodeCrLf(text, code, [&](const QByteArray &piece) {
        written = file.write(piece);
        return written;
    });
    if (!written)
        return failed(file.errorString());
    if (!encoded) {
        file.cancel();
        return failed(QStringLiteral("文本含有无法以 %1 编码保存的字符").arg(code));
    }
    if (!file.commit())
        return failed(file.errorString());
    return true;
}

QString FileCorrelation::resaveEncoding(const QString &fileEncoding, const QString &chosen)
{
    if (chosen.compare(QLatin1String(Setting::TextCode.def), Qt::CaseInsensitive) != 0)
        return chosen;
    const QString own = fileEncoding.trimmed().toUpper();
    // The detector names a UTF-16 file by its byte order; saving writes the
    // little-endian form with its mark, as Windows programs expect.
    if (own.startsWith(QLatin1String("UTF-16")))
        return QStringLiteral("UTF-16");
    for (const QString &code : SystemConstant::STRS_TEXT_CODES) {
        if (own == code)
            return code;
    }
    return chosen;
}

// ---- temporary files, number prefixes, copying ----

QString FileCorrelation::getTemporarilyFolder()
{
    return ProgramFolder::dataFile(SystemConstant::STR_TEMP_FOLDER);
}

QString FileCorrelation::getTemporarilyFilepath(const QString &extension)
{
    const QString folder = getTemporarilyFolder();
    if (!QDir().mkpath(folder))
        qWarning().noquote() << QStringLiteral("无法创建临时文件夹：") + folder;
    QRandomGenerator *random = QRandomGenerator::global();
    while (true) {
        const int length = random->bounded(5, 11);
        QString name;
        name.reserve(length);
        for (int i = 0; i < length; ++i)
            name.append(STR_FILENAME_CHARS.at(random->bounded(int(STR_FILENAME_CHARS.size()))));
        const QString candidate = folder + kSlash + name + QLatin1Char('.') + extension;
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

void FileCorrelation::clearTemporarilyFiles()
{
    const QDir folder(getTemporarilyFolder());
    if (!folder.exists())
        return;
    const QFileInfoList files
        = folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &f : files) {
        if (!QFile::remove(f.absoluteFilePath()))
            qWarning().noquote() << QStringLiteral("无法删除临时文件：") + f.absoluteFilePath();
    }
}

QString FileCorrelation::removePathPrefixesNumber(const QString &path)
{
    const qsizetype cut = qMax(path.lastIndexOf(kSlash), path.lastIndexOf(kBackslash));
    const QString folder = path.left(cut + 1);
    const QString fileName = path.mid(cut + 1);
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString name = dot < 0 ? fileName : fileName.left(dot);
    const QString extension = dot < 0 ? QString() : fileName.mid(dot);
    return folder + StringCorrelation::removePrefixesNumber(name) + extension;
}

QString FileCorrelation::addPathPrefixesNumber(const QString &path, int number, int width,
                                               bool fill)
{
    const QString clean = removePathPrefixesNumber(path);
    const qsizetype cut = qMax(clean.lastIndexOf(kSlash), clean.lastIndexOf(kBackslash)) + 1;
    const QString digits = fill ? QStringLiteral("%1").arg(number, width, 10, QLatin1Char('0'))
                                : QString::number(number);
    return clean.left(cut) + digits + QLatin1Char(' ') + clean.mid(cut);
}

bool FileCorrelation::copyFileWithDirs(const QString &source, const QString &target, QString *error)
{
    const auto failed = [&](const QString &reason) {
        qWarning().noquote() << QStringLiteral("复制文件（可创建目录）：") + reason;
        if (error)
            *error = reason;
        return false;
    };
    const QString from = nativePath(source);
    const QString to = nativePath(target);
    // Taken before reading: reading may change the access time.
    const QFileInfo info(from);
    const QDateTime modified = info.lastModified();
    const QDateTime accessed = info.lastRead();
    const QFileDevice::Permissions permissions = info.permissions();
    QFile in(from);
    if (!info.isFile())
        return failed(source + QStringLiteral("：不是文件或不存在"));
    if (!in.open(QIODevice::ReadOnly))
        return failed(source + QStringLiteral("：") + in.errorString());
    const QString folder = QFileInfo(to).absolutePath();
    if (!QDir().mkpath(folder))
        return failed(QStringLiteral("无法创建目录 ") + folder);

    // Written beside the target and renamed over it at the end, so a copy that
    // breaks off (full or pulled stick) never leaves a truncated file.
    SafeFile out(to);
    if (!out.open())
        return failed(out.errorString());
    QByteArray buffer;
    while (!in.atEnd()) {
        buffer = in.read(1 << 20);
        if (buffer.isEmpty() && in.error() != QFileDevice::NoError)
            break;
        if (!out.write(buffer))
            return failed(out.errorString());
    }
    if (in.error() != QFileDevice::NoError) {
        const QString reason = in.errorString();
        out.cancel();
        return failed(source + QStringLiteral("：") + reason);
    }
    if (!out.commit())
        return failed(out.errorString());

    QFile copied(to);
    // Times before permissions: a read-only source makes the copy read-only.
    if (!copied.open(QIODevice::ReadOnly)
        || !copied.setFileTime(modified, QFileDevice::FileModificationTime)
        || !copied.setFileTime(accessed, QFileDevice::FileAccessTime))
        return failed(target + QStringLiteral("：无法设置时间 ") + copied.errorString());
    copied.close();
    // FAT and exFAT sticks keep no permission bits: the copy itself is good,
    // so that is only worth a console line.
    if (!copied.setPermissions(permissions))
        qWarning().noquote() << QStringLiteral("复制文件（可创建目录）：无法设置权限 ") + target;
    return true;
}

// ---- platform path rules ----

bool FileCorrelation::isPosixFullPath(const QString &path)
{
    return path.startsWith(kSlash)
        && (path.size() == 1 || (path.at(1) != kSlash && path.at(1) != kBackslash));
}

QString FileCorrelation::withoutTrailingSlashes(QString path)
{
    while (path.size() > 1 && path.endsWith(kSlash))
        path.chop(1);
    return path;
}

QString FileCorrelation::nativePath(const QString &path)
{
    if (QDir::separator() == kSlash)
        return slashed(path);
    return QDir::toNativeSeparators(path);
}

QString FileCorrelation::getVolumeRoot(const QString &path)
{
    return isPosixFullPath(path) ? VolumeRoots::rootOf(path) : QString();
}

QString FileCorrelation::replaceDriveWithVolumeRoot(const QString &path, const QString &base)
{
    static const QRegularExpression windowsDrive(QStringLiteral("^[A-Za-z]:[\\\\/]"));
    if (!isPosixFullPath(base) || !windowsDrive.match(path).hasMatch())
        return QString();
    return joinOnRoot(VolumeRoots::rootOf(base), components(path.mid(3)));
}
