// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class MainWindow;

// Installs the main window's repair and copy commands: the current playlist
// of the tree opens in a repair sub-window, or in the copy window.
void installRepairCopyCommands(MainWindow *main);
