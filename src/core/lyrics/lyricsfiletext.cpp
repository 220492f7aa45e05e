// SPDX-License-Identifier: GPL-3.0-or-later
#include "lyricsfiletext.h"

#include "textcodec.h"

#include <unicode/ucnv.h>

#include <memory>

std::optional<QString> LyricsFileText::decodeStrict(const QByteArray &bytes, const char *codec)
{
    UErrorCode err = U_ZERO_ERROR;
    std::unique_ptr<UConverter, void (*)(UConverter *)> conv(ucnv_open(codec, &err), ucnv_close);
    if (U_FAILURE(err) || !conv)
        return std::nullopt;
    ucnv_setToUCallBack(conv.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
    if (U_FAILURE(err))
        return std::nullopt;
    // Every byte gives at most two UTF-16 units.
    QString out;
    out.resize(bytes.size() * 2 + 2);
    const int32_t len
        = ucnv_toUChars(conv.get(), reinterpret_cast<UChar *>(out.data()), int32_t(out.size()),
                        bytes.constData(), int32_t(bytes.size()), &err);
    if (U_FAILURE(err))
        return std::nullopt;
    out.resize(len);
    return out;
}

std::optional<QString> LyricsFileText::decode(const QByteArray &bytes, QString *encoding)
{
    const auto found = [&](const char *name, std::optional<QString> text) {
        if (text && encoding)
            *encoding = QString::fromLatin1(name);
        return text;
    };
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return found("UTF-8", decodeStrict(bytes.mid(3), "UTF-8"));
    if (bytes.startsWith("\xFF\xFE"))
        return found("UTF-16LE", decodeStrict(bytes.mid(2), "UTF-16LE"));
    if (bytes.startsWith("\xFE\xFF"))
        return found("UTF-16BE", decodeStrict(bytes.mid(2), "UTF-16BE"));
    if (auto text = decodeStrict(bytes, "UTF-8"))
        return found("UTF-8", text);

    // The same detection as every other text file, which also knows the
    // short GBK texts the detector alone cannot name.
    const QByteArray guess = TextCodec::detect(bytes).toLatin1();
    if (!guess.isEmpty()) {
        if (auto text = decodeStrict(bytes, guess.constData()))
            return found(guess.constData(), text);
    }
    return found("GB18030", decodeStrict(bytes, "GB18030"));
}
