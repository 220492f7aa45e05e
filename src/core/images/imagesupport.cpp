// SPDX-License-Identifier: GPL-3.0-or-later
#include "imagesupport.h"

#include "programmodule.h"

#include <QDebug>

#include <atomic>

namespace {

std::atomic<const ImageSupport::Operations *> installedOperations { nullptr };

const ImageSupport::Operations *loadModule()
{
    QString errors;
    const auto entry = reinterpret_cast<CantorelImageOperations>(ProgramModule::resolve(
        QStringLiteral("cantorel-images"), "cantorel_image_operations", &errors));
    if (entry)
        return entry();
    qWarning().noquote() << "图片功能模块无法加载：" << errors;
    return nullptr;
}

} // namespace

void ImageSupport::install(const Operations *operations)
{
    installedOperations.store(operations);
}

const ImageSupport::Operations *ImageSupport::operations()
{
    if (const Operations *linked = installedOperations.load())
        return linked;
    static const Operations *const loaded = loadModule();
    return loaded;
}
