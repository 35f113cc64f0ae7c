#pragma once

// The program's connection to the X server, for the X11 pieces (the sources
// ending _x11.cpp) only. Null when the program does not run on X11 (another
// Qt platform such as Wayland or offscreen), which those pieces must expect:
// one build serves every display server.

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

inline xcb_connection_t* XcbConnection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The X screen whose root window is `root`, and its number (for the screen's
// selections), from the connection's setup: no round trip. Null when no
// screen has that root.
inline const xcb_screen_t* XcbScreenOfRoot(xcb_connection_t* connection, xcb_window_t root,
                                           int* number = nullptr) {
    int n = 0;
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(connection)); it.rem;
         xcb_screen_next(&it), ++n) {
        if (it.data->root == root) {
            if (number)
                *number = n;
            return it.data;
        }
    }
    return nullptr;
}
