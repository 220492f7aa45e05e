// SPDX-License-Identifier: GPL-3.0-or-later
#include "textcodec.h"

#include <QtGlobal>

#include <uchardet/uchardet.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <memory>

namespace {

struct ConverterCloser
{
    void operator()(UConverter *c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

bool isBareUtf16(const QString &encoding)
{
    const QString e = encoding.trimmed().toUpper();
    return e == QLatin1String("UTF-16") || e == QLatin1String("UTF16");
}

bool isGb2312(const QString &encoding)
{
    const QString e = encoding.trimmed().toUpper();
    return e == QLatin1String("GB2312") || e == QLatin1String("EUC-CN")
        || e == QLatin1String("CSGB2312");
}

Converter openConverter(const QString &encoding)
{
    const QByteArray name = encoding.trimmed().toLatin1();
    if (name.isEmpty())
        return nullptr;
    UErrorCode err = U_ZERO_ERROR;
    UConverter *c = ucnv_open(name.constData(), &err);
    if (U_FAILURE(err)) {
        if (c)
            ucnv_close(c);
        return nullptr;
    }
    return Converter(c);
}

// Decodes through `cnv`; `skip` drops invalid sequences instead of stopping.
QString runDecoder(UConverter *cnv, const char *data, qsizetype size, bool skip, bool *ok)
{
    UErrorCode err = U_ZERO_ERROR;
    ucnv_setToUCallBack(cnv, skip ? UCNV_TO_U_CALLBACK_SKIP : UCNV_TO_U_CALLBACK_STOP, nullptr,
                        nullptr, nullptr, &err);
    QString out;
    // One code unit per byte covers every common encoding; grown when not.
    out.resize(size + 16);
    const char *src = data;
    const char *srcEnd = data + size;
    qsizetype written = 0;
    while (true) {
        UChar *target = reinterpret_cast<UChar *>(out.data()) + written;
        UChar *const targetStart = target;
        UChar *const targetEnd = reinterpret_cast<UChar *>(out.data()) + out.size();
        err = U_ZERO_ERROR;
        ucnv_toUnicode(cnv, &target, targetEnd, &src, srcEnd, nullptr, true, &err);
        written += target - targetStart;
        if (err == U_BUFFER_OVERFLOW_ERROR) {
            out.resize(out.size() + (srcEnd - src) + 1024);
            continue;
        }
        break;
    }
    if (U_FAILURE(err)) {
        *ok = false;
        return QString();
    }
    out.truncate(written);
    *ok = true;
    return out;
}

// GB 2312 written as EUC-CN and nothing more: ASCII as it is, every other
// character through ICU's plain 94 x 94 set of GB 2312-80 with the high bit
// of both bytes set. ICU's "GB2312" converter (IBM code page 1383) also takes
// private-use characters, C1 controls and 28 extras such as 〇 and ⅱ, and
// writes them as bytes (FE F6 for 〇) that no GB2312 or GBK reader gives back,
// so it only serves for reading.
QByteArray encodeGb2312(const QString &text, bool *ok)
{
    *ok = false;
    const Converter set = openConverter(QStringLiteral("ibm-5478"));
    if (!set)
        return QByteArray();
    UErrorCode err = U_ZERO_ERROR;
    ucnv_setFromUCallBack(set.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
    QByteArray out;
    out.reserve(text.size() * 2);
    for (const QChar ch : text) {
        const UChar unit = ch.unicode();
        if (unit < 0x80) {
            out.append(char(unit));
            continue;
        }
        // A3 A7 is the full-width apostrophe in the GB2312 tables of GBK,
        // glibc and CPython; ICU's set puts the acute accent there instead.
        if (unit == 0xFF07) {
            out.append("\xA3\xA7", 2);
            continue;
        }
        if (unit == 0x00B4 || ch.isSurrogate())
            return QByteArray();
        char pair[4];
        err = U_ZERO_ERROR;
        ucnv_resetFromUnicode(set.get());
        const int32_t length = ucnv_fromUChars(set.get(), pair, sizeof pair, &unit, 1, &err);
        if (U_FAILURE(err) || length != 2)
            return QByteArray();
        out.append(char(pair[0] | 0x80));
        out.append(char(pair[1] | 0x80));
    }
    *ok = true;
    return out;
}

bool isGbk(const QString &encoding)
{
    const QString e = encoding.trimmed().toUpper();
    return e == QLatin1String("GBK") || e == QLatin1String("CP936");
}

bool isUtf8(const QString &encoding)
{
    const QString e = encoding.trimmed().toUpper();
    return e == QLatin1String("UTF-8") || e == QLatin1String("UTF8");
}

// The GBK bytes of every character of the Basic Multilingual Plane as ICU's
// converter writes them, one at a time: high byte first, 0 where GBK has no
// character. GBK is stateless, so writing a text character by character
// from this table gives exactly the converter's bytes.
const quint16 *gbkTable()
{
    static const std::unique_ptr<quint16[]> table = [] {
        std::unique_ptr<quint16[]> t(new quint16[0x10000]());
        const Converter cnv = openConverter(QStringLiteral("GBK"));
        if (!cnv)
            return t;
        UErrorCode err = U_ZERO_ERROR;
        ucnv_setFromUCallBack(cnv.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                              &err);
        for (uint c = 0x80; c < 0x10000; ++c) {
            if (c >= 0xD800 && c < 0xE000)
                continue;
            const UChar unit = UChar(c);
            char bytes[4];
            err = U_ZERO_ERROR;
            ucnv_resetFromUnicode(cnv.get());
            const int32_t length = ucnv_fromUChars(cnv.get(), bytes, sizeof bytes, &unit, 1, &err);
            if (U_FAILURE(err))
                continue;
            if (length == 1)
                t[c] = quint16(uchar(bytes[0]));
            else if (length == 2)
                t[c] = quint16((uchar(bytes[0]) << 8) | uchar(bytes[1]));
        }
        return t;
    }();
    return table.get();
}

// Encodes [from, to) of a text that starts at `begin` (a line feed's
// carriage return is looked for before it) into `out`, which is resized to
// the bytes written. False at a character the encoding cannot hold.
bool encodeUtf8CrLf(const QChar *begin, const QChar *from, const QChar *to, QByteArray &out)
{
    // At most three bytes per code unit (a surrogate pair: four for two),
    // and four for a carriage return and line feed.
    out.resize((to - from) * 4 + 4);
    uchar *o = reinterpret_cast<uchar *>(out.data());
    const uchar *const start = o;
    for (const QChar *p = from; p < to; ++p) {
        const char16_t u = p->unicode();
        if (u < 0x80) {
            if (u == '\n' && (p == begin || p[-1] != QLatin1Char('\r')))
                *o++ = '\r';
            *o++ = uchar(u);
        } else if (u < 0x800) {
            *o++ = uchar(0xC0 | (u >> 6));
            *o++ = uchar(0x80 | (u & 0x3F));
        } else if (QChar::isHighSurrogate(u)) {
            if (p + 1 >= to || !p[1].isLowSurrogate())
                return false;
            const char32_t c = QChar::surrogateToUcs4(u, p[1].unicode());
            ++p;
            *o++ = uchar(0xF0 | (c >> 18));
            *o++ = uchar(0x80 | ((c >> 12) & 0x3F));
            *o++ = uchar(0x80 | ((c >> 6) & 0x3F));
            *o++ = uchar(0x80 | (c & 0x3F));
        } else if (QChar::isLowSurrogate(u)) {
            return false;
        } else {
            *o++ = uchar(0xE0 | (u >> 12));
            *o++ = uchar(0x80 | ((u >> 6) & 0x3F));
            *o++ = uchar(0x80 | (u & 0x3F));
        }
    }
    out.truncate(o - start);
    return true;
}

bool encodeGbkCrLf(const QChar *begin, const QChar *from, const QChar *to, QByteArray &out)
{
    const quint16 *const table = gbkTable();
    out.resize((to - from) * 2 + 2);
    uchar *o = reinterpret_cast<uchar *>(out.data());
    const uchar *const start = o;
    for (const QChar *p = from; p < to; ++p) {
        const char16_t u = p->unicode();
        if (u < 0x80) {
            if (u == '\n' && (p == begin || p[-1] != QLatin1Char('\r')))
                *o++ = '\r';
            *o++ = uchar(u);
            continue;
        }
        const quint16 code = table[u];
        if (code == 0)
            return false; // no GBK character, lone or paired surrogates included
        if (code > 0xFF)
            *o++ = uchar(code >> 8);
        *o++ = uchar(code & 0xFF);
    }
    out.truncate(o - start);
    return true;
}

QString withCrLf(const QString &text)
{
    const qsizetype feeds = text.count(QLatin1Char('\n'));
    QString out(text.size() + feeds, Qt::Uninitialized);
    QChar *to = out.data();
    const QChar *from = text.constData();
    const QChar *const end = from + text.size();
    for (const QChar *p = from; p < end; ++p) {
        if (*p == QLatin1Char('\n') && (p == from || p[-1] != QLatin1Char('\r')))
            *to++ = QLatin1Char('\r');
        *to++ = *p;
    }
    out.truncate(to - out.constData());
    return out;
}

bool isValidUtf8(const QByteArray &bytes)
{
    const Converter cnv = openConverter(QStringLiteral("UTF-8"));
    bool ok = false;
    if (cnv)
        runDecoder(cnv.get(), bytes.constData(), bytes.size(), false, &ok);
    return ok;
}

// Whether the bytes hold at least one byte above 0x7F and every such byte is
// part of a pair A1-F7 followed by A1-FE (the rows of GB2312 in EUC-CN).
bool fitsGb2312Area(const QByteArray &bytes)
{
    bool pairs = false;
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size; ++i) {
        const auto lead = uchar(bytes.at(i));
        if (lead < 0x80)
            continue;
        if (lead < 0xA1 || lead > 0xF7 || i + 1 >= size)
            return false;
        const auto trail = uchar(bytes.at(++i));
        if (trail < 0xA1 || trail > 0xFE)
            return false;
        pairs = true;
    }
    return pairs;
}

// Whether every byte above 0x7F is part of a BIG5 pair (a lead A1-F9, a
// trail 40-7E or A1-FE) and at least one pair ends in A1-FE. Accented
// Western letters before plain ones make pairs of the first kind only.
bool fitsBig5Area(const QByteArray &bytes)
{
    bool highTrail = false;
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size; ++i) {
        const auto lead = uchar(bytes.at(i));
        if (lead < 0x80)
            continue;
        if (lead < 0xA1 || lead > 0xF9 || i + 1 >= size)
            return false;
        const auto trail = uchar(bytes.at(++i));
        if (trail >= 0xA1 && trail <= 0xFE)
            highTrail = true;
        else if (trail < 0x40 || trail > 0x7E)
            return false;
    }
    return highTrail;
}

// The detector's names for the Unicode forms and the multi-byte East Asian
// encodings; every other non-empty name is a single-byte code page.
bool namesMultiByteEncoding(const QString &name)
{
    const QString n = name.toUpper();
    if (n.isEmpty() || n == QLatin1String("UTF-8") || n == QLatin1String("ASCII"))
        return false;
    static const char *const multiByte[] = { "UTF-",      "GB",  "BIG5", "EUC-",  "SHIFT_JIS",
                                             "ISO-2022-", "HZ-", "UHC",  "CP949", "CP932" };
    for (const char *prefix : multiByte) {
        if (n.startsWith(QLatin1String(prefix)))
            return true;
    }
    return false;
}

} // namespace

QString TextCodec::detect(const QByteArray &bytes)
{
    uchardet_t detector = uchardet_new();
    if (!detector)
        return QString();
    // Fed in pieces: the detector's own buffers stay small for big files.
    constexpr qsizetype piece = 1 << 20;
    for (qsizetype at = 0; at < bytes.size(); at += piece) {
        if (uchardet_handle_data(detector, bytes.constData() + at,
                                 size_t(qMin(piece, bytes.size() - at)))
            != 0)
            break;
    }
    uchardet_data_end(detector);
    const QString name = QString::fromLatin1(uchardet_get_charset(detector));
    uchardet_delete(detector);
    // The detector needs more text than a short playlist holds: for one or
    // two Chinese names in GBK it mostly answers nothing, "UTF-8" or a
    // single-byte code page (Greek, Arabic, Western), and reading with that
    // answer loses or garbles every name. Bytes that are not UTF-8 and whose
    // every byte above 0x7F sits in a pair of the GB2312 area are read as
    // GB18030 unless the detector named a multi-byte encoding itself.
    // Western or Greek text almost never passes that test: an accented letter
    // before a plain letter or a space, or any word of odd length, breaks it.
    if (!namesMultiByteEncoding(name) && fitsGb2312Area(bytes) && !isValidUtf8(bytes))
        return QStringLiteral("GB18030");
    // The same holds for a short traditional Chinese text in BIG5, whose
    // pairs often end below A1, outside every GB2312 row.
    if (!namesMultiByteEncoding(name) && fitsBig5Area(bytes) && !isValidUtf8(bytes)) {
        bool ok = false;
        decode(bytes, QStringLiteral("BIG5"), &ok);
        if (ok)
            return QStringLiteral("BIG5");
    }
    return name;
}

QString TextCodec::decode(const QByteArray &bytes, const QString &encoding, bool *ok)
{
    bool dummy = false;
    if (!ok)
        ok = &dummy;
    QString name = encoding;
    qsizetype skip = 0;
    if (isBareUtf16(encoding)) {
        const bool be = bytes.startsWith("\xFE\xFF");
        name = be ? QStringLiteral("UTF-16BE") : QStringLiteral("UTF-16LE");
        if (be || bytes.startsWith("\xFF\xFE"))
            skip = 2;
    }
    const Converter cnv = openConverter(name);
    if (!cnv) {
        *ok = false;
        return QString();
    }
    return runDecoder(cnv.get(), bytes.constData() + skip, bytes.size() - skip, false, ok);
}

QByteArray TextCodec::encode(const QString &text, const QString &encoding, bool *ok)
{
    bool dummy = false;
    if (!ok)
        ok = &dummy;
    if (isGb2312(encoding))
        return encodeGb2312(text, ok);
    const bool utf16 = isBareUtf16(encoding);
    const Converter cnv = openConverter(utf16 ? QStringLiteral("UTF-16LE") : encoding);
    if (!cnv) {
        *ok = false;
        return QByteArray();
    }
    UErrorCode err = U_ZERO_ERROR;
    ucnv_setFromUCallBack(cnv.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
    QByteArray out;
    qsizetype written = 0;
    if (utf16) {
        out.append("\xFF\xFE", 2);
        written = 2;
    }
    out.resize(written + text.size() * 2 + 16);
    const UChar *src = reinterpret_cast<const UChar *>(text.constData());
    const UChar *const srcEnd = src + text.size();
    while (true) {
        char *target = out.data() + written;
        char *const targetStart = target;
        char *const targetEnd = out.data() + out.size();
        err = U_ZERO_ERROR;
        ucnv_fromUnicode(cnv.get(), &target, targetEnd, &src, srcEnd, nullptr, true, &err);
        written += target - targetStart;
        if (err == U_BUFFER_OVERFLOW_ERROR) {
            out.resize(out.size() + (srcEnd - src) * 4 + 1024);
            continue;
        }
        break;
    }
    if (U_FAILURE(err)) {
        *ok = false;
        return QByteArray();
    }
    out.truncate(written);
    *ok = true;
    return out;
}

QByteArray TextCodec::encodeCrLf(const QString &text, const QString &encoding, bool *ok)
{
    QByteArray all;
    const bool done = encodeCrLf(text, encoding, [&all](const QByteArray &piece) {
        all += piece;
        return true;
    });
    if (ok)
        *ok = done;
    return done ? all : QByteArray();
}

bool TextCodec::encodeCrLf(const QString &text, const QString &encoding,
                           const std::function<bool(const QByteArray &)> &sink)
{
    const bool utf8 = isUtf8(encoding);
    if (!utf8 && !isGbk(encoding)) {
        bool ok = false;
        const QByteArray bytes = encode(withCrLf(text), encoding, &ok);
        return ok && sink(bytes);
    }
    // Piece by piece through one small buffer: a text of many megabytes
    // needs no second copy of itself in memory.
    constexpr qsizetype piece = 1 << 18;
    const QChar *const begin = text.constData();
    const QChar *const end = begin + text.size();
    QByteArray out;
    for (const QChar *from = begin; from < end || from == begin;) {
        const QChar *to = end - from > piece ? from + piece : end;
        if (to < end && to->isLowSurrogate())
            ++to; // a surrogate pair stays in one piece
        const bool encoded
            = utf8 ? encodeUtf8CrLf(begin, from, to, out) : encodeGbkCrLf(begin, from, to, out);
        if (!encoded || !sink(out))
            return false;
        if (to == end)
            break;
        from = to;
    }
    return true;
}

QString TextCodec::decodeUtf8Lenient(const QByteArray &bytes)
{
    const Converter cnv = openConverter(QStringLiteral("UTF-8"));
    bool ok = false;
    if (cnv) {
        const QString text = runDecoder(cnv.get(), bytes.constData(), bytes.size(), true, &ok);
        if (ok)
            return text;
    }
    // Not reached with a working ICU; replacement characters beat nothing.
    return QString::fromUtf8(bytes);
}

bool TextCodec::isKnownEncoding(const QString &encoding)
{
    return isBareUtf16(encoding) || openConverter(encoding) != nullptr;
}
