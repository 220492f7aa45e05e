// SPDX-License-Identifier: GPL-3.0-or-later
#include "formwidgets.h"

#include "lyricswidgets.h"
#include "movingwidgets.h"
#include "wrentextbrowser.h"

#include <QtGlobal>

// The compiled-in icons live in a static library; naming their initialiser
// keeps the linker from dropping them.
static void initIconResources()
{
    Q_INIT_RESOURCE(icons);
}

void registerWidgets()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    initIconResources();
    registerMovingWidgets();
    registerLyricsWidgets();
    registerTextBrowser();
}
