/*
 * Reads desktop pixels through QScreen::grabWindow, either a whole screen or one area looked at
 * repeatedly until it stops changing. A hook kept in one static replaces the whole-screen grab
 * only; the settling wait looks at the real desktop even when a hook is set.
 */
#include "platform/ScreenGrab.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QScreen>

#include <chrono>
#include <cmath>
#include <thread>

namespace {

ScreenGrabHook& Hook() {
    static ScreenGrabHook hook;
    return hook;
}

// How long a compositor takes at most to show one new frame (60 Hz).
constexpr int kFrameMs = 17;

// grabWindow counts from the screen's own corner: x 2000 on a screen that starts at 1920 becomes
// 80.
QImage GrabArea(QScreen* screen, const QRect& area) {
    const QPoint offset = area.topLeft() - screen->geometry().topLeft();
    return screen->grabWindow(0, offset.x(), offset.y(), area.width(), area.height()).toImage();
}

} // namespace

QImage GrabScreen(QScreen* screen) {
    if (Hook())
        return Hook()(screen);
    if (!screen)
        return QImage();
    // A raster pixmap hands over its image without a copy.
    QImage picture = screen->grabWindow(0).toImage();
    if (picture.isNull())
        return QImage();
    if (picture.format() != QImage::Format_RGB32)
        picture.convertTo(QImage::Format_RGB32);
    picture.setDevicePixelRatio(screen->devicePixelRatio());
    return picture;
}

ScreenGrabHook SetScreenGrabHook(ScreenGrabHook hook) {
    // Moving leaves the stored hook unspecified until the next line assigns it.
    ScreenGrabHook previous = std::move(Hook());
    Hook() = std::move(hook);
    return previous;
}

// A logical 1536 x 864 screen at ratio 1.25 gives 1920 x 1080.
QRect DeviceGeometry(const QScreen* screen) {
    const QRect logical = screen->geometry();
    const qreal ratio = screen->devicePixelRatio();
    return QRect(logical.topLeft(),
                 QSize(qRound(logical.width() * ratio), qRound(logical.height() * ratio)));
}

void WaitUntilAreaSettles(QScreen* screen, const QRect& area, int maxMs) {
    const QRect inside = area & screen->geometry();
    if (inside.isEmpty() || maxMs <= 0)
        return;
    QElapsedTimer clock;
    clock.start();
    QImage before = GrabArea(screen, inside);
    // Sleeps again only if a whole frame still fits: a `maxMs` of 40 allows at most two more
    // looks.
    while (clock.elapsed() + kFrameMs <= maxMs) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kFrameMs));
        QCoreApplication::processEvents();
        QImage now = GrabArea(screen, inside);
        if (now == before)
            return;
        before = std::move(now);
    }
}
