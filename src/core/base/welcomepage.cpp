// SPDX-License-Identifier: GPL-3.0-or-later
#include "welcomepage.h"

#include "applicationicon.h"
#include "filecorrelation.h"
#include "mainconstant.h"
#include "programfolder.h"

QString WelcomePage::fill(const QString &html)
{
    QString text = html;
    text.replace(MainConstant::STR_WELCOME_SOFTNAME_CODE, MainConstant::STR_SOFTWARE_NAME);
    text.replace(MainConstant::STR_WELCOME_VERSION_CODE, MainConstant::STR_VERSION_NUMBER);
    text.replace(MainConstant::STR_WELCOME_UPDATE_DETE_CODE, MainConstant::STR_PUBLICATION_DATE);
    if (text.contains(MainConstant::STR_WELCOME_LOGO_ICON_CODE)) {
        const QString logo = QStringLiteral("data:image/png;base64,")
            + ApplicationIcon::getIcon_fromPath(MainConstant::STR_LOGO_RESOURCE);
        text.replace(MainConstant::STR_WELCOME_LOGO_ICON_CODE, logo);
    }
    return text;
}

QString WelcomePage::html()
{
    // The page may be saved in any encoding; readTextFile detects it.
    const QString page = FileCorrelation::readTextFile(
        ProgramFolder::resourFile(MainConstant::STR_WELCOME_MESSAGE_HTML));
    return page.isEmpty() ? QString() : fill(page);
}
