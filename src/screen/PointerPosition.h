#pragma once

#include <QPoint>
#include <QPointF>
#include <memory>

class QScreen;

// The device pixel under a desktop position given in logical pixels, rounded
// down. A screen's top-left corner has the same coordinates in logical and in
// device pixels; from there logical distances grow by the screen's device
// pixel ratio.
QPoint LogicalToDevice(QPointF global, const QScreen* screen);

// Whether a device position reported by the desktop can belong to a press
// that Qt reports at `global` (logical): within two logical pixels of it,
// which allows for Qt's rounding and for a position already rounded down to
// a control's whole pixels.
bool DeviceMatchesLogical(QPoint device, QPointF global, const QScreen* screen);

// Moves the mouse pointer to `device` (desktop device pixels), where the
// desktop lets a program do so: on X11 and Windows, to the device pixel; on
// other desktops (Wayland) it stays where it is and false is returned.
bool MovePointerTo(QPoint device);

// Whether the program can ask where the pointer stands while it is over no
// window of the program's: on X11 and Windows. A Wayland client hears of the
// pointer only over its own windows, as it comes in and moves.
bool PointerPositionKnown();

// Where mouse presses go down, exact to the device pixel. Qt rounds X11 mouse
// positions to whole logical pixels, so on a display scaled by 2 it cannot
// tell device pixels 301 and 302 apart; the desktop's own record of the press
// can. While a tracker lives it keeps that record for the latest press and
// the latest move.
class PressPositionTracker {
public:
    PressPositionTracker();
    ~PressPositionTracker();
    PressPositionTracker(const PressPositionTracker&) = delete;
    PressPositionTracker& operator=(const PressPositionTracker&) = delete;

    // The device pixel (desktop coordinates) where the press now being handled
    // went down. `global` is that press's position as Qt reports it, in logical
    // desktop pixels, and `screen` the screen it lies on. Where the desktop
    // tells nothing that fits `global`, LogicalToDevice(global, screen).
    QPoint PressDevicePosition(QPointF global, const QScreen* screen) const;
    // The same for the pointer move now being handled: the device pixel the
    // pointer has come to.
    QPoint MoveDevicePosition(QPointF global, const QScreen* screen) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
