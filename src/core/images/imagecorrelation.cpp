// SPDX-License-Identifier: GPL-3.0-or-later
#include "imagecorrelation.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double kLobes = 3.0;
constexpr double kPi = 3.14159265358979323846;

double sinc(double x)
{
    if (x == 0.0)
        return 1.0;
    x *= kPi;
    return std::sin(x) / x;
}

double lanczos(double x)
{
    if (x <= -kLobes || x >= kLobes)
        return 0.0;
    return sinc(x) * sinc(x / kLobes);
}

// The source pixels that make up each target pixel along one axis, with
// their normalised weights.
struct Taps
{
    std::vector<int> first;
    std::vector<int> count;
    std::vector<float> weights; // `stride` entries per target pixel
    int stride = 0;
};

Taps computeTaps(int sourceSize, int targetSize)
{
    Taps taps;
    const double scale = double(sourceSize) / double(targetSize);
    // Shrinking widens the filter so every source pixel contributes.
    const double filterScale = std::max(scale, 1.0);
    const double support = kLobes * filterScale;
    taps.stride = int(std::ceil(support)) * 2 + 3;
    taps.first.resize(size_t(targetSize));
    taps.count.resize(size_t(targetSize));
    taps.weights.assign(size_t(targetSize) * size_t(taps.stride), 0.0f);
    for (int t = 0; t < targetSize; ++t) {
        const double centre = (t + 0.5) * scale;
        const int lo = std::max(0, int(std::floor(centre - support)));
        const int hi = std::min(sourceSize, int(std::ceil(centre + support)));
        std::vector<double> w;
        double total = 0.0;
        for (int s = lo; s < hi && int(w.size()) < taps.stride; ++s) {
            const double v = lanczos((s + 0.5 - centre) / filterScale);
            w.push_back(v);
            total += v;
        }
        int first = lo;
        if (w.empty() || total == 0.0) {
            // Not reached for sizes above 0; the nearest pixel as a safe default.
            w.assign(1, 1.0);
            total = 1.0;
            first = std::clamp(int(centre), 0, sourceSize - 1);
        }
        taps.first[size_t(t)] = first;
        taps.count[size_t(t)] = int(w.size());
        for (size_t i = 0; i < w.size(); ++i)
            taps.weights[size_t(t) * size_t(taps.stride) + i] = float(w[i] / total);
    }
    return taps;
}

} // namespace

QSize ImageCorrelation::scaleOnRect(int sourceWidth, int sourceHeight, int boxWidth, int boxHeight,
                                    int mode)
{
    if (sourceWidth <= 0 || sourceHeight <= 0 || boxWidth <= 0 || boxHeight <= 0)
        return QSize();
    const double r = double(sourceWidth) / double(sourceHeight);
    const double q = double(boxWidth) / double(boxHeight);
    // Truncation towards zero, as the sizes are whole pixels of a box edge.
    if (mode == 1) {
        if (q > r)
            return QSize(boxWidth, int(double(boxWidth) / r));
        return QSize(int(double(boxHeight) * r), boxHeight);
    }
    if (q > r)
        return QSize(int(double(boxHeight) * r), boxHeight);
    return QSize(boxWidth, int(double(boxWidth) / r));
}

QImage ImageCorrelation::image_to_QImage(const QImage &image, int widthLimit, int heightLimit)
{
    if (image.isNull())
        return QImage();
    QSize target = image.size();
    if (widthLimit > 0 && heightLimit > 0) {
        target = scaleOnRect(image.width(), image.height(), widthLimit, heightLimit, 0);
        // A strip of 10000 x 1 into 24 x 24 would truncate to no pixel at all.
        target = target.expandedTo(QSize(1, 1));
    }
    return resampleLanczos(image, target);
}

