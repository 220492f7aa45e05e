// SPDX-License-Identifier: GPL-3.0-or-later
#include "movingwidgets.h"

#include "formloader.h"
#include "wrentablewidget.h"
#include "wrentreewidget.h"

void registerMovingWidgets()
{
    FormLoader::registerWidget(QStringLiteral("WrenTreeWidget"),
                               [](QWidget *parent) { return new WrenTreeWidget(parent); });
    FormLoader::registerWidget(QStringLiteral("WrenTableWidget"),
                               [](QWidget *parent) { return new WrenTableWidget(parent); });
}
