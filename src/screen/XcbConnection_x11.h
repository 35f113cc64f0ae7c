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
