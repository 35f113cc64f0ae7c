/*
 * Turns logical desktop positions into device pixels, and judges reported device positions against
 * that same conversion.
 */
#include "screen/PointerPosition.h"

#include <QScreen>

#include <cmath>

QPoint LogicalToDevice(QPointF global, const QScreen* screen) {
    if (!screen)
        return QPoint(int(std::floor(global.x())), int(std::floor(global.y())));
    const QPointF origin = screen->geometry().topLeft();
    // With the screen's left edge at 1920 and a ratio of 2, x 2070.5 becomes 150.5 * 2 + 1920 =
    // 2221.
    const QPointF device = (global - origin) * screen->devicePixelRatio() + origin;
    return QPoint(int(std::floor(device.x())), int(std::floor(device.y())));
}

bool DeviceMatchesLogical(QPoint device, QPointF global, const QScreen* screen) {
    const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
    const QPoint expected = LogicalToDevice(global, screen);
    const qreal slack = 2 * ratio;
    return std::abs(device.x() - expected.x()) <= slack &&
           std::abs(device.y() - expected.y()) <= slack;
}
