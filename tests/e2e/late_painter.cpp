// A window that covers the whole X screen and repaints late, as a busy
// toolkit program does: the X server leaves an uncovered part of it as it
// was (the window has no background of its own), and the window fills
// itself with one color some milliseconds after it is told to repaint.
//
//   kromlo_late_painter RRGGBB DELAY_MS     repaints DELAY_MS after each request
//   kromlo_late_painter RRGGBB never        paints once when first shown, then never
//
// It lies beneath every window that maps after it and stays there (it is not
// managed by a window manager, nor does it raise itself). Runs until killed.

#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>

namespace {

using Clock = std::chrono::steady_clock;

int Usage() {
    std::fprintf(stderr, "usage: kromlo_late_painter RRGGBB DELAY_MS|never\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 || std::strlen(argv[1]) != 6)
        return Usage();
    char* end = nullptr;
    const unsigned long rgb = std::strtoul(argv[1], &end, 16);
    if (*end != '\0')
        return Usage();
    const bool never = std::strcmp(argv[2], "never") == 0;
    const long delayMs = never ? 0 : std::strtol(argv[2], &end, 10);
    if (!never && (*end != '\0' || delayMs < 0))
        return Usage();

    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "kromlo_late_painter: no X display\n");
        return 1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    // A 24-bit TrueColor screen takes the pixel as 0xRRGGBB.
    const xcb_window_t window = xcb_generate_id(c);
    const std::uint32_t values[] = {1, XCB_EVENT_MASK_EXPOSURE};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, screen->width_in_pixels,
                      screen->height_in_pixels, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    const char title[] = "kromlo_late_painter";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        sizeof title - 1, title);
    const xcb_gcontext_t gc = xcb_generate_id(c);
    const std::uint32_t foreground = std::uint32_t(rgb);
    xcb_create_gc(c, gc, window, XCB_GC_FOREGROUND, &foreground);
    xcb_map_window(c, window);
    xcb_flush(c);

    bool painted = false;
    bool pending = false;
    Clock::time_point due;
    pollfd fd = {xcb_get_file_descriptor(c), POLLIN, 0};
    for (;;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            if ((event->response_type & 0x7F) == XCB_EXPOSE && !pending && !(never && painted)) {
                pending = true;
                due = Clock::now() + std::chrono::milliseconds(never ? 0 : delayMs);
            }
            std::free(event);
        }
        if (xcb_connection_has_error(c))
            return 1;
        int waitMs = -1;
        if (pending) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(due - Clock::now()).count();
            if (left <= 0) {
                const xcb_rectangle_t all = {0, 0, screen->width_in_pixels,
                                             screen->height_in_pixels};
                xcb_poly_fill_rectangle(c, window, gc, 1, &all);
                xcb_flush(c);
                pending = false;
                painted = true;
                continue;
            }
            waitMs = int(left);
        }
        poll(&fd, 1, waitMs);
    }
}
