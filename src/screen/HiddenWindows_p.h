#pragma once

// Private to HiddenWindows.cpp and its per-platform siblings
// (HiddenWindows_x11.cpp, HiddenWindows_qt.cpp): the common steps of
// WaitUntilHiddenWindowsGone, which each platform puts together its own way.

#include <QDeadlineTimer>
#include <QImage>
#include <QRect>
#include <vector>

class QScreen;
class QWindow;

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
