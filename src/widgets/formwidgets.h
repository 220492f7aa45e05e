// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Registers every promoted widget of the forms with the form loader. Called
// once at start-up, before the first window is built.
void registerWidgets();
