// SPDX-License-Identifier: GPL-3.0-or-later
#include "tagtoolcorrelation.h"

#include "convertcorrelation.h"
#include "filecorrelation.h"
#include "musicinfo.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr int FIELD_COUNT = 5;
constexpr int TITLE = 0;
constexpr int ARTIST = 1;
constexpr int ALBUM = 2;
constexpr int YEAR = 3;
constexpr int GENRE = 4;

bool isField(int part)
{
    return part >= TITLE && part <= ALBUM;
}

void padFields(QStringList &fields)
{
    while (fields.size() < FIELD_COUNT)
        fields << QString();
}

// Only the ASCII digits 0-9, at least one.
bool isPlainDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

QString titleCase(const QString &text)
{
    QString out = text;
    bool inWord = false;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out.at(i);
        if (c.isLetter()) {
            out[i] = inWord ? c.toLower() : c.toUpper();
            inWord = true;
        } else {
            inWord = false;
        }
    }
    return out;
}

QString romanOf(const QString &text)
{
    // Up to nine digits fit an int; larger values are beyond the converter.
    if (!isPlainDigits(text) || text.size() > 9)
        return text;
    const int value = text.toInt();
    // Roman numerals have no zero: a field "0" would become empty, which
    // loses the value instead of converting it.
    if (value <= 0 || value > ConvertCorrelation::INT_MAX_ROMAN)
        return text;
    return ConvertCorrelation::convertDigit2Roman(value);
}

} // namespace

QStringList TagToolCorrelation::splitFilenameMusicInfo(QStringList fields, const QString &path,
                                                       const QString &separator,
                                                       const QList<int> &parts)
{
    padFields(fields);
    if (separator.isEmpty() || parts.isEmpty() || !isField(parts.at(0)))
        return fields;
    const QString name = FileCorrelation::correct_OsPathSplitext(path).first;
    const QStringList pieces = name.split(separator);
    for (int i = 0; i < parts.size() && i < 3 && i < pieces.size(); ++i) {
        if (!isField(parts.at(i)))
            continue;
        fields[parts.at(i)] = pieces.at(i).trimmed();
    }
    return fields;
}

QStringList TagToolCorrelation::exchangeMusicInfo(QStringList fields, int mode)
{
    padFields(fields);
    static const int pairs[3][2] = { { TITLE, ARTIST }, { TITLE, ALBUM }, { ARTIST, ALBUM } };
    if (mode < 0 || mode > 2)
        return fields;
    fields.swapItemsAt(pairs[mode][0], pairs[mode][1]);
    return fields;
}

QStringList TagToolCorrelation::modifyMusicInfo(QStringList fields, const TagToolOptions &options)
{
    padFields(fields);
    if (options.modifyAlbum)
        fields[ALBUM] = options.album;
    if (options.modifyArtist) {
        if (options.artistAdd && !fields.at(ARTIST).isEmpty())
            fields[ARTIST] = fields.at(ARTIST) + QLatin1Char('&') + options.artist;
        else
            fields[ARTIST] = options.artist;
    }
    if (options.modifyYear)
        fields[YEAR] = options.year;
    if (options.modifyGenre)
        fields[GENRE] = options.genre;
    return fields;
}

QString TagToolCorrelation::convertText(const QString &text, int index)
{
    switch (index) {
    case 1:
        return text.toLower();
    case 2:
        return text.toUpper();
    case 3:
        return titleCase(text);
    case 4:
        return ConvertCorrelation::sentenceInitialsUpper(text);
    case 5:
        return ConvertCorrelation::convert_Q2B(text);
    case 6:
        return ConvertCorrelation::convert_B2Q(text);
    case 7:
        return ConvertCorrelation::converLetters_B2Q(text);
    case 8:
        return ConvertCorrelation::converDigits_B2Q(text);
    case 9:
        return ConvertCorrelation::convertPunctuationB2Q(text);
    case 10:
        return isPlainDigits(text) ? ConvertCorrelation::convertDigit2Chinese(text) : text;
    case 11:
        return ConvertCorrelation::convertChinese2digit(text);
    case 12:
        return romanOf(text);
    default:
        return text;
    }
}

QStringList TagToolCorrelation::convertMusicInfo(QStringList fields, bool t2s, bool s2t, int other)
{
    padFields(fields);
    for (int i = 0; i < FIELD_COUNT; ++i) {
        QString text = fields.at(i);
        if (text.isEmpty())
            continue;
        if (t2s)
            text = ConvertCorrelation::convert_T2S(text);
        else if (s2t)
            text = ConvertCorrelation::convert_S2T(text);
        fields[i] = convertText(text, other);
    }
    return fields;
}

QRegularExpression TagToolCorrelation::findRegex(const TagToolOptions &options)
{
    QRegularExpression re(options.findText);
    if (options.regular && !options.findText.isEmpty() && !re.isValid())
        qWarning().noquote() << "查找替换：正则表达式无效：" << options.findText
                             << re.errorString();
    return re;
}

QStringList TagToolCorrelation::replaceMusicInfo(QStringList fields, const TagToolOptions &options,
                                                 const QRegularExpression &regex)
{
    padFields(fields);
    if (options.findText.isEmpty() || (options.regular && !regex.isValid()))
        return fields;
    const bool checked[3] = { options.replaceTitle, options.replaceArtist, options.replaceAlbum };
    for (int i = TITLE; i <= ALBUM; ++i) {
        if (!checked[i])
            continue;
        if (options.regular)
            fields[i].replace(regex, options.replText);
        else
            fields[i].replace(options.findText, options.replText);
    }
    return fields;
}

