#include "screen/HiddenWindows.h"

#include "screen/HiddenWindows_p.h"

#include <QCoreApplication>

// Where no display server of our own is spoken to (Windows, or a build
// without X11), nothing tells when the screen shows that a window was hidden:
// a compositor may let it fade out. The places of the hidden windows are
// watched until they no longer show them and are still.
void WaitUntilHiddenWindowsGone(int maxMs) {
    const QDeadlineTimer deadline(maxMs);
    QCoreApplication::processEvents();
    WaitUntilTracesGone(HiddenWindowTraces(), true, deadline);
}
