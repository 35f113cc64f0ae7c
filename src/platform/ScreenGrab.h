#pragma once

#include <QImage>
#include <QRect>
#include <functional>

class QScreen;
class QWidget;

// The screen's pixels as displayed now: one picture pixel per device pixel,
// Format_RGB32, its devicePixelRatio the screen's. A null image where the
// desktop gives none (a Wayland session does not let programs read it).
QImage GrabScreen(QScreen* screen);

// Tests hand in pictures instead of the desktop's; returns the previous hook.
// An empty hook restores the real grab.
using ScreenGrabHook = std::function<QImage(QScreen* screen)>;
ScreenGrabHook SetScreenGrabHook(ScreenGrabHook hook);

// The screen's place on the desktop in device pixels: its top-left corner is
// the same in logical and device pixels, its size the logical size times the
// device pixel ratio.
QRect DeviceGeometry(const QScreen* screen);

// Returns once the program's hidden windows have left the screen and what
// lay beneath them shows again, or after `maxMs` milliseconds at the latest.
// Hiding a window only asks the desktop to remove it; the screen shows the
// change a little later (at once on a bare X server, a frame or an animation
// later where a compositor draws the screen).
void WaitUntilHiddenWindowsGone(int maxMs);

// Returns once `area` (logical desktop pixels on `screen`) shows the same
// pixels on two looks a frame apart, or after `maxMs` milliseconds.
void WaitUntilAreaSettles(QScreen* screen, const QRect& area, int maxMs);

// Lets `window`, a top-level window laid over `screen` with its top-left
// corner on the screen's and not yet shown, show the screen as it is now
// from the moment it appears: the display server keeps a copy of the screen
// as the window's background and paints it at once, before the program has
// drawn anything. The server frees the copy with the window. Only X11 offers
// this; elsewhere, and where it fails, the window just appears when drawn.
void ShowScreenAsBackground(QWidget* window, QScreen* screen);
