// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "imagesupport.h"

namespace ImageOperations {
// The operations on Qt's image library (Qt Gui).
const ImageSupport::Operations *table();
}
