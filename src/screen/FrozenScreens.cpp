/*
 * Hands out one picture per screen, all or nothing: one screen that yields nothing empties the
 * whole result. The freeze goes through a replaceable hook or, when that is empty, the platform's
 * own routine, which can build on the two helpers here: grabbing screen by screen, or cutting up a
 * single desktop picture.
 */
#include "screen/FrozenScreens.h"

#include "screen/ScreenGrab.h"

#include <QScreen>

#include <cmath>
#include <utility>

namespace {

DesktopFreezeHook& Hook() {
    static DesktopFreezeHook hook;
    return hook;
}

// Scales that differ by less than this are the same: a picture's edges are
// whole pixels, so its scale is off from the desktop's by up to one pixel
// over the width of a screen.
constexpr qreal kSameScale = 0.01;

int Rounded(qreal value) {
    return int(std::lround(value));
}

} // namespace

std::vector<QImage> FreezeDesktop(const QList<QScreen*>& screens, GrabFailure* failure) {
    // Stays Refused unless the callee changes it, and is copied out even on success, so it means
    // something only when the result is empty.
    GrabFailure why = GrabFailure::Refused;
    std::vector<QImage> pictures =
        Hook() ? Hook()(screens, why) : FreezeDesktopUnhooked(screens, why);
    if (failure)
        *failure = why;
    return pictures;
}

DesktopFreezeHook SetDesktopFreezeHookForTesting(DesktopFreezeHook hook) {
    return std::exchange(Hook(), std::move(hook));
}

std::vector<QImage> GrabScreensOneByOne(const QList<QScreen*>& screens) {
    std::vector<QImage> pictures;
    pictures.reserve(std::size_t(screens.size()));
    for (QScreen* screen : screens) {
        QImage picture = GrabOneScreen(screen);
        if (picture.isNull())
            return {};
        pictures.push_back(std::move(picture));
    }
    return pictures;
}

std::vector<QImage> SplitDesktopPicture(const QImage& desktop,
                                        const std::vector<ScreenPlace>& places) {
    if (desktop.isNull() || places.empty())
        return {};
    QRect layout;
    for (const ScreenPlace& place : places)
        layout |= place.geometry;
    if (layout.isEmpty())
        return {};
    const qreal scaleX = qreal(desktop.width()) / layout.width();
    const qreal scaleY = qreal(desktop.height()) / layout.height();

    std::vector<QImage> pictures;
    pictures.reserve(places.size());
    for (const ScreenPlace& place : places) {
        // Screens left of or above the primary have negative coordinates; this makes them offsets
        // into the picture. QRect's right() is the last column inside, hence the + 1 and - 1
        // below: at scale 1.25 a 1366 wide screen ends at column 1707 and its neighbour starts at
        // 1708.
        const QRect g = place.geometry.translated(-layout.topLeft());
        // Each edge rounded by itself, so neighbouring screens share none.
        const QRect part = QRect(QPoint(Rounded(g.left() * scaleX), Rounded(g.top() * scaleY)),
                                 QPoint(Rounded((g.right() + 1) * scaleX) - 1,
                                        Rounded((g.bottom() + 1) * scaleY) - 1)) &
                           desktop.rect();
        if (part.isEmpty())
            return {};
        QImage picture = desktop.copy(part);
        const qreal scale = qreal(part.width()) / g.width();
        // With ratio 1, a 1920 wide screen cut as 3840 pixels has scale 2 and shrinks to 1920.
        if (scale > place.ratio + kSameScale) {
            picture = picture.scaled(
                QSize(Rounded(g.width() * place.ratio), Rounded(g.height() * place.ratio)),
                Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            // Smooth scaling may return another format.
            if (picture.format() != QImage::Format_RGB32)
                picture.convertTo(QImage::Format_RGB32);
            picture.setDevicePixelRatio(place.ratio);
        } else {
            // With ratio 2 and scale 1.5, the picture keeps 1.5 and so still spans the screen's
            // logical width.
            picture.setDevicePixelRatio(std::abs(scale - place.ratio) < kSameScale ? place.ratio
                                                                                   : scale);
        }
        pictures.push_back(std::move(picture));
    }
    return pictures;
}
