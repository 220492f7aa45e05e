// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "musicfacts.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

// One entry of a playlist's text: the path it names as the reader takes it
// (white space trimmed, character references decoded in XML formats) and
// where its raw text stands in the text.
struct PlaylistEntry
{
    QString text;
    qsizetype start = 0;
    qsizetype length = 0;
};

// How paths are written into a playlist's text.
struct PlaylistWriting
{
    // Separator of relative paths ("[!Path2]"); a null character leaves it
    // to the separator the caller gives for new playlists.
    QChar separator;
    // Values put into the text are XML-escaped.
    bool xml = false;
};

// A template with the writing rules it is rendered with.
struct PlaylistTemplate
{
    QString text;
    PlaylistWriting writing;
};

// One playlist format: the syntax of its entries (with their places in the
// text), the template derived from a file of the format, its built-in
// template and its writing rules. What every format needs alike lives here
// once: resolving an entry (a full path, a path relative to the playlist's
// folder or a file: URI) and choosing the written form of paths (relative
// or full, and the separator) from the entries a file already holds.
//
// Every format reads line by line: an entry never reaches over a line end,
// so a file can also be read in pieces that end at a line end.
class PlaylistFormat
{
public:
    // Called for each entry: its raw value (already trimmed) and where it
    // starts in the text handed to scan().
    using EntryFound = std::function<void(QStringView raw, qsizetype start)>;

    virtual ~PlaylistFormat() = default;

    // Lower-case extensions without the dot; the first one names the format.
    virtual QStringList extensions() const = 0;
    // Whether files of the format hold music entries (text exports do not).
    virtual bool hasEntries() const { return true; }
    // Reports the entries of `text` in file order.
    virtual void scan(QStringView text, const EntryFound &found) const = 0;
    // The template a file of this format is rewritten with, so that it keeps
    // its format and fixed text; `entries` are the file's entries. Empty for
    // an empty text.
    virtual QString derivedTemplate(const QString &text, const QString &file,
                                    const QList<PlaylistEntry> &entries,
                                    const MusicFactsReader &reader) const = 0;
    // An entry's value as the reader takes it from its raw text, and
    // whether that can differ from the raw text.
    virtual QString decodeEntry(QStringView raw) const { return raw.toString(); }
    virtual bool decodesEntries() const { return false; }
    // A path as it is written into the text at an entry's place.
    virtual QString encodeEntry(const QString &path) const { return path; }
    // The writing rules of a new playlist of this format.
    virtual PlaylistWriting writing() const { return {}; }

    // The built-in template of the format: the default row of the template
    // table for `extension` (one of the format's), else for the format's
    // first extension.
    QString builtinTemplate(const QString &extension = QString()) const;
    // The entries of `text` with their places.
    QList<PlaylistEntry> entries(QStringView text) const;
    // Only the entry values.
    QStringList entryTexts(QStringView text) const;
    // The writing rules of a rewritten file with these entries: the format's
    // own, with the separator its entries use.
    PlaylistWriting writingOf(const QList<PlaylistEntry> &entries) const;

    // The format of a lower-case extension; null for an extension no format
    // knows.
    static const PlaylistFormat *forExtension(const QString &extension);
    // The four playlist formats and the text exports, in that order.
    static QList<const PlaylistFormat *> all();

    // The path an entry names against the playlist's folder: a file: URI is
    // percent-decoded, a relative path joined to the folder. `exists` tells
    // whether it names an existing file (a Windows full path is also tried
    // on the folder's volume, and given in that form when found there).
    static QString resolveEntry(const QString &entry, const QString &folder, bool *exists);
    // The local path of a file: URI; empty for any other text.
    static QString pathOfFileUri(QStringView entry);
    // "[!Path]" when every entry is a full path (or file: URI), else
    // "[!Path2]": a rewritten file keeps the form of its entries.
    static QString pathTag(const QList<PlaylistEntry> &entries);
    // The separator the entries use ('/' or '\\'); null when none holds one.
    static QChar separatorOf(const QList<PlaylistEntry> &entries);
    // Whether a template is XML text ("<?xml" or "<?wpl" at its start).
    static bool isXmlTemplate(const QString &templ);
    // `text` with & < > " ' written as XML character entities.
    static QString xmlEscaped(const QString &text);
    // `text` with the XML character references decoded (the five entities
    // and numeric references; anything else stays as written).
    static QString xmlDecoded(QStringView text);

    // Calls `line(start, text)` for each line of `text` (split at "\n").
    template<typename F> static void forEachLine(QStringView text, F &&line)
    {
        qsizetype from = 0;
        while (from <= text.size()) {
            qsizetype nl = text.indexOf(QLatin1Char('\n'), from);
            if (nl < 0)
                nl = text.size();
            line(from, text.mid(from, nl - from));
            from = nl + 1;
        }
    }
    // Reports the part of `value` (standing at `offset`) left after trimming
    // white space; nothing for an all-blank value.
    static void reportTrimmed(const EntryFound &found, qsizetype offset, QStringView value);
};
