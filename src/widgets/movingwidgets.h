// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Makes the form loader build the promoted WrenTreeWidget and
// WrenTableWidget of the forms. Called once at start-up, before any form is
// loaded; calling it again is harmless.
void registerMovingWidgets();
