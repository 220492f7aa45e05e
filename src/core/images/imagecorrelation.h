// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QSize>

// Scaled sizes and pictures made ready for display.
//
// Pictures are shrunk with a Lanczos filter (three lobes) of our own, worked
// on premultiplied colours so transparent pixels do not bleed their colour
// into the visible ones; Qt's smooth scaling is only bilinear and leaves
// small icons of large covers blurred or aliased.
class ImageCorrelation
{
public:
    // Mode 0: the largest size with the source's proportions inside the box;
    // mode 1: the smallest one that covers the box. May enlarge. Sizes must
    // be above 0; otherwise the result is an empty size.
    static QSize scaleOnRect(int sourceWidth, int sourceHeight, int boxWidth, int boxHeight,
                             int mode = 0);

    // `image` in Format_RGBA8888 (four bytes red, green, blue, alpha per
    // pixel, rows without padding, device pixel ratio 1) owning its pixels.
    // With both limits above 0 it is resampled to fit them (scaleOnRect, mode
    // 0, at least one pixel each way); otherwise it keeps its size. A null
    // image gives a null image.
    static QImage image_to_QImage(const QImage &image, int widthLimit = 0, int heightLimit = 0);

    // `image` resampled to `size` with the Lanczos filter, in Format_RGBA8888.
    static QImage resampleLanczos(const QImage &image, const QSize &size);
};
