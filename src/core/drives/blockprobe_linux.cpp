// SPDX-License-Identifier: GPL-3.0-or-later
#include "blockprobe.h"

#include "labelbytes.h"

#include <QFile>

#include <blkid/blkid.h>

#include <cstdlib>

#include <sys/stat.h>

namespace {

QByteArray lookup(blkid_probe pr, const char *name)
{
    const char *value = nullptr;
    size_t size = 0;
    if (blkid_probe_lookup_value(pr, name, &value, &size) != 0 || !value)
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
    blkid_probe pr = blkid_new_probe_from_filename(name.constData());
    if (!pr)
        return r;
    r.readable = true;
    blkid_probe_enable_superblocks(pr, 1);
    blkid_probe_set_superblocks_flags(pr, BLKID_SUBLKS_LABEL | BLKID_SUBLKS_TYPE);
    if (blkid_do_safeprobe(pr) == 0) {
        r.found = true;
        r.type = QString::fromLatin1(lookup(pr, "TYPE"));
        // For FAT the LABEL value holds the stored bytes (trailing spaces
        // removed); file systems with Unicode labels give UTF-8.
        r.labelBytes = lookup(pr, "LABEL");
        r.label = LabelBytes::decodeLabel(r.labelBytes);
    }
    blkid_free_probe(pr);
    return r;
}

QString BlockProbe::cachedLabel(const QString &device)
{
    blkid_cache cache = nullptr;
    if (blkid_get_cache(&cache, nullptr) != 0 || !cache)
        return {};
    const QByteArray name = QFile::encodeName(device);
    char *value = blkid_get_tag_value(cache, "LABEL", name.constData());
    QString label;
    if (value) {
        label = LabelBytes::decodeLabel(QByteArray(value));
        std::free(value);
    }
    blkid_put_cache(cache);
    return label;
}
