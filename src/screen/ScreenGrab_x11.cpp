#include "screen/ScreenGrab.h"

#include "screen/XcbConnection_x11.h"

#include <QPixmap>
#include <QScreen>
#include <QSysInfo>

#include <cstdlib>

namespace {

// Where the X server's answer does not fit a Format_RGB32 picture, or the
// program does not run on X11 (one build serves Wayland too), Qt reads it.
QImage GrabAreaWithQt(QScreen* screen, const QRect& area) {
    const QPoint offset = area.topLeft() - screen->geometry().topLeft();
    return screen->grabWindow(0, offset.x(), offset.y(), area.width(), area.height()).toImage();
}

} // namespace

QImage GrabScreenArea(QScreen* screen, const QRect& area) {
    xcb_connection_t* connection = XcbConnection();
    if (!connection)
        return GrabAreaWithQt(screen, area);
    const QRect logical = screen->geometry();
    const qreal ratio = screen->devicePixelRatio();
    // The root window's coordinates are device pixels.
    const QRect device(logical.topLeft() + (area.topLeft() - logical.topLeft()) * ratio,
                       area.size() * ratio);
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const xcb_screen_t* root = xcb_setup_roots_iterator(setup).data;
    // A 24-bit screen sends 32 bits a pixel, 0x00RRGGBB in the server's byte
    // order; a server on a machine of the client's order sends what
    // Format_RGB32 holds. Anything else takes Qt's way.
    const bool sameOrder = (setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST) ==
                           (QSysInfo::ByteOrder == QSysInfo::LittleEndian);
    if (!root || root->root_depth != 24 || !sameOrder || device.isEmpty())
        return GrabAreaWithQt(screen, area);
    // One round trip.
    xcb_get_image_reply_t* reply = xcb_get_image_reply(
        connection,
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root->root, std::int16_t(device.x()),
                      std::int16_t(device.y()), std::uint16_t(device.width()),
                      std::uint16_t(device.height()), ~std::uint32_t(0)),
        nullptr);
    QImage picture;
    const std::size_t bytes = std::size_t(device.width()) * std::size_t(device.height()) * 4;
    if (reply && std::size_t(xcb_get_image_data_length(reply)) == bytes) {
        picture = QImage(xcb_get_image_data(reply), device.width(), device.height(),
                         device.width() * 4, QImage::Format_RGB32)
                      .copy();
        picture.setDevicePixelRatio(ratio);
    }
    std::free(reply);
    return picture.isNull() ? GrabAreaWithQt(screen, area) : picture;
}
