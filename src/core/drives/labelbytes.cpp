// SPDX-License-Identifier: GPL-3.0-or-later
#include "labelbytes.h"

#include <QDebug>
#include <QStringDecoder>

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <memory>

namespace {

struct ConverterCloser
{
    void operator()(UConverter *c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter openConverter(const QString &encoding)
{
    UErrorCode err = U_ZERO_ERROR;
    Converter c(ucnv_open(encoding.toLatin1().constData(), &err));
    if (U_FAILURE(err))
        return nullptr;
    return c;
}

} // namespace

QByteArray LabelBytes::encode(const QString &text, const QString &encoding, bool *ok)
{
    if (ok)
        *ok = false;
    if (text.isEmpty()) {
        if (ok)
            *ok = !encoding.isEmpty();
        return {};
    }
    Converter c = openConverter(encoding);
    if (!c) {
        qWarning().noquote() << "label: unknown encoding" << encoding;
        return {};
    }
    UErrorCode err = U_ZERO_ERROR;
    ucnv_setFromUCallBack(c.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
    const auto *src = reinterpret_cast<const UChar *>(text.utf16());
    const int32_t needed = ucnv_fromUChars(c.get(), nullptr, 0, src, int32_t(text.size()), &err);
    if (err != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(err)) {
        qWarning().noquote() << "label: text cannot be written in" << encoding;
        return {};
    }
    QByteArray out(needed, Qt::Uninitialized);
    err = U_ZERO_ERROR;
    ucnv_fromUChars(c.get(), out.data(), needed, src, int32_t(text.size()), &err);
    if (U_FAILURE(err)) {
        qWarning().noquote() << "label: text cannot be written in" << encoding;
        return {};
    }
    if (ok)
        *ok = true;
    return out;
}

QString LabelBytes::decode(const QByteArray &bytes, const QString &encoding)
{
    if (bytes.isEmpty())
        return {};
    Converter c = openConverter(encoding);
    if (!c)
        return QString::fromUtf8(bytes);
    UErrorCode err = U_ZERO_ERROR;
    // The default callback substitutes U+FFFD for bytes it cannot decode.
    const int32_t needed
        = ucnv_toUChars(c.get(), nullptr, 0, bytes.constData(), int32_t(bytes.size()), &err);
    if (err != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(err))
        return {};
    QString out(needed, Qt::Uninitialized);
    err = U_ZERO_ERROR;
    ucnv_toUChars(c.get(), reinterpret_cast<UChar *>(out.data()), needed, bytes.constData(),
                  int32_t(bytes.size()), &err);
    return U_FAILURE(err) ? QString() : out;
}

QString LabelBytes::decodeLabel(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return decode(bytes, QStringLiteral("GB18030"));
}
