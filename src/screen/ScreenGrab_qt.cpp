#include "screen/ScreenGrab.h"

#include <QCoreApplication>

// Where no display server of our own is spoken to (Windows, or a build
// without X11), Qt grabs the screen, and nothing tells when the screen shows
// that a window was hidden: a compositor may let it fade out. The places of
// the hidden windows are watched until they no longer show them and are still.
void WaitUntilHiddenWindowsGone(int maxMs) {
    const QDeadlineTimer deadline(maxMs);
    QCoreApplication::processEvents();
    WaitUntilTracesGone(HiddenWindowTraces(), true, deadline);
}

QImage GrabScreenArea(QScreen* screen, const QRect& area) {
    return GrabScreenAreaWithQt(screen, area);
}

void ShowScreenAsBackground(QWidget*, QScreen*) {}
