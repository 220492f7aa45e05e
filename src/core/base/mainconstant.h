// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// Program identity and the welcome page placeholders.
class MainConstant
{
public:
    inline static const QString STR_SOFTWARE_NAME = QStringLiteral("Cantorel");
    inline static const QString STR_VERSION_NUMBER = QStringLiteral("V5.5.0");
    inline static const QString STR_PUBLICATION_DATE = QStringLiteral("2026年02月26日");

    inline static const QString STR_WELCOME_SOFTNAME_CODE = QStringLiteral("[!NAME]");
    inline static const QString STR_WELCOME_VERSION_CODE = QStringLiteral("[!VERSION]");
    inline static const QString STR_WELCOME_UPDATE_DETE_CODE = QStringLiteral("[!DATE]");
    inline static const QString STR_WELCOME_LOGO_ICON_CODE = QStringLiteral("[!LOGO]");
    inline static const QString STR_WELCOME_MESSAGE_HTML = QStringLiteral("readme.html");
    inline static const QString STR_LOGO_RESOURCE = QStringLiteral(":/about/images/icon128.png");

    // Music files by extension, compared exactly as written: the taggable
    // formats, and those that are only listed.
    inline static const QStringList STRS_MUSIC_EXTENSIONS1
        = { QStringLiteral("mp3"), QStringLiteral("flac"), QStringLiteral("wav"),
            QStringLiteral("wma"), QStringLiteral("m4a"),  QStringLiteral("ogg"),
            QStringLiteral("aac"), QStringLiteral("m4r"),  QStringLiteral("ape") };
    inline static const QStringList STRS_MUSIC_EXTENSIONS2
        = { QStringLiteral("ac3"),  QStringLiteral("aif"), QStringLiteral("mid"),
            QStringLiteral("midi"), QStringLiteral("amr"), QStringLiteral("dts"),
            QStringLiteral("dff"),  QStringLiteral("dsf") };
    // Playlist formats the program reads.
    inline static const QStringList STRS_PLAYLIST_EXTENSIONS
        = { QStringLiteral("m3u"), QStringLiteral("wpl"), QStringLiteral("pls"),
            QStringLiteral("m3u8") };
    // Encoding of text files when no other is chosen.
    inline static const QString STR_TEXT_CODE = QStringLiteral("UTF-8");

    // Name of the run-time folder next to the program (forms, readme.html, none.png).
    inline static const QString STR_RESOUR_FOLDER = QStringLiteral("resour");

    // The folder of the running program and its run-time folder; see ProgramFolder.
    static QString STR_SELF_PATH();
    static QString STR_RESOUR_PATH();
    // The folder of temporary picture files, temp/ in the program folder.
    static QString STR_TEMPORARILY_PATH();
};
