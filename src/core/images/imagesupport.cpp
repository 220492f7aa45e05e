// SPDX-License-Identifier: GPL-3.0-or-later
#include "imagesupport.h"

#include "programmodule.h"

namespace {
ProgramModule::Linked<ImageSupport::Operations>
    images("cantorel-images", "cantorel_image_operations", "图片功能模块无法加载：");
} // namespace

void ImageSupport::install(const Operations *operations)
{
    images.install(operations);
}

const ImageSupport::Operations *ImageSupport::operations()
{
    return images.get();
}
