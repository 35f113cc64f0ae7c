#pragma once

// The program's connection to the X server, for the X11 pieces (the sources
// ending _unix.cpp) only. Null when the program does not run on X11 (another
// Qt platform such as Wayland or offscreen) or was built without libxcb.

#if defined(KROMLO_HAVE_XCB)
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#if QT_CONFIG(xcb)
inline xcb_connection_t* XcbConnection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}
#define KROMLO_X11 1
#endif
#endif
