// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class MainWindow;

// Installs the main window's play command: the current playlist of the tree
// goes to the music player.
void installPlayerCommands(MainWindow *main);
