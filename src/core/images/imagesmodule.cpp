// SPDX-License-Identifier: GPL-3.0-or-later
// The "cantorel-images" module: Qt's image library for programs that link
// only the core and load it the first time they handle an image.
#include "imageoperations.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT const ImageSupport::Operations *cantorel_image_operations()
{
    return ImageOperations::table();
}
