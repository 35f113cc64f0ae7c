#include "screen/ScreenCopy.h"

// Built without the Wayland client library: no copy is offered, and the
// portal gives a Wayland desktop's picture.
ScreenCopy CopyScreensFromCompositor(const QList<QScreen*>&, int) {
    return ScreenCopy();
}
