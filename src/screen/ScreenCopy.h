#pragma once

// The pictures of a Wayland desktop, for FreezeDesktop (FrozenScreens.h).
//
// A compositor built on wlroots (sway, Hyprland, river, labwc, Wayfire)
// offers its clients copies of its outputs (zwlr_screencopy_manager_v1):
// each output at its own device resolution, into shared memory, without the
// cursor and without a file in between. Where it offers them, the capture
// takes each screen's picture that way: exact on every screen at every scale,
// and many times faster than the desktop portal, which has the whole desktop
// encoded into one file at a single scale. Elsewhere (GNOME, KDE) the portal
// gives the picture.

#include "screen/FrozenScreens.h"

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class QScreen;

// What the compositor's copy gave.
struct ScreenCopy {
    // Whether the compositor offers the copy (and the shared memory that it
    // copies into) at all; false where no connection to it can be made.
    bool offered = false;
    // One picture per screen in the order asked, as FreezeDesktop gives them;
    // empty when some screen could not be copied.
    std::vector<QImage> pictures;
    // Why there are no pictures, where the copy is offered.
    QString failure;
};

// Copies every screen's output through the compositor, the copies of all
// outputs asked for at once, within `maxWaitMs` milliseconds. The program's
// own connection to the compositor (WAYLAND_DISPLAY), made for the copy and
// closed after it. Each output is found by the name that Qt gives its screen
// (xdg-output, or wl_output version 4), or else by its place on the desktop.
ScreenCopy CopyScreensFromCompositor(const QList<QScreen*>& screens, int maxWaitMs);

// One output's copy as a picture: `pixels` in the wl_shm `format` (xrgb8888,
// argb8888, xbgr8888 or abgr8888; alpha is dropped, as the screen shows no
// transparency), `stride` bytes a row, upside down when `yInverted`.
// Format_RGB32; null for any other format.
QImage PictureFromSharedMemory(const uchar* pixels, QSize size, int stride, std::uint32_t format,
                               bool yInverted);

// The output's scale, device pixels per logical pixel, from its copy's size
// in device pixels and the screen's logical size as the compositor rounds it
// to whole pixels: the simplest fraction that gives that size (3/2 for 1280
// device pixels shown as 853 logical ones), Qt's own ratio where that fits.
// 0 when no scale fits: the copy is not of that screen.
qreal OutputScale(QSize devicePixels, QSize logicalSize, qreal qtRatio);

// The environment switch that makes a Wayland capture ask the portal even
// where the compositor offers its copy: a test aid only. Set and not "0".
bool PortalForcedForTesting();

// The Wayland side of FreezeDesktop, the one place where its way is chosen:
// the compositor's copy (`copy`) where it is offered and the switch above is
// not set, else the portal (`portal`). A copy that fails gives way to the
// portal; its reason is logged once (the same reason again is not news). A
// copy that still shows one of the program's hidden windows
// (PicturesShowHiddenWindows) is taken again, for a bounded while.
using ScreenCopier = std::function<ScreenCopy(const QList<QScreen*>& screens)>;
using PortalFreezer =
    std::function<std::vector<QImage>(const QList<QScreen*>& screens, GrabFailure& failure)>;
std::vector<QImage> FreezeWaylandDesktop(const QList<QScreen*>& screens, GrabFailure& failure,
                                         const ScreenCopier& copy, const PortalFreezer& portal);

// Whether one of `pictures` (one per screen of `screens`, as FreezeDesktop
// gives them) still shows one of the program's hidden windows: the desktop
// had not yet taken it off when the picture was taken. A Wayland client does
// not learn where its window stood, so the window's last look (what
// HiddenWindowTraces keeps) is sought anywhere in the picture, as for the
// portal's picture (PictureShowsLook). Only pictures at the window's own
// scale can tell; the others count as clear.
bool PicturesShowHiddenWindows(const QList<QScreen*>& screens, const std::vector<QImage>& pictures);
