#include "screen/HiddenWindows.h"

#include "screen/HiddenWindows_p.h"
#include "screen/XcbConnection_x11.h"

#include <QCoreApplication>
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
    if (!XcbScreenOfRoot(connection, root, &number))
        return false;
    // An atom stays while the server runs: asked once, for the connection
    // and screen of the first capture.
    static xcb_connection_t* askedFor = nullptr;
    static int askedNumber = -1;
    static xcb_atom_t selection = XCB_ATOM_NONE;
    if (askedFor != connection || askedNumber != number || selection == XCB_ATOM_NONE) {
        const std::string name = "_NET_WM_CM_S" + std::to_string(number);
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, std::uint16_t(name.size()), name.c_str()),
            nullptr);
        selection = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(atom);
        askedFor = connection;
        askedNumber = number;
    }
    if (selection == XCB_ATOM_NONE)
        return false;
    xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, selection), nullptr);
    const bool owned = owner && owner->owner != XCB_WINDOW_NONE;
    std::free(owner);
    return owned;
}

} // namespace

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
