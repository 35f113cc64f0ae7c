/*
 * Builds a complete MagnifierView from a picture and a hot spot, keeping no state between calls.
 * Pixels are read in the picture's device pixels; placement then happens in logical pixels,
 * reached by dividing by the picture's devicePixelRatio. The inner rectangles are all derived from
 * the outer one, so they move with it.
 */
#include "controls/MagnifierLayout.h"

#include "color/ColorUtils.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace {

// Perceived lightness, 0..255 (ITU-R BT.601 weights).
int Lightness(QRgb pixel) {
    // The weights add up to 1000, so white gives exactly 255; alpha is ignored.
    return (299 * qRed(pixel) + 587 * qGreen(pixel) + 114 * qBlue(pixel)) / 1000;
}

QImage PixelsAround(const QImage& picture, QPoint centre) {
    QImage pixels(kMagnifierSpan, kMagnifierSpan, QImage::Format_ARGB32);
    const int half = kMagnifierSpan / 2;
    for (int y = 0; y < kMagnifierSpan; ++y) {
        auto* line = reinterpret_cast<QRgb*>(pixels.scanLine(y));
        const int py = centre.y() + y - half;
        for (int x = 0; x < kMagnifierSpan; ++x) {
            const int px = centre.x() + x - half;
            // Checked per pixel, since near an edge part of the span lies off the picture. With a
            // span of 15, x runs from 7 left of the centre to 7 right.
            line[x] = picture.valid(px, py) ? (picture.pixel(px, py) | 0xFF000000u) : 0u;
        }
    }
    return pixels;
}

// The left (or top) edge of a span of `size` beside the hot spot's logical
// pixel at `at`: after it, or before it where that leaves [0, room).
int PlaceBeside(int at, int size, int room) {
    // For size 122 and room 1920, at 100 gives 117; at 1850 the end would be 1989, so the span
    // goes before, at 1712.
    const int after = at + 1 + kMagnifierGap;
    if (after + size <= room)
        return after;
    const int before = at - kMagnifierGap - size;
    if (before >= 0)
        return before;
    // A screen too small for either side: as much inside as it goes.
    return std::max(0, std::min(after, room - size));
}

} // namespace

QSize MagnifierSize() {
    const int side = kMagnifierSpan * kMagnifierZoom + 2 * kMagnifierBorder;
    return QSize(side, side + 2 * kMagnifierLineHeight + 2 * kMagnifierBorder);
}

MagnifierView LayOutMagnifier(const QImage& picture, QPoint device, const QRect& screenRect) {
    MagnifierView view;
    const QPoint local = device - screenRect.topLeft();
    // Returning before `pixels` is set is what makes the view null.
    if (!picture.valid(local.x(), local.y()))
        return view;
    view.device = device;
    view.pixels = PixelsAround(picture, local);
    view.centre = picture.pixel(local) | 0xFF000000u;
    // Pure green has lightness 149 and gets a black frame; pure red has 76 and gets white.
    view.frameColor = Lightness(view.centre) >= 128 ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
    view.hexLine = WebHexText(RgbColor(qRed(view.centre), qGreen(view.centre), qBlue(view.centre)));
    view.placeLine =
        QCoreApplication::translate("TMagnifier", "at %1, %2").arg(device.x()).arg(device.y());
    view.text = view.hexLine + QLatin1Char(' ') + view.placeLine;

    // Where the hot spot lies in the window, in its logical pixels.
    const qreal ratio = picture.devicePixelRatio();
    // At a ratio of 1.5, device pixel 100 falls in logical pixel 66.
    const QPoint at(int(std::floor(local.x() / ratio)), int(std::floor(local.y() / ratio)));
    const QSize room = picture.deviceIndependentSize().toSize();
    const QSize size = MagnifierSize();
    view.rect = QRect(QPoint(PlaceBeside(at.x(), size.width(), room.width()),
                             PlaceBeside(at.y(), size.height(), room.height())),
                      size);
    const int side = kMagnifierSpan * kMagnifierZoom;
    view.zoom =
        QRect(view.rect.topLeft() + QPoint(kMagnifierBorder, kMagnifierBorder), QSize(side, side));
    const int middle = (kMagnifierSpan / 2) * kMagnifierZoom;
    view.framed =
        QRect(view.zoom.topLeft() + QPoint(middle, middle), QSize(kMagnifierZoom, kMagnifierZoom));
    // QRect::bottom() is the last row inside, hence the + 1.
    view.lines = QRect(view.zoom.left(), view.zoom.bottom() + 1 + kMagnifierBorder, side,
                       2 * kMagnifierLineHeight);
    return view;
}
