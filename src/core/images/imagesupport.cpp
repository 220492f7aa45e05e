// SPDX-License-Identifier: GPL-3.0-or-later
#include "imagesupport.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QLibrary>

#include <atomic>

// The installed library folder relative to the program's; the build gives it.
#ifndef CANTOREL_MODULE_RELDIR
#define CANTOREL_MODULE_RELDIR "../lib/cantorel"
#endif

namespace {

std::atomic<const ImageSupport::Operations *> installedOperations { nullptr };

const ImageSupport::Operations *loadModule()
{
    // Beside the program (the build tree and a portable copy), else in the
    // installed library folder.
    const QString programDir = QCoreApplication::applicationDirPath();
    const QStringList candidates {
        programDir + QStringLiteral("/cantorel-images"),
        QDir::cleanPath(programDir + QStringLiteral("/" CANTOREL_MODULE_RELDIR "/cantorel-images")),
    };
    QString errors;
    for (const QString &file : candidates) {
        QLibrary module(file);
        // The module stays loaded for the rest of the process.
        if (!module.load()) {
            errors += QLatin1Char('\n') + module.errorString();
            continue;
        }
        const auto entry = reinterpret_cast<CantorelImageOperations>(
            module.resolve("cantorel_image_operations"));
        if (entry)
            return entry();
        errors += QLatin1Char('\n') + module.errorString();
    }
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
