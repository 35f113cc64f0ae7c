#pragma once

#include <QDeadlineTimer>
#include <QImage>
#include <QRect>
#include <functional>
#include <vector>

class QScreen;
class QWidget;
class QWindow;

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
// change a little later. Without a compositor the X server takes the window
// off at once, but the windows beneath repaint the place they get back when
// they get to it, and until then it still shows the hidden window. A
// compositor shows the change a frame later, or after a fade-out.
void WaitUntilHiddenWindowsGone(int maxMs);

// Whether `now`, the screen where a window stood, still shows `look`, the
// window's own drawing: both one pixel per device pixel from the window's
// top-left corner; only where they overlap counts, and alpha does not. The
// window shows while some square tile of `look` (16 device pixels a side,
// smaller at its right and bottom edges) that holds more than one color is
// on `now` unchanged. A tile of one color proves nothing, since what lay
// beneath may have that plain color there too; text and edges do.
bool AreaStillShows(const QImage& look, const QImage& now);

// For the per-platform parts of the wait above.
//
// The pixels of `area` (logical desktop pixels on `screen`) as displayed now,
// one per device pixel; a null image where the desktop gives none. The first
// asks the display server in the fewest round trips the platform allows.
QImage GrabScreenArea(QScreen* screen, const QRect& area);
QImage GrabScreenAreaWithQt(QScreen* screen, const QRect& area);
//
// A hidden window of the program (a normal window or a dialog that has been
// on the screen) and what it looked like there.
struct HiddenWindowTrace {
    QWindow* window = nullptr;
    QScreen* screen = nullptr;
    QRect area;  // the window's client area, logical desktop pixels
    QImage look; // what it last drew there, device pixels
};
std::vector<HiddenWindowTrace> HiddenWindowTraces();

// Returns once none of `traces` shows on its screen any more (as
// AreaStillShows tells) and, with `untilStill`, each area also shows the
// same on two looks a frame apart (a compositor may fade a window out); or
// once `deadline` has passed. Where the screen cannot be read it returns at
// once.
void WaitUntilTracesGone(const std::vector<HiddenWindowTrace>& traces, bool untilStill,
                         const QDeadlineTimer& deadline);

// Lets `window`, a top-level window laid over `screen` with its top-left
// corner on the screen's and not yet shown, show the screen as it is now
// from the moment it appears: the display server keeps a copy of the screen
// as the window's background and paints it at once, before the program has
// drawn anything. The server frees the copy with the window. Only X11 offers
// this; elsewhere, and where it fails, the window just appears when drawn.
void ShowScreenAsBackground(QWidget* window, QScreen* screen);
