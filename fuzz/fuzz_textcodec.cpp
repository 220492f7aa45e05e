// SPDX-License-Identifier: GPL-3.0-or-later
// Encoding detection and strict decoding: the first byte picks an encoding,
// the rest is the text.
#include "fuzzsupport.h"
#include "textcodec.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static const char *const encodings[]
        = { "UTF-8",   "UTF-16", "UTF-16LE",     "UTF-16BE",  "GBK",    "GB2312",
            "GB18030", "BIG5",   "WINDOWS-1252", "SHIFT_JIS", "EUC-KR", "ISO-8859-1" };
    const QString encoding = QString::fromLatin1(encodings[data[0] % 12]);
    const QByteArray bytes = FuzzSupport::bytes(data + 1, size - 1);

    const QString detected = TextCodec::detect(bytes);
    bool ok = false;
    if (!detected.isEmpty())
        TextCodec::decode(bytes, detected, &ok);
    const QString text = TextCodec::decode(bytes, encoding, &ok);
    if (!ok && !text.isEmpty())
        abort();
    if (ok) {
        bool back = false;
        const QByteArray encoded = TextCodec::encode(text, encoding, &back);
        // Strict UTF-8 gives the same bytes back.
        if (encoding == QLatin1String("UTF-8") && (!back || encoded != bytes))
            abort();
    }
    TextCodec::decodeUtf8Lenient(bytes);
    return 0;
}
