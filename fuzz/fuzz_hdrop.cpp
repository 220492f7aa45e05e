// SPDX-License-Identifier: GPL-3.0-or-later
// The decoder of CF_HDROP file-list blocks from the clipboard.
#include "clipboardcorrelation.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList paths
        = ClipboardCorrelation::decodeClipboardFilesData(FuzzSupport::bytes(data, size));
    // A decoded list builds a block that decodes to the same list (with the
    // Windows separators the block is written with).
    const QStringList again = ClipboardCorrelation::decodeClipboardFilesData(
        ClipboardCorrelation::getClipboardFilesData(paths));
    QStringList expected = paths;
    expected.replaceInStrings(QStringLiteral("/"), QStringLiteral("\\"));
    if (again != expected)
        abort();
    return 0;
}
