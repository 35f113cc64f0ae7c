#pragma once

#include <QImage>
#include <QRect>
#include <functional>

class QScreen;

// Reading one screen's pixels as displayed now. The capture freezes the whole
// desktop through FreezeDesktop (FrozenScreens.h), which reads the screens
// one by one with GrabOneScreen where the program may read them itself.

// The screen's pixels as displayed now: one picture pixel per device pixel,
// Format_RGB32, its devicePixelRatio the screen's. A null image where the
// desktop gives none (a Wayland session does not let programs read it).
QImage GrabOneScreen(QScreen* screen);

// Tests hand in pictures instead of the screen's; returns the previous hook.
// An empty hook restores the real grab.
using ScreenGrabHook = std::function<QImage(QScreen* screen)>;
ScreenGrabHook SetScreenGrabHookForTesting(ScreenGrabHook hook);

// The pixels of `area` (logical desktop pixels on `screen`) as displayed now,
// one per device pixel, its devicePixelRatio the screen's where the display
// server is asked directly; a null image where the desktop gives none. Asks
// the display server in the fewest round trips and copies the platform
// allows (on X11 one round trip, and through shared memory where the server
// offers it, no copy). Not hooked:
// it serves the wait for hidden windows, which looks at the real screen.
QImage GrabScreenArea(QScreen* screen, const QRect& area);

// The screen's place on the desktop in device pixels: its top-left corner is
// the same in logical and device pixels, its size the logical size times the
// device pixel ratio.
QRect DeviceGeometry(const QScreen* screen);
