// SPDX-License-Identifier: GPL-3.0-or-later
#include "lyricswidgets.h"

#include "charbycharlyricsdisplay.h"
#include "formloader.h"
#include "wrenlabel.h"
#include "wrenslider.h"

void registerLyricsWidgets()
{
    FormLoader::registerWidget(QStringLiteral("CharByCharLyricsDisplay"),
                               [](QWidget *parent) { return new CharByCharLyricsDisplay(parent); });
    FormLoader::registerWidget(QStringLiteral("WrenLabel"),
                               [](QWidget *parent) { return new WrenLabel(parent); });
    FormLoader::registerWidget(QStringLiteral("WrenSlider"),
                               [](QWidget *parent) { return new WrenSlider(parent); });
}
