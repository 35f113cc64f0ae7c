#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <functional>
#include <vector>

class QScreen;

// The whole-desktop freeze: every screen's pixels as displayed now, one
// picture per screen, in the
// order of `screens`, each covering its screen from the screen's top-left
// corner, Format_RGB32. A picture has one pixel per device pixel wherever the
// desktop hands out device pixels; its devicePixelRatio says how many picture
// pixels a logical pixel spans (see SplitDesktopPicture for where that is
// not the screen's own ratio). Empty when some screen cannot be read.
//
// Where the program runs as an X11 client (and on Windows) each screen is
// read by itself (GrabOneScreen in ScreenGrab.h). A Wayland client may not
// read the screen: in a Wayland session, decided at run time since one build serves both, a
// wlroots compositor copies each output itself where it offers that
// (ScreenCopy.h); elsewhere the desktop portal takes one picture of the
// whole desktop, which is cut into the screens' parts.
//
// When it gives none, `failure` (unless null) says why.
enum class GrabFailure {
    Refused,    // the desktop does not let the program read its pixels: a
                // screen gives none
    NoPortal,   // no desktop portal serves screenshots (or no session bus)
    Denied,     // the portal refused: the desktop's screenshot permission for
                // programs is denied, or it ended the request otherwise
    Cancelled,  // the portal answered that the user cancelled
    Unreadable, // the portal answered, but with no file that reads as a picture
    NoAnswer,   // the portal did not answer within the wait
};
std::vector<QImage> FreezeDesktop(const QList<QScreen*>& screens, GrabFailure* failure = nullptr);

// FreezeDesktop without the tests' hook: the per-platform part
// (FrozenScreens_portal.cpp on Linux, FrozenScreens_qt.cpp elsewhere).
std::vector<QImage> FreezeDesktopUnhooked(const QList<QScreen*>& screens, GrabFailure& failure);

// Tests stand in for the desktop's answer as a whole (the pictures, or none
// and why); returns the previous hook. An empty hook restores the real
// freeze.
using DesktopFreezeHook =
    std::function<std::vector<QImage>(const QList<QScreen*>& screens, GrabFailure& failure)>;
DesktopFreezeHook SetDesktopFreezeHookForTesting(DesktopFreezeHook hook);

// The screens one by one through GrabOneScreen; empty when one gives nothing.
std::vector<QImage> GrabScreensOneByOne(const QList<QScreen*>& screens);

// Where a screen lies on the desktop, for SplitDesktopPicture.
struct ScreenPlace {
    QRect geometry;    // logical desktop pixels
    qreal ratio = 1.0; // the screen's device pixels per logical pixel
};

// Cuts `desktop`, one picture of the screens' whole logical layout (the
// smallest rectangle around them) at one scale, into one picture per screen
// in the order of `places`. A screen at the picture's scale gets its part as
// it is, every pixel exact. A screen at a lower scale than the picture's (a
// desktop that mixes scales comes back at its highest) is shrunk to its own
// device pixels by averaging the picture pixels that each covers: the desktop
// already blended each device pixel with its neighbours when it enlarged the
// screen, so no pixel there is exact, and the average is the closest to it.
// A screen at a higher scale than the picture's (a fractional scale that Qt
// rounds up to the next whole one) keeps the picture's pixels, which are then
// its true device pixels; its devicePixelRatio says so. Empty when the
// picture is null or the places are.
std::vector<QImage> SplitDesktopPicture(const QImage& desktop,
                                        const std::vector<ScreenPlace>& places);
