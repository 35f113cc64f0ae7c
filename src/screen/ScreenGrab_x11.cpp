#include "screen/ScreenGrab.h"

#include "screen/XcbConnection_x11.h"

#include <QCoreApplication>
#include <QScreen>
#include <QSysInfo>
#include <QWidget>
#include <QWindow>

#include <chrono>
#include <thread>
#include <vector>

#include <cstdlib>
#include <string>

namespace {

struct TopLevel {
    xcb_window_t window = XCB_WINDOW_NONE; // the child of the root that holds it
    xcb_window_t root = XCB_WINDOW_NONE;
};

// A window manager puts each window into a frame of its own; the frame is
// what shows on the screen, and the manager unmaps it some time after the
// window itself. Without a manager the window is its own top level.
TopLevel TopLevelOf(xcb_connection_t* connection, xcb_window_t window) {
    TopLevel result;
    constexpr int kMaxDepth = 16;
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        xcb_query_tree_reply_t* reply =
            xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
        if (!reply)
            break;
        const xcb_window_t parent = reply->parent;
        result.root = reply->root;
        std::free(reply);
        result.window = window;
        if (parent == result.root || parent == XCB_WINDOW_NONE)
            break;
        window = parent;
    }
    return result;
}

// Asks for the map state of every window at once, then reads the answers:
// one round trip. The server has handled every earlier request of this
// connection (the unmap among them) before it answers.
bool AnyViewable(xcb_connection_t* connection, const std::vector<TopLevel>& windows) {
    std::vector<xcb_get_window_attributes_cookie_t> cookies;
    for (const TopLevel& w : windows)
        cookies.push_back(xcb_get_window_attributes(connection, w.window));
    bool viewable = false;
    for (const auto& cookie : cookies) {
        xcb_get_window_attributes_reply_t* reply =
            xcb_get_window_attributes_reply(connection, cookie, nullptr);
        if (reply && reply->map_state == XCB_MAP_STATE_VIEWABLE)
            viewable = true;
        std::free(reply);
    }
    return viewable;
}

// A compositing manager owns the selection _NET_WM_CM_S<n> of X screen n.
bool CompositorRuns(xcb_connection_t* connection, xcb_window_t root) {
    int number = 0;
    bool found = false;
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(connection)); it.rem;
         xcb_screen_next(&it), ++number) {
        if (it.data->root == root) {
            found = true;
            break;
        }
    }
    if (!found)
        return false;
    const std::string name = "_NET_WM_CM_S" + std::to_string(number);
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, std::uint16_t(name.size()), name.c_str()),
        nullptr);
    const xcb_atom_t selection = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(atom);
    if (selection == XCB_ATOM_NONE)
        return false;
    xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, selection), nullptr);
    const bool owned = owner && owner->owner != XCB_WINDOW_NONE;
    std::free(owner);
    return owned;
}

} // namespace

void ShowScreenAsBackground(QWidget* window, QScreen* screen) {
    xcb_connection_t* connection = XcbConnection();
    if (!connection || !window || !screen)
        return;
    const auto id = xcb_window_t(window->winId());
    const TopLevel top = TopLevelOf(connection, id);
    xcb_get_geometry_reply_t* rootGeometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, top.root), nullptr);
    xcb_get_geometry_reply_t* windowGeometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr);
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
    xcb_create_pixmap(connection, depth, copy, top.root, std::uint16_t(area.width()),
                      std::uint16_t(area.height()));
    // The screen as shown: the root window with every window on it.
    const xcb_gcontext_t gc = xcb_generate_id(connection);
    const std::uint32_t includeInferiors = XCB_SUBWINDOW_MODE_INCLUDE_INFERIORS;
    xcb_create_gc(connection, gc, copy, XCB_GC_SUBWINDOW_MODE, &includeInferiors);
    xcb_copy_area(connection, top.root, copy, gc, std::int16_t(area.x()), std::int16_t(area.y()), 0,
                  0, std::uint16_t(area.width()), std::uint16_t(area.height()));
    xcb_free_gc(connection, gc);
    xcb_change_window_attributes(connection, id, XCB_CW_BACK_PIXMAP, &copy);
    // The window holds on to its background; this name for it can go.
    xcb_free_pixmap(connection, copy);
    xcb_flush(connection);
}

QImage GrabScreenArea(QScreen* screen, const QRect& area) {
    xcb_connection_t* connection = XcbConnection();
    if (!connection)
        return GrabScreenAreaWithQt(screen, area);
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
        return GrabScreenAreaWithQt(screen, area);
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
    return picture.isNull() ? GrabScreenAreaWithQt(screen, area) : picture;
}

void WaitUntilHiddenWindowsGone(int maxMs) {
    const QDeadlineTimer deadline(maxMs);
    // Sends the unmap requests that hiding queued.
    QCoreApplication::processEvents();
    xcb_connection_t* connection = XcbConnection();
    const std::vector<HiddenWindowTrace> traces = HiddenWindowTraces();
    if (!connection || traces.empty())
        return;

    // The server handles this connection's requests in order, so a window
    // that is its own top level is off the screen for every later request.
    // A window manager's frame goes when the manager gets to it.
    xcb_window_t root = XCB_WINDOW_NONE;
    std::vector<TopLevel> frames;
    for (const HiddenWindowTrace& trace : traces) {
        const auto id = xcb_window_t(trace.window->winId());
        const TopLevel top = TopLevelOf(connection, id);
        root = top.root;
        if (top.window != id)
            frames.push_back(top);
    }
    while (AnyViewable(connection, frames)) {
        if (deadline.hasExpired())
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        QCoreApplication::processEvents();
    }

    // Off the screen now, but the windows beneath may not have repainted yet
    // (the server draws only the root window's background itself). With a
    // compositor the change shows a frame later, or after a fade-out.
    WaitUntilTracesGone(traces, CompositorRuns(connection, root), deadline);
}
