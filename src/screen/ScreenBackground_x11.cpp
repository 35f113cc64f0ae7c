#include "screen/ScreenBackground.h"

#include "screen/ScreenGrab.h"
#include "screen/XcbConnection_x11.h"

#include <QScreen>
#include <QWidget>

#include <cstdint>
#include <cstdlib>

void ShowScreenAsBackground(QWidget* window, QScreen* screen) {
    xcb_connection_t* connection = XcbConnection();
    if (!connection || !window || !screen)
        return;
    const auto id = xcb_window_t(window->winId());
    xcb_get_geometry_reply_t* windowGeometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr);
    const xcb_window_t root = windowGeometry ? windowGeometry->root : xcb_window_t(XCB_WINDOW_NONE);
    xcb_get_geometry_reply_t* rootGeometry =
        root == XCB_WINDOW_NONE
            ? nullptr
            : xcb_get_geometry_reply(connection, xcb_get_geometry(connection, root), nullptr);
    // A background must have the window's depth (a see-through window has
    // 32 bits where the screen has 24).
    const bool fits =
        rootGeometry && windowGeometry && rootGeometry->depth == windowGeometry->depth;
    const std::uint8_t depth = fits ? rootGeometry->depth : 0;
    std::free(rootGeometry);
    std::free(windowGeometry);
    if (!fits)
        return;

    const QRect area = DeviceGeometry(screen);
    const xcb_pixmap_t copy = xcb_generate_id(connection);
    xcb_create_pixmap(connection, depth, copy, root, std::uint16_t(area.width()),
                      std::uint16_t(area.height()));
    // The screen as shown: the root window with every window on it.
    const xcb_gcontext_t gc = xcb_generate_id(connection);
    const std::uint32_t includeInferiors = XCB_SUBWINDOW_MODE_INCLUDE_INFERIORS;
    xcb_create_gc(connection, gc, copy, XCB_GC_SUBWINDOW_MODE, &includeInferiors);
    xcb_copy_area(connection, root, copy, gc, std::int16_t(area.x()), std::int16_t(area.y()), 0, 0,
                  std::uint16_t(area.width()), std::uint16_t(area.height()));
    xcb_free_gc(connection, gc);
    xcb_change_window_attributes(connection, id, XCB_CW_BACK_PIXMAP, &copy);
    // The window holds on to its background; this name for it can go.
    xcb_free_pixmap(connection, copy);
    xcb_flush(connection);
}
