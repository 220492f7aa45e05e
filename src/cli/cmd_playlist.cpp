// SPDX-License-Identifier: GPL-3.0-or-later
// cantorel-cli playlist entries|count|name|derive|render|merge|move
#include "cli.h"
#include "cmd_tree.h"

#include "databasecorrelation.h"
#include "filecorrelation.h"
#include "playlistcorrelation.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include <cstdio>

namespace {

// Paths given on the command line are taken against the current folder.
QString absolute(const QString &path)
{
    return FileCorrelation::isFullPath(path)
        ? path
        : QDir::cleanPath(QDir::current().absoluteFilePath(path));
}

bool checkFile(const QString &path, QString *reason)
{
    if (QFileInfo(FileCorrelation::nativePath(path)).isFile())
        return true;
    *reason = QStringLiteral("playlist: no such file: ") + path;
    return false;
}

// Writes a JSON string as QJsonDocument writes it in compact form at `to`
// (room for 6 bytes per UTF-16 unit and 2 more) and gives the end; null for
// a text with a lone surrogate, which the caller leaves to QJsonDocument.
char *putJsonString(char *to, const QString &text)
{
    static const char hex[] = "0123456789abcdef";
    *to++ = '"';
    const QChar *p = text.constData();
    const QChar *const end = p + text.size();
    for (; p < end; ++p) {
        const char16_t u = p->unicode();
        if (u < 0x80) {
            if (u >= 0x20 && u != '"' && u != '\\') {
                *to++ = char(u);
                continue;
            }
            *to++ = '\\';
            switch (u) {
            case '"':
                *to++ = '"';
                break;
            case '\\':
                *to++ = '\\';
                break;
            case '\b':
                *to++ = 'b';
                break;
            case '\f':
                *to++ = 'f';
                break;
            case '\n':
                *to++ = 'n';
                break;
            case '\r':
                *to++ = 'r';
                break;
            case '\t':
                *to++ = 't';
                break;
            default:
                *to++ = 'u';
                *to++ = '0';
                *to++ = '0';
                *to++ = hex[u >> 4];
                *to++ = hex[u & 0xF];
            }
        } else if (u < 0x800) {
            *to++ = char(0xC0 | (u >> 6));
            *to++ = char(0x80 | (u & 0x3F));
        } else if (QChar::isHighSurrogate(u)) {
            if (p + 1 >= end || !p[1].isLowSurrogate())
                return nullptr;
            const char32_t c = QChar::surrogateToUcs4(u, p[1].unicode());
            ++p;
            *to++ = char(0xF0 | (c >> 18));
            *to++ = char(0x80 | ((c >> 12) & 0x3F));
            *to++ = char(0x80 | ((c >> 6) & 0x3F));
            *to++ = char(0x80 | (c & 0x3F));
        } else if (QChar::isLowSurrogate(u)) {
            return nullptr;
        } else {
            *to++ = char(0xE0 | (u >> 12));
            *to++ = char(0x80 | ((u >> 6) & 0x3F));
            *to++ = char(0x80 | (u & 0x3F));
        }
    }
    *to++ = '"';
    return to;
}

// The entries object, written directly in the bytes QJsonDocument gives:
// for a long playlist building a document costs more than reading it.
void outEntries(const PlaylistCorrelation::PlaylistMusics &musics, bool marked)
{
    qsizetype size = 64 + musics.missing.size() * 12;
    for (const QString &e : musics.entries)
        size += e.size() * 6 + 3;
    QByteArray out(size, Qt::Uninitialized);
    char *to = out.data();
    const auto put = [&to](const char *text) {
        while (*text)
            *to++ = *text++;
    };
    put("{\"entries\":[");
    for (qsizetype i = 0; i < musics.entries.size(); ++i) {
        if (i > 0)
            *to++ = ',';
        to = putJsonString(to, musics.entries.at(i));
        if (!to) {
            QJsonObject o;
            o.insert(QStringLiteral("entries"), QJsonArray::fromStringList(musics.entries));
            if (marked) {
                QJsonArray missing;
                for (int m : musics.missing)
                    missing.append(m);
                o.insert(QStringLiteral("missing"), missing);
            }
            cli::outJson(QJsonDocument(o));
            return;
        }
    }
    *to++ = ']';
    if (marked) {
        put(",\"missing\":[");
        for (qsizetype i = 0; i < musics.missing.size(); ++i) {
            if (i > 0)
                *to++ = ',';
            char number[16];
            std::snprintf(number, sizeof(number), "%d", musics.missing.at(i));
            put(number);
        }
        *to++ = ']';
    }
    put("}\n");
    out.truncate(to - out.constData());
    cli::outBytes(out);
}

int entries(const cli::Args &a)
{
    const QStringList &p = a.positional;
    if (p.size() < 2)
        return cli::usage(
            QStringLiteral("playlist entries FILE [--full] [--range all|valid|missing|marked]"));
    const QStringList ranges { QStringLiteral("all"), QStringLiteral("valid"),
                               QStringLiteral("missing"), QStringLiteral("marked") };
    const int range
        = int(ranges.indexOf(a.option(QStringLiteral("--range"), QStringLiteral("all"))));
    if (range < 0)
        return cli::usage(
            QStringLiteral("playlist entries: --range is all, valid, missing or marked"));
    const QString file = absolute(p.at(1));
    QString reason;
    if (!checkFile(file, &reason))
        return cli::fail(reason);
    const auto musics = PlaylistCorrelation::getMusicsListFromPlaylist(
        file, a.flag(QStringLiteral("--full")) ? 1 : 0, range);
    if (!musics.refusal.isEmpty())
        return cli::fail(musics.refusal);
    outEntries(musics, range == 3);
    return cli::Ok;
}

int render(const cli::Args &a)
{
    const QStringList &p = a.positional;
    const bool byFile = a.hasOption(QStringLiteral("--template"));
    const bool byFormat = a.hasOption(QStringLiteral("--format"));
    if (byFile == byFormat || !a.hasOption(QStringLiteral("--base")))
        return cli::usage(QStringLiteral("playlist render (--template FILE | --format EXT) --base "
                                         "DIR [--name NAME] [MUSIC...]"));
    QString templ;
    if (byFile) {
        const QString file = absolute(a.option(QStringLiteral("--template")));
        QString reason;
        if (!checkFile(file, &reason))
            return cli::fail(reason);
        templ = FileCorrelation::readTextFile(FileCorrelation::nativePath(file));
    } else {
        const QString ext = a.option(QStringLiteral("--format")).toLower();
        // The stored template of the format, else its built-in default.
        templ = PlaylistCorrelation::formatTemplate(ext);
        if (templ.isEmpty())
            return cli::fail(QStringLiteral("playlist render: no template for ") + ext);
    }
    QStringList musics;
    for (const QString &m : p.mid(1))
        musics << absolute(m);
    cli::out(PlaylistCorrelation::createPlaylistContent(
        musics, templ, absolute(a.option(QStringLiteral("--base"))),
        a.option(QStringLiteral("--name")), DataBaseCorrelation::pathSeparator()));
    return cli::Ok;
}

int run(const QStringList &words)
{
    // The command comes first; each command knows its own options only.
    const QString cmd = words.isEmpty() ? QString() : words.first();
    QStringList valueOptions;
    QStringList flagOptions;
    if (cmd == QLatin1String("entries")) {
        valueOptions = { QStringLiteral("--range") };
        flagOptions = { QStringLiteral("--full") };
    } else if (cmd == QLatin1String("render")) {
        valueOptions = { QStringLiteral("--template"), QStringLiteral("--format"),
                         QStringLiteral("--base"), QStringLiteral("--name") };
    }
    const cli::Args a = cli::parse(words, valueOptions, flagOptions);
    const QStringList &p = a.positional;
    if (p.isEmpty() || p.first() != cmd) {
        if (const int code = cli::checkValues(a))
            return code;
        return cli::usage(QStringLiteral("playlist: missing command"));
    }
    // The drive tree's playlist commands live in cmd_tree.cpp.
    if (cmd == QLatin1String("convert"))
        return cmdtree::playlistConvert(words);
    if (cmd == QLatin1String("number"))
        return cmdtree::playlistNumber(words);
    if (cmd == QLatin1String("unnumber"))
        return cmdtree::playlistUnnumber(words);
    if (const int code = cli::checkValues(a))
        return code;
    QString reason;
    if (cmd == QLatin1String("entries"))
        return entries(a);
    if (cmd == QLatin1String("render"))
        return render(a);
    if (cmd == QLatin1String("count") || cmd == QLatin1String("name")
        || cmd == QLatin1String("derive")) {
        if (p.size() < 2)
            return cli::usage(QStringLiteral("playlist ") + cmd + QStringLiteral(" FILE"));
        const QString file = absolute(p.at(1));
        if (!checkFile(file, &reason))
            return cli::fail(reason);
        if (cmd == QLatin1String("count"))
            cli::out(QString::number(PlaylistCorrelation::getMusicCountFromPlaylist(file)));
        else if (cmd == QLatin1String("name"))
            cli::out(PlaylistCorrelation::getPlaylistName(file));
        else
            cli::out(PlaylistCorrelation::createTemporaryTemplate(file));
        return cli::Ok;
    }
    if (cmd == QLatin1String("merge")) {
        if (p.size() < 3)
            return cli::usage(QStringLiteral("playlist merge TARGET APPEND"));
        const QString target = absolute(p.at(1));
        const QString append = absolute(p.at(2));
        if (!checkFile(target, &reason) || !checkFile(append, &reason))
            return cli::fail(reason);
        const PlaylistCorrelation::MergeResult merged = PlaylistCorrelation::mergePlaylists(
            target, append, DataBaseCorrelation::pathSeparator(), 1);
        if (!merged.refusal.isEmpty())
            return cli::fail(QStringLiteral("playlist merge: ") + merged.refusal);
        if (!merged.saved)
            return cli::fail(QStringLiteral("playlist merge: could not write ") + target
                             + QStringLiteral(": ") + merged.error);
        return cli::Ok;
    }
    if (cmd == QLatin1String("move")) {
        if (p.size() < 3)
            return cli::usage(QStringLiteral("playlist move FILE DIR"));
        const QString file = absolute(p.at(1));
        const QString dir = absolute(p.at(2));
        if (!checkFile(file, &reason))
            return cli::fail(reason);
        if (!QFileInfo(FileCorrelation::nativePath(dir)).isDir())
            return cli::fail(QStringLiteral("playlist move: no such folder: ") + dir);
        QString error;
        const std::optional<bool> moved = PlaylistCorrelation::movePlaylists(
            file, dir, DataBaseCorrelation::pathSeparator(), &error);
        if (!moved) {
            cli::out(QStringLiteral("same-folder"));
            return cli::Ok;
        }
        const QString target = FileCorrelation::nativePath(
            FileCorrelation::getFullPath(QFileInfo(file).fileName(), dir));
        if (!*moved)
            return cli::fail(QStringLiteral("playlist move: could not write ") + target
                             + QStringLiteral(": ") + error);
        cli::out(target);
        return cli::Ok;
    }
    return cli::usage(QStringLiteral("playlist: unknown command ") + cmd);
}

} // namespace

CLI_REGISTER_GROUP(
    QStringLiteral("playlist"),
    QStringLiteral(
        "cantorel-cli playlist entries FILE [--full] [--range all|valid|missing|marked]\n"
        "cantorel-cli playlist count FILE\n"
        "cantorel-cli playlist name FILE\n"
        "cantorel-cli playlist derive FILE\n"
        "cantorel-cli playlist render (--template FILE | --format EXT) --base DIR "
        "[--name NAME] [MUSIC...]\n"
        "cantorel-cli playlist merge TARGET APPEND\n"
        "cantorel-cli playlist move FILE DIR\n"
        "cantorel-cli playlist convert FILE --to EXT\n"
        "cantorel-cli playlist number FILE...\n"
        "cantorel-cli playlist unnumber FILE...\n"),
    run);
