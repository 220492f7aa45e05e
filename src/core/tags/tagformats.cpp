// SPDX-License-Identifier: GPL-3.0-or-later
#include "tagformats.h"

#include "programmodule.h"

#include <QDebug>

#include <atomic>

namespace {

std::atomic<const TagFormats::Operations *> installedOperations { nullptr };
std::atomic<bool> moduleMissing { false };

const TagFormats::Operations *loadModule()
{
    QString errors;
    const auto entry = reinterpret_cast<CantorelTagFormats>(ProgramModule::resolve(
        QStringLiteral("cantorel-tags"), "cantorel_tag_formats", &errors));
    if (entry)
        return entry();
    qWarning().noquote() << "音乐标签模块无法加载：" << errors;
    moduleMissing.store(true);
    return nullptr;
}

} // namespace

void TagFormats::install(const Operations *operations)
{
    installedOperations.store(operations);
}

const TagFormats::Operations *TagFormats::operations()
{
    if (const Operations *linked = installedOperations.load())
        return linked;
    static const Operations *const loaded = loadModule();
    return loaded;
}

bool TagFormats::unavailable()
{
    return moduleMissing.load();
}

std::unique_ptr<MusicFile> MusicFile::open(const QString &path, const QString &extension)
{
    const TagFormats::Operations *formats = TagFormats::operations();
    return formats ? formats->open(path, extension) : nullptr;
}
