// SPDX-License-Identifier: GPL-3.0-or-later
// The "cantorel-tags" module: the format classes and TagLib for programs
// that link only the core and load it the first time they open a music file.
#include "musicformats.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT const TagFormats::Operations *cantorel_tag_formats()
{
    return MusicFormats::operations();
}
