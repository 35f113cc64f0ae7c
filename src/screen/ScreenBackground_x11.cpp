#include "screen/ScreenBackground.h"

#include "screen/ScreenGrab.h"
#include "screen/SharedPicture_x11.h"
#include "screen/XcbConnection_x11.h"

#include <QImage>
#include <QScreen>
#include <QWidget>

#include <cstdint>
#include <cstdlib>

namespace {

// Whether the server makes pixmaps of shared memory segments (MIT-SHM 1.1
// and later, where the server says so: a server that keeps pixmaps on a
// graphics card may not). Asked once per connection.
bool ServerSharesPixmaps(xcb_connection_t* connection) {
    static xcb_connection_t* asked = nullptr;
    static bool shares = false;
    if (asked == connection)
        return shares;
    asked = connection;
    shares = false;
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_shm_id);
    if (!extension || !extension->present)
        return false;
    xcb_shm_query_version_reply_t* version =
        xcb_shm_query_version_reply(connection, xcb_shm_query_version(connection), nullptr);
    shares =
        version && version->shared_pixmaps && version->pixmap_format == XCB_IMAGE_FORMAT_Z_PIXMAP;
    std::free(version);
    return shares;
}

// A pixmap of the screen's size that shows `picture`: the picture's own
// shared memory where the server can draw from it (no pixel is copied),
// otherwise a copy of the screen as shown now, made by the server.
xcb_pixmap_t BackgroundPixmap(xcb_connection_t* connection, xcb_window_t root, std::uint8_t depth,
                              const QRect& area, const QImage& picture) {
    const xcb_pixmap_t pixmap = xcb_generate_id(connection);
    const xcb_shm_seg_t segment = SharedSegmentOf(connection, picture);
    if (segment != 0 && picture.size() == area.size() && ServerSharesPixmaps(connection)) {
        xcb_shm_create_pixmap(connection, pixmap, root, std::uint16_t(area.width()),
                              std::uint16_t(area.height()), depth, segment, 0);
        return pixmap;
    }
    xcb_create_pixmap(connection, depth, pixmap, root, std::uint16_t(area.width()),
                      std::uint16_t(area.height()));
    // The screen as shown: the root window with every window on it.
    const xcb_gcontext_t gc = xcb_generate_id(connection);
    const std::uint32_t includeInferiors = XCB_SUBWINDOW_MODE_INCLUDE_INFERIORS;
    xcb_create_gc(connection, gc, pixmap, XCB_GC_SUBWINDOW_MODE, &includeInferiors);
    xcb_copy_area(connection, root, pixmap, gc, std::int16_t(area.x()), std::int16_t(area.y()), 0,
                  0, std::uint16_t(area.width()), std::uint16_t(area.height()));
    xcb_free_gc(connection, gc);
    return pixmap;
}

} // namespace

void ShowScreenAsBackground(QWidget* window, QScreen* screen, const QImage& picture) {
    xcb_connection_t* connection = XcbConnection();
    if (!connection || !window || !screen)
        return;
    const auto id = xcb_window_t(window->winId());
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr);
    const xcb_window_t root = geometry ? geometry->root : xcb_window_t(XCB_WINDOW_NONE);
    // The root's depth is every opaque window's and the screen's pixmaps'.
    const xcb_screen_t* xscreen = geometry ? XcbScreenOfRoot(connection, root) : nullptr;
    const std::uint8_t depth = xscreen ? xscreen->root_depth : 0;
    // A background must have the window's depth (a see-through window has
    // 32 bits where the screen has 24).
    const bool fits = geometry && depth != 0 && geometry->depth == depth;
    std::free(geometry);
    if (!fits)
        return;

    const xcb_pixmap_t pixmap =
        BackgroundPixmap(connection, root, depth, DeviceGeometry(screen), picture);
    xcb_change_window_attributes(connection, id, XCB_CW_BACK_PIXMAP, &pixmap);
    // The window holds on to its background; this name for it can go.
    xcb_free_pixmap(connection, pixmap);
    xcb_flush(connection);
}
