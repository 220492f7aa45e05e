// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QUrl>

// What the batch tag tool is asked to do with each music file. Fields are
// addressed by their position in the five-field list (0 title, 1 artist,
// 2 album, 3 year, 4 genre); a part of a file name is one of the first three
// fields or -1 for none.
struct TagToolOptions
{
    bool split = false;
    QString splitSeparator = QStringLiteral("-");
    QList<int> splitParts = { 1, 0, -1 };

    bool rename = false;
    QString renameSeparator = QStringLiteral(" - ");
    QList<int> renameParts = { 1, 0, -1 };

    bool exchange = false;
    int exchangeMode = 0; // 0 title/artist, 1 title/album, 2 artist/album

    bool modifyAlbum = false;
    QString album;
    bool modifyArtist = false;
    QString artist;
    bool artistAdd = true;
    bool modifyYear = false;
    QString year;
    bool modifyGenre = false;
    QString genre;

    bool convert = false;
    bool t2s = false;
    bool s2t = false;
    int otherConvert = 0; // index into STRS_CONVERT_TEXTS

    bool replace = false;
    bool replaceTitle = true;
    bool replaceArtist = false;
    bool replaceAlbum = false;
    QString findText;
    QString replText;
    bool regular = true;
};

// One picture search service: its menu label, the address the query is
// appended to, and its icon file.
struct SearchEngine
{
    QString label;
    QString link;
    QString icon;
};

// The work of the batch tag tool, without widgets: the five steps applied to
// the fields of one file in their fixed order (split the file name, swap,
// set, convert, find and replace), writing the fields back, renaming a file
// from its tags, and the addresses of the picture search services.
// Stateless; failures are results plus a console line.
class TagToolCorrelation
{
public:
    static constexpr int INT_MIN_SHOW_PROGRESSWINDOW = 20;
    inline static const QStringList STRS_MUSIC_INFO_TEXTS
        = { QStringLiteral("标题"), QStringLiteral("艺术家"), QStringLiteral("专辑") };
    inline static const QString STRS_INFO_PART_NONE = QStringLiteral("无");
    inline static const QStringList STRS_FILENAME_SEPARATORS
        = { QStringLiteral("-"), QStringLiteral("_"), QStringLiteral(".") };
    inline static const QStringList STRS_RENAME_SEPARATORS
        = { QStringLiteral(" - "), QStringLiteral("-"), QStringLiteral("_"), QStringLiteral(".") };
    inline static const QStringList STRS_CONVERT_TEXTS = {
        QStringLiteral("无"),
        QStringLiteral("字母转为小写"),
        QStringLiteral("字母转为大写"),
        QStringLiteral("单词首字母大写"),
        QStringLiteral("句子首字母大写"),
        QStringLiteral("全角转为半角"),
        QStringLiteral("半角转为全角"),
        QStringLiteral("字母转全角"),
        QStringLiteral("数字转全角"),
        QStringLiteral("符号转全角"),
        QStringLiteral("数字：阿拉伯转大写"),
        QStringLiteral("数字：大写转阿拉伯"),
        QStringLiteral("数字：阿拉伯转罗马"),
    };
    // Each service's own public search page; the query is appended
    // percent-encoded (see getSearchUrl).
    inline static const QList<SearchEngine> STRS_SEARCH_ENGINES_LINKS = {
        { QStringLiteral("酷狗音乐"),
          QStringLiteral(
              "https://www.kugou.com/yy/html/search.html#searchType=song&searchKeyWord="),
          QStringLiteral("16_kugou.png") },
        { QStringLiteral("网易音乐"), QStringLiteral("https://music.163.com/#/search/m/?s="),
          QStringLiteral("16_163.png") },
        { QStringLiteral("酷我音乐"), QStringLiteral("https://www.kuwo.cn/search/list?key="),
          QStringLiteral("16_kuwo.png") },
        { QStringLiteral("iTunes"), QStringLiteral("https://music.apple.com/cn/search?term="),
          QStringLiteral("16_apple.png") },
        { QStringLiteral("百度图库"),
          QStringLiteral("https://image.baidu.com/search/index?tn=baiduimage&word="),
          QStringLiteral("16_baidu.png") },
        { QStringLiteral("360图库"), QStringLiteral("https://image.so.com/i?q="),
          QStringLiteral("16_360.png") },
        { QStringLiteral("必应图库"),
          QStringLiteral("https://cn.bing.com/images/search?first=1&q="),
          QStringLiteral("16_bing.png") },
    };

    // ---- the steps; each takes the five fields and gives them changed ----

    // The file name (without folder and extension) cut at every `separator`;
    // piece i, trimmed, goes to field parts[i] when that is a field.
    static QStringList splitFilenameMusicInfo(QStringList fields, const QString &path,
                                              const QString &separator, const QList<int> &parts);
    static QStringList exchangeMusicInfo(QStringList fields, int mode);
    static QStringList modifyMusicInfo(QStringList fields, const TagToolOptions &options);
    static QStringList convertMusicInfo(QStringList fields, bool t2s, bool s2t, int other);
    // The conversion `index` of STRS_CONVERT_TEXTS of one text; a text that
    // does not suit it comes back unchanged.
    static QString convertText(const QString &text, int index);
    // `regex` is the compiled find text (findRegex) so a batch compiles it
    // once; an invalid one, or an empty find text, replaces nothing.
    static QStringList replaceMusicInfo(QStringList fields, const TagToolOptions &options,
                                        const QRegularExpression &regex);
    static QRegularExpression findRegex(const TagToolOptions &options);
    // The enabled steps in their fixed order.
    static QStringList applySteps(QStringList fields, const QString &path,
                                  const TagToolOptions &options, const QRegularExpression &regex);

    // ---- files ----

    // Reads the five fields (plain open), applies the steps, writes all five
    // and saves. True when the file was written; `result` then holds the new
    // fields. A file that cannot be written is left as it was, and *why
    // says why.
    static bool handleMusicInfo(const QString &path, const TagToolOptions &options,
                                const QRegularExpression &regex, QStringList *result = nullptr,
                                QString *why = nullptr);
    static bool writeInfoToMusic(const QString &path, const QStringList &fields,
                                 QString *why = nullptr);

    // The new file name from the fields (title, artist, album first) joined
    // with `separator`, followed by `extension` (with its dot). Empty when no
    // part has any text or the name could leave the file's folder.
    static QString buildFilename(const QStringList &fields, const QString &separator,
                                 const QList<int> &parts, const QString &extension);
    // Renames the file from its tags within its folder. The new file name,
    // or empty when nothing was renamed (same name, no tags to build a name
    // from, a name the file system refuses or one that is taken).
    static QString renameFromMusicInfo(const QString &path, const QString &separator,
                                       const QList<int> &parts);

    // The search page of service `index` for "title artist", the query
    // percent-encoded so that characters such as "&", "#" or "+" in a tag
    // stay part of the search text. Invalid URL for an unknown index.
    static QUrl getSearchUrl(int index, const QString &title, const QString &artist);
};
