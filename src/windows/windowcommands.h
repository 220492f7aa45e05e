// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class MainWindow;

// Installs the main window's commands that open windows defined elsewhere
// (template manager, settings). Called once at the end of the main window's
// construction.
void installWindowCommands(MainWindow *main);
