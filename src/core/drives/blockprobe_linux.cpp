// SPDX-License-Identifier: GPL-3.0-or-later
#include "blockprobe.h"

#include "labelbytes.h"

#include <QFile>

#include <QDebug>

#include <blkid/blkid.h>

#include <cstdlib>

#include <dlfcn.h>
#include <sys/stat.h>

namespace {

// libblkid, opened the first time a label is read: most commands of the
// command line read none, and need not load it.
struct Blkid
{
    decltype(&blkid_new_probe_from_filename) newProbeFromFilename = nullptr;
    decltype(&blkid_probe_enable_superblocks) enableSuperblocks = nullptr;
    decltype(&blkid_probe_set_superblocks_flags) setSuperblocksFlags = nullptr;
    decltype(&blkid_do_safeprobe) doSafeprobe = nullptr;
    decltype(&blkid_probe_lookup_value) lookupValue = nullptr;
    decltype(&blkid_free_probe) freeProbe = nullptr;
    decltype(&blkid_get_cache) getCache = nullptr;
    decltype(&blkid_get_tag_value) getTagValue = nullptr;
    decltype(&blkid_put_cache) putCache = nullptr;
};

template<class F> bool resolve(void *library, const char *name, F &function)
{
    function = reinterpret_cast<F>(dlsym(library, name));
    return function != nullptr;
}

// Null (with one warning) when libblkid cannot be loaded.
const Blkid *blkid()
{
    static const Blkid *const loaded = []() -> const Blkid * {
        // Kept loaded for the rest of the process.
        void *library = dlopen("libblkid.so.1", RTLD_NOW | RTLD_LOCAL);
        static Blkid b;
        const bool ok = library
            && resolve(library, "blkid_new_probe_from_filename", b.newProbeFromFilename)
            && resolve(library, "blkid_probe_enable_superblocks", b.enableSuperblocks)
            && resolve(library, "blkid_probe_set_superblocks_flags", b.setSuperblocksFlags)
            && resolve(library, "blkid_do_safeprobe", b.doSafeprobe)
            && resolve(library, "blkid_probe_lookup_value", b.lookupValue)
            && resolve(library, "blkid_free_probe", b.freeProbe)
            && resolve(library, "blkid_get_cache", b.getCache)
            && resolve(library, "blkid_get_tag_value", b.getTagValue)
            && resolve(library, "blkid_put_cache", b.putCache);
        if (!ok) {
            qWarning().noquote() << "label: libblkid cannot be loaded:" << dlerror();
            return nullptr;
        }
        return &b;
    }();
    return loaded;
}

QByteArray lookup(const Blkid &b, blkid_probe pr, const char *name)
{
    const char *value = nullptr;
    size_t size = 0;
    if (b.lookupValue(pr, name, &value, &size) != 0 || !value)
        return {};
    // libblkid counts the closing zero byte in the size.
    QByteArray bytes(value, qsizetype(size));
    while (bytes.endsWith('\0'))
        bytes.chop(1);
    return bytes;
}

} // namespace

BlockProbe::Result BlockProbe::probe(const QString &device)
{
    Result r;
    const QByteArray name = QFile::encodeName(device);
    // Only block devices and image files hold file systems; opening anything
    // else (a terminal, a pipe) could block or take its input.
    struct stat st = {};
    if (::stat(name.constData(), &st) != 0 || !(S_ISBLK(st.st_mode) || S_ISREG(st.st_mode)))
        return r;
    r.isVolume = true;
    const Blkid *b = blkid();
    if (!b)
        return r;
    blkid_probe pr = b->newProbeFromFilename(name.constData());
    if (!pr)
        return r;
    r.readable = true;
    b->enableSuperblocks(pr, 1);
    b->setSuperblocksFlags(pr, BLKID_SUBLKS_LABEL | BLKID_SUBLKS_TYPE);
    if (b->doSafeprobe(pr) == 0) {
        r.found = true;
        r.type = QString::fromLatin1(lookup(*b, pr, "TYPE"));
        // For FAT the LABEL value holds the stored bytes (trailing spaces
        // removed); file systems with Unicode labels give UTF-8.
        r.labelBytes = lookup(*b, pr, "LABEL");
        r.label = LabelBytes::decodeLabel(r.labelBytes);
    }
    b->freeProbe(pr);
    return r;
}

bool BlockProbe::cachedTypeFits(const QString &cachedType, const QString &mountType)
{
    // The kernel's and libblkid's names of one file system.
    const auto family = [](const QString &type) -> QString {
        if (type == QLatin1String("msdos") || type == QLatin1String("fat"))
            return QStringLiteral("vfat");
        if (type == QLatin1String("ntfs3"))
            return QStringLiteral("ntfs");
        return type;
    };
    if (mountType.isEmpty())
        return true;
    if (cachedType.isEmpty())
        return false;
    if (mountType == QLatin1String("fuseblk") || mountType.startsWith(QLatin1String("fuse.")))
        return !cachedType.startsWith(QLatin1String("ext"));
    return family(cachedType) == family(mountType);
}

QString BlockProbe::cachedLabel(const QString &device, const QString &mountType)
{
    const Blkid *b = blkid();
    blkid_cache cache = nullptr;
    if (!b || b->getCache(&cache, nullptr) != 0 || !cache)
        return {};
    const QByteArray name = QFile::encodeName(device);
    const auto tag = [&](const char *key) {
        QByteArray bytes;
        if (char *value = b->getTagValue(cache, key, name.constData())) {
            bytes = value;
            std::free(value);
        }
        return bytes;
    };
    QString label;
    const QByteArray labelBytes = tag("LABEL");
    if (!labelBytes.isEmpty() && cachedTypeFits(QString::fromLatin1(tag("TYPE")), mountType))
        label = LabelBytes::decodeLabel(labelBytes);
    b->putCache(cache);
    return label;
}
