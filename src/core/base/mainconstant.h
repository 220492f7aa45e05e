// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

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

    // Name of the run-time folder next to the program (forms, readme.html, none.png).
    inline static const QString STR_RESOUR_FOLDER = QStringLiteral("resour");

    // The folder of the running program and its run-time folder; see ProgramFolder.
    static QString STR_SELF_PATH();
    static QString STR_RESOUR_PATH();
};
