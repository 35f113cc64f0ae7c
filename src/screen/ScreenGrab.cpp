/*
 * Grabs one screen as an RGB32 picture carrying its device pixel ratio, unless an installed hook
 * supplies the picture, and computes screen rectangles in device pixels.
 */
#include "screen/ScreenGrab.h"

#include <QScreen>

#include <utility>

namespace {

ScreenGrabHook& Hook() {
    static ScreenGrabHook hook;
    return hook;
}

} // namespace

QImage GrabOneScreen(QScreen* screen) {
    // Comes before the null check, so a hook receives a null screen too.
    if (Hook())
        return Hook()(screen);
    if (!screen)
        return QImage();
    QImage picture = GrabScreenArea(screen, screen->geometry());
    if (picture.isNull())
        return QImage();
    if (picture.format() != QImage::Format_RGB32)
        picture.convertTo(QImage::Format_RGB32);
    picture.setDevicePixelRatio(screen->devicePixelRatio());
    return picture;
}

ScreenGrabHook SetScreenGrabHookForTesting(ScreenGrabHook hook) {
    return std::exchange(Hook(), std::move(hook));
}

QRect DeviceGeometry(const QScreen* screen) {
    const QRect logical = screen->geometry();
    const qreal ratio = screen->devicePixelRatio();
    // Only the size scales: 1280 wide at ratio 1.5 gives 1920.
    return QRect(logical.topLeft(),
                 QSize(qRound(logical.width() * ratio), qRound(logical.height() * ratio)));
}
