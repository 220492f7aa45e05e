// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "databasecorrelation.h"
#include "fixtures.h"
#include "mainwindow.h"
#include "playlistwindow.h"
#include "settingkeys.h"
#include "testenv.h"
#include "wrentablewidget.h"

#include <QStatusBar>
#include <QStringList>

#include <memory>

// A playlist editor on a temporary program folder, with a main window for
// its messages and the player. The settings store is ready before the main
// window reads it: the editor tests' settings, new rows added at the end,
// and the welcome page off unless `welcome`.
struct EditorFixture
{
    struct Store
    {
        explicit Store(bool welcome = true)
        {
            Fixtures::prepareEditorStore();
            DataBaseCorrelation::setSetting(Setting::AddPosition, 2);
            if (!welcome)
                DataBaseCorrelation::setSetting(Setting::Welcome, 0);
        }
    };

    TestEnv env;
    Store store;
    MainWindow main;
    std::unique_ptr<PlaylistWindow> w;
    QStringList paths;

    explicit EditorFixture(bool welcome = true)
        : store(welcome)
    {
    }

    // Opens the editor on the program folder with `paths` as its rows; it
    // asks nothing when closed.
    void openEditor()
    {
        w = std::make_unique<PlaylistWindow>(&main, env.path(), 0);
        w->addMusicToTable(paths);
        w->isSaveTip = false;
    }
    WrenTableWidget *table() const { return w->table_musicList; }
    QString message() const { return main.statusBar()->currentMessage(); }
};
