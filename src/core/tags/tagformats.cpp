// SPDX-License-Identifier: GPL-3.0-or-later
#include "tagformats.h"

#include "programmodule.h"

#include <QCoreApplication>
#include <QDebug>

#include <atomic>

namespace {

std::atomic<const TagFormats::Operations *> installedOperations { nullptr };
std::atomic<bool> moduleMissing { false };

const TagFormats::Operations *loadModule()
{
    QString errors;
    const auto entry = reinterpret_cast<CantorelTagFormats>(
        ProgramModule::resolve(QStringLiteral("cantorel-tags"), "cantorel_tag_formats", &errors));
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

// MusicFile's own defaults live here, beside its factory, so that its
// virtual table is the core's: every program sees one MusicFile type,
// whichever library made the object.
bool MusicFile::pictures(MusicPictureList &out) const
{
    out.clear();
    return true;
}

bool MusicFile::setPictures(const MusicPictureList &)
{
    return true;
}

bool MusicFile::saveLyrics(const LyricsEdit &)
{
    m_error = QCoreApplication::translate("MusicFile", "这种格式没有歌词");
    return false;
}

bool MusicFile::removeLyrics()
{
    m_error = QCoreApplication::translate("MusicFile", "这种格式没有歌词");
    return false;
}

// An object exists only through the operations, so they are there.
double MusicFile::length() const
{
    const TagFormats::Operations *formats = TagFormats::operations();
    return formats ? formats->length(*this) : 0.0;
}

long long MusicFile::bitrate() const
{
    const TagFormats::Operations *formats = TagFormats::operations();
    return formats ? formats->bitrate(*this) : 0;
}