QStringList TagToolCorrelation::applySteps(QStringList fields, const QString &path,
                                           const TagToolOptions &options,
                                           const QRegularExpression &regex)
{
    padFields(fields);
    if (options.split)
        fields = splitFilenameMusicInfo(fields, path, options.splitSeparator, options.splitParts);
    if (options.exchange)
        fields = exchangeMusicInfo(fields, options.exchangeMode);
    fields = modifyMusicInfo(fields, options);
    if (options.convert)
        fields = convertMusicInfo(fields, options.t2s, options.s2t, options.otherConvert);
    if (options.replace)
        fields = replaceMusicInfo(fields, options, regex);
    return fields;
}

bool TagToolCorrelation::handleMusicInfo(const QString &path, const TagToolOptions &options,
                                         const QRegularExpression &regex, QStringList *result,
                                         QString *why)
{
    musicInfo info(FileCorrelation::nativePath(path));
    // One plain open serves reading and writing, so the file is parsed once.
    const MusicObject music = info.openMusic(1);
    if (!music) {
        qWarning().noquote() << "修改音乐信息：无法打开：" << path;
        if (why)
            *why = QCoreApplication::translate("TagToolCorrelation", "无法打开音乐文件");
        return false;
    }
    QStringList fields;
    for (int i = 1; i <= FIELD_COUNT; ++i)
        fields << info.getMusic_info(i, music);
    fields = applySteps(fields, path, options, regex);
    for (int i = 1; i <= FIELD_COUNT; ++i)
        info.writeMusic_info(music, i, fields.at(i - 1));
    if (!info.saveMusicInfo(music)) {
        qWarning().noquote() << "修改音乐信息：保存失败：" << path;
        if (why)
            *why = info.saveError();
        return false;
    }
    if (result)
        *result = fields;
    return true;
}

bool TagToolCorrelation::writeInfoToMusic(const QString &path, const QStringList &fields,
                                          QString *why)
{
    musicInfo info(FileCorrelation::nativePath(path));
    const MusicObject music = info.openMusic(1);
    if (!music) {
        if (why)
            *why = QCoreApplication::translate("TagToolCorrelation", "无法打开音乐文件");
        return false;
    }
    QStringList padded = fields;
    padFields(padded);
    for (int i = 1; i <= FIELD_COUNT; ++i)
        info.writeMusic_info(music, i, padded.at(i - 1));
    const bool saved = info.saveMusicInfo(music);
    if (!saved && why)
        *why = info.saveError();
    return saved;
}

QString TagToolCorrelation::buildFilename(const QStringList &fields, const QString &separator,
                                          const QList<int> &parts, const QString &extension)
{
    QStringList texts;
    bool anyText = false;
    for (int i = 0; i < parts.size() && i < 3; ++i) {
        const int part = parts.at(i);
        if (!isField(part))
            continue;
        const QString text = part < fields.size() ? fields.at(part) : QString();
        anyText = anyText || !text.trimmed().isEmpty();
        texts << text;
    }
    if (!anyText)
        return QString();
    const QString name = texts.join(separator) + extension;
    // A tag holding a separator would move the file into another folder
    // (or out of its own with ".."): such a name is refused, not followed.
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || name.contains(QChar(0)) || name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    return name;
}

QString TagToolCorrelation::renameFromMusicInfo(const QString &path, const QString &separator,
                                                const QList<int> &parts)
{
    const QString native = FileCorrelation::nativePath(path);
    const QFileInfo fi(native);
    if (!fi.isFile()) {
        qWarning().noquote() << "音乐文件更名：文件不存在：" << path;
        return QString();
    }
    musicInfo info(native);
    const MusicObject music = info.openMusic(1);
    if (!music) {
        qWarning().noquote() << "音乐文件更名：无法读取标签：" << path;
        return QString();
    }
    QStringList fields;
    for (int i = 1; i <= 3; ++i)
        fields << info.getMusic_info(i, music);
    const QString extension = FileCorrelation::correct_OsPathSplitext(fi.fileName()).second;
    const QString newName = buildFilename(fields, separator, parts, extension);
    if (newName.isEmpty()) {
        qWarning().noquote() << "音乐文件更名：标签不能组成文件名：" << path;
        return QString();
    }
    if (newName == fi.fileName())
        return QString();
    const QString target = fi.absoluteDir().filePath(newName);
    // The rename's own result decides: a file of that name that was already
    // there is someone else's, not the renamed music.
    if (!QFile::rename(native, target)) {
        qWarning().noquote() << "音乐文件更名失败：" << path << "->" << newName;
        return QString();
    }
    return newName;
}

QUrl TagToolCorrelation::getSearchUrl(int index, const QString &title, const QString &artist)
{
    if (index < 0 || index >= STRS_SEARCH_ENGINES_LINKS.size())
        return QUrl();
    const QString query = title + QLatin1Char(' ') + artist;
    const QByteArray encoded
        = STRS_SEARCH_ENGINES_LINKS.at(index).link.toUtf8() + QUrl::toPercentEncoding(query);
    return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}
