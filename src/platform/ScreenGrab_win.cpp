#include "platform/ScreenGrab.h"

#include <QCoreApplication>

// The desktop window manager composes the screen and may let a hidden window
// fade out, so the place of each hidden window is watched until it no longer
// shows the window and is still.
void WaitUntilHiddenWindowsGone(int maxMs) {
    const QDeadlineTimer deadline(maxMs);
    QCoreApplication::processEvents();
    WaitUntilTracesGone(HiddenWindowTraces(), true, deadline);
}

QImage GrabScreenArea(QScreen* screen, const QRect& area) {
    return GrabScreenAreaWithQt(screen, area);
}

void ShowScreenAsBackground(QWidget*, QScreen*) {}
