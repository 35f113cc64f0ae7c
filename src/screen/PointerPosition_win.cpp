#include "screen/PointerPosition.h"

#include <qt_windows.h>

// Windows keeps the position of the message being handled in physical
// pixels (Qt programs run per-monitor DPI aware), which is exact where Qt's
// logical position is rounded.
struct PressPositionTracker::Impl {};

PressPositionTracker::PressPositionTracker() = default;
PressPositionTracker::~PressPositionTracker() = default;

namespace {

QPoint MessageDevicePosition(QPointF global, const QScreen* screen) {
    const DWORD position = GetMessagePos();
    // Signed 16-bit halves: monitors left of or above the primary one have
    // negative coordinates.
    const QPoint device(int(short(LOWORD(position))), int(short(HIWORD(position))));
    if (DeviceMatchesLogical(device, global, screen))
        return device;
    return LogicalToDevice(global, screen);
}

} // namespace

QPoint PressPositionTracker::PressDevicePosition(QPointF global, const QScreen* screen) const {
    return MessageDevicePosition(global, screen);
}

QPoint PressPositionTracker::MoveDevicePosition(QPointF global, const QScreen* screen) const {
    return MessageDevicePosition(global, screen);
}

// In a per-monitor DPI aware program the cursor's position is in physical
// pixels too.
bool MovePointerTo(QPoint device) {
    return SetCursorPos(device.x(), device.y()) != 0;
}
