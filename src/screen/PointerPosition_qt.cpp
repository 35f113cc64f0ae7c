#include "screen/PointerPosition.h"

// Without a display server of our own to ask, Qt's positions are all there is.
struct PressPositionTracker::Impl {};

PressPositionTracker::PressPositionTracker() = default;
PressPositionTracker::~PressPositionTracker() = default;

QPoint PressPositionTracker::PressDevicePosition(QPointF global, const QScreen* screen) const {
    return LogicalToDevice(global, screen);
}

QPoint PressPositionTracker::MoveDevicePosition(QPointF global, const QScreen* screen) const {
    return LogicalToDevice(global, screen);
}

// Qt moves the pointer in logical pixels only, and not at all on Wayland: the
// capture keeps aiming at the device pixel by itself.
bool MovePointerTo(QPoint) {
    return false;
}
