#include "screen/ScreenGrab.h"

#include <QPixmap>
#include <QScreen>

// Where no display server of our own is spoken to (Windows, or a build
// without X11), Qt reads the screen.
QImage GrabScreenArea(QScreen* screen, const QRect& area) {
    // The whole screen as Qt grabs it by default; a raster pixmap hands over
    // its image without a copy.
    if (area == screen->geometry())
        return screen->grabWindow(0).toImage();
    const QPoint offset = area.topLeft() - screen->geometry().topLeft();
    return screen->grabWindow(0, offset.x(), offset.y(), area.width(), area.height()).toImage();
}
