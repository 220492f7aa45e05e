// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Registers the lyrics bar, the marquee label and the click-to-position
// slider with the form loader under their class names.
void registerLyricsWidgets();