QImage ImageCorrelation::resampleLanczos(const QImage &image, const QSize &size)
{
    if (image.isNull() || size.isEmpty())
        return QImage();
    QImage source = image.convertToFormat(QImage::Format_RGBA8888);
    if (source.isNull())
        return QImage();
    if (size == source.size()) {
        // A detached copy that owns its pixels, whatever `image` shared.
        QImage copy = source.copy();
        copy.setDevicePixelRatio(1.0);
        return copy;
    }

    const int sw = source.width();
    const int sh = source.height();
    const int tw = size.width();
    const int th = size.height();
    const Taps horizontal = computeTaps(sw, tw);
    const Taps vertical = computeTaps(sh, th);

    // Two passes, row by row: source rows are taken to the target width
    // (premultiplied floats) as the target rows need them, and each target
    // row is made from the few of those its filter covers. Only a strip of
    // that many widened rows is kept, in a ring, so the memory beyond the
    // two images stays small whatever their size; the arithmetic is the
    // same as widening every source row first.
    QImage result(tw, th, QImage::Format_RGBA8888);
    if (result.isNull())
        return QImage();
    const size_t ringRows = size_t(std::max(vertical.stride, 1));
    const size_t rowFloats = size_t(tw) * 4;
    std::vector<float> strip(ringRows * rowFloats);
    std::vector<int> held(ringRows, -1);
    std::vector<float> line(size_t(sw) * 4);
    const auto widened = [&](int y) -> const float * {
        float *out = strip.data() + (size_t(y) % ringRows) * rowFloats;
        if (held[size_t(y) % ringRows] == y)
            return out;
        held[size_t(y) % ringRows] = y;
        const uchar *px = source.constScanLine(y);
        for (int x = 0; x < sw; ++x) {
            const float a = px[x * 4 + 3] / 255.0f;
            line[size_t(x) * 4 + 0] = px[x * 4 + 0] * a;
            line[size_t(x) * 4 + 1] = px[x * 4 + 1] * a;
            line[size_t(x) * 4 + 2] = px[x * 4 + 2] * a;
            line[size_t(x) * 4 + 3] = px[x * 4 + 3];
        }
        for (int t = 0; t < tw; ++t) {
            const float *w = horizontal.weights.data() + size_t(t) * size_t(horizontal.stride);
            const int first = horizontal.first[size_t(t)];
            float acc[4] = { 0, 0, 0, 0 };
            for (int i = 0; i < horizontal.count[size_t(t)]; ++i) {
                const float *s = line.data() + size_t(first + i) * 4;
                acc[0] += s[0] * w[i];
                acc[1] += s[1] * w[i];
                acc[2] += s[2] * w[i];
                acc[3] += s[3] * w[i];
            }
            std::copy(acc, acc + 4, out + size_t(t) * 4);
        }
        return out;
    };

    const auto toByte = [](float v) { return uchar(std::clamp(std::lround(v), 0L, 255L)); };
    std::vector<const float *> taps(ringRows);
    for (int t = 0; t < th; ++t) {
        const float *w = vertical.weights.data() + size_t(t) * size_t(vertical.stride);
        const int first = vertical.first[size_t(t)];
        const int count = vertical.count[size_t(t)];
        // The rows of one target row are at most `ringRows` consecutive ones,
        // so none of them pushes another out of the ring.
        for (int i = 0; i < count; ++i)
            taps[size_t(i)] = widened(first + i);
        uchar *out = result.scanLine(t);
        for (int x = 0; x < tw; ++x) {
            float acc[4] = { 0, 0, 0, 0 };
            for (int i = 0; i < count; ++i) {
                const float *s = taps[size_t(i)] + size_t(x) * 4;
                acc[0] += s[0] * w[i];
                acc[1] += s[1] * w[i];
                acc[2] += s[2] * w[i];
                acc[3] += s[3] * w[i];
            }
            const float alpha = std::clamp(acc[3], 0.0f, 255.0f);
            const float unpremultiply = alpha > 0.0f ? 255.0f / alpha : 0.0f;
            out[x * 4 + 0] = toByte(acc[0] * unpremultiply);
            out[x * 4 + 1] = toByte(acc[1] * unpremultiply);
            out[x * 4 + 2] = toByte(acc[2] * unpremultiply);
            out[x * 4 + 3] = toByte(alpha);
        }
    }
    result.setDevicePixelRatio(1.0);
    return result;
}
