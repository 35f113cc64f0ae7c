#pragma once

// Private to the X11 pieces (ScreenGrab_x11.cpp, ScreenBackground_x11.cpp):
// whether a screen picture that GrabScreenArea made lives in memory shared
// with the X server, so that the server can draw it without a copy.

#include <QImage>
#include <xcb/shm.h>
#include <xcb/xcb.h>

// The server's name of the shared memory segment that holds every pixel of
// `picture` from its first byte, rows of 4 bytes a pixel without padding;
// 0 when the picture lives elsewhere (not made by a shared memory grab, or
// copied since) or the segment belongs to another connection.
xcb_shm_seg_t SharedSegmentOf(xcb_connection_t* connection, const QImage& picture);
