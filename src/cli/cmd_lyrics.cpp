// SPDX-License-Identifier: GPL-3.0-or-later
// cantorel-cli lyrics read|write|remove, lrc parse
#include "cli.h"

#include "lyricsfiletext.h"
#include "lyricsmanager.h"
#include "musiclyrics.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

namespace {

enum { NoLyricsSupport = 3 };

// A JSON string literal, quotes included.
QByteArray jsonString(const QString &s)
{
    const QByteArray array = QJsonDocument(QJsonArray { s }).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

std::optional<QString> readText(const QString &path, QString *reason)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *reason = QStringLiteral("cannot read %1: %2").arg(path, f.errorString());
        return std::nullopt;
    }
    const std::optional<QString> text = LyricsFileText::decode(f.readAll());
    if (!text)
        *reason = QStringLiteral("%1: the text encoding is not known").arg(path);
    return text;
}

int lyricsRun(const QStringList &words)
{
    // Only write takes options.
    const bool write = !words.isEmpty() && words.first() == QLatin1String("write");
    const cli::Args a
        = cli::parse(words,
                     write ? QStringList { QStringLiteral("--synced"), QStringLiteral("--unsynced"),
                                           QStringLiteral("--lang") }
                           : QStringList());
    if (const int code = cli::checkValues(a))
        return code;
    const QStringList &p = a.positional;
    if (p.size() < 2)
        return cli::usage(QStringLiteral("lyrics read|write|remove FILE"));
    const QString cmd = p.at(0);
    const QString music = p.at(1);
    if (cmd == QLatin1String("read")) {
        if (!QFileInfo(music).isFile())
            return cli::fail(QStringLiteral("lyrics: no such file: ") + music);
        const EmbeddedLyrics lyrics = musicLyrics::getLyrics(music);
        QJsonObject o;
        o.insert(QStringLiteral("synced"),
                 lyrics.synced ? QJsonValue(*lyrics.synced) : QJsonValue());
        o.insert(QStringLiteral("unsynced"),
                 lyrics.unsynced ? QJsonValue(*lyrics.unsynced) : QJsonValue());
        cli::outJson(QJsonDocument(o));
        return cli::Ok;
    }
    if (cmd == QLatin1String("write")) {
        if (!musicLyrics::isLyricsSupported(music)) {
            cli::fail(QStringLiteral("lyrics: this format has no lyrics support: ") + music);
            return NoLyricsSupport;
        }
        OptText synced;
        OptText unsynced;
        QString reason;
        if (a.hasOption(QStringLiteral("--synced"))
            && !(synced = readText(a.option(QStringLiteral("--synced")), &reason)))
            return cli::fail(QStringLiteral("lyrics: ") + reason);
        if (a.hasOption(QStringLiteral("--unsynced"))
            && !(unsynced = readText(a.option(QStringLiteral("--unsynced")), &reason)))
            return cli::fail(QStringLiteral("lyrics: ") + reason);
        QString why;
        const std::optional<bool> saved = musicLyrics::saveLyrics(
            music, synced, unsynced, a.option(QStringLiteral("--lang"), QStringLiteral("chi")),
            &why);
        if (!saved) {
            cli::fail(QStringLiteral("lyrics: this format has no lyrics support: ") + music);
            return NoLyricsSupport;
        }
        if (!*saved)
            return cli::fail(
                QStringLiteral("lyrics: writing the lyrics failed: %1: %2").arg(music, why));
        return cli::Ok;
    }
    if (cmd == QLatin1String("remove")) {
        QString why;
        if (!musicLyrics::removeLyrics(music, &why))
            return cli::fail(
                QStringLiteral("lyrics: removing the lyrics failed: %1: %2").arg(music, why));
        return cli::Ok;
    }
    return cli::usage(QStringLiteral("lyrics: unknown command ") + cmd);
}

int lrcRun(const QStringList &words)
{
    const cli::Args a = cli::parse(words, {});
    if (const int code = cli::checkValues(a))
        return code;
    const QStringList &p = a.positional;
    if (p.isEmpty() || p.first() != QLatin1String("parse") || p.size() > 2)
        return cli::usage(QStringLiteral("lrc parse [FILE]"));
    std::optional<QString> text;
    QString reason;
    if (p.size() >= 2 && p.at(1) != QLatin1String("-")) {
        text = readText(p.at(1), &reason);
    } else {
        text = LyricsFileText::decode(cli::readStdin());
        reason = QStringLiteral("standard input: the text encoding is not known");
    }
    if (!text)
        return cli::fail(QStringLiteral("lrc: ") + reason);

    LyricsManager lyrics(*text);
    const LyricsDataMap &map = lyrics.expendLyrics_datas();
    // Written by hand: the tags keep their order of first appearance.
    QByteArray json = "{\"plain\":";
    json += lyrics.isLyriesPlainText() ? "true" : "false";
    json += ",\"tags\":{";
    for (qsizetype i = 0; i < map.tags.size(); ++i) {
        if (i)
            json += ',';
        json += jsonString(map.tags.at(i).first) + ':' + jsonString(map.tags.at(i).second);
    }
    json += "},\"rows\":[";
    for (qsizetype i = 0; i < map.rows.size(); ++i) {
        if (i)
            json += ',';
        json += '[' + cli::number(map.rows.at(i).time()).toUtf8() + ','
            + jsonString(map.rows.at(i).text) + ']';
    }
    json += "],\"other\":[";
    const QStringList other = lyrics.other();
    for (qsizetype i = 0; i < other.size(); ++i) {
        if (i)
            json += ',';
        json += jsonString(other.at(i));
    }
    json += "]}\n";
    cli::outBytes(json);
    return cli::Ok;
}

} // namespace

CLI_REGISTER_GROUP(QStringLiteral("lyrics"),
                   QStringLiteral("cantorel-cli lyrics read FILE\n"
                                  "cantorel-cli lyrics write FILE [--synced LRCFILE] "
                                  "[--unsynced TEXTFILE] [--lang LANG]\n"
                                  "cantorel-cli lyrics remove FILE\n"
                                  "Exit status 3: the format has no lyrics support.\n"),
                   lyricsRun);
CLI_REGISTER_GROUP(QStringLiteral("lrc"),
                   QStringLiteral("cantorel-cli lrc parse [FILE]\n"
                                  "Parses LRC text (a file, or standard input) and prints JSON.\n"),
                   lrcRun);
