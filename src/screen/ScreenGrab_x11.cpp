#include "screen/ScreenGrab.h"

#include "screen/SharedPicture_x11.h"
#include "screen/XcbConnection_x11.h"

#include <QPixmap>
#include <QScreen>
#include <QSysInfo>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>

namespace {

// Where the X server's answer does not fit a Format_RGB32 picture, or the
// program does not run on X11 (one build serves Wayland too), Qt reads it.
QImage GrabAreaWithQt(QScreen* screen, const QRect& area) {
    if (area == screen->geometry())
        return screen->grabWindow(0).toImage();
    const QPoint offset = area.topLeft() - screen->geometry().topLeft();
    return screen->grabWindow(0, offset.x(), offset.y(), area.width(), area.height()).toImage();
}

// Whether the server has refused shared memory before (a server on another
// machine, or in another IPC namespace, cannot attach the program's memory):
// then every later grab goes the plain way at once.
bool sharedMemoryRefused = false;

// Below this many bytes a plain GetImage costs less than setting up shared
// memory (the looks at a hidden window's place are this small).
constexpr std::size_t kSharedMemoryMinBytes = std::size_t(2) << 20;

// A shared memory segment that both the program and the X server have
// attached.
struct SharedSegment {
    xcb_connection_t* connection = nullptr;
    xcb_shm_seg_t name = 0; // the server's name for it
    void* memory = nullptr;
    std::size_t bytes = 0;
};

// The segment of the last screen picture, kept once the picture is freed for
// the next grab of the same size. A fresh segment costs the server and the
// program a page fault for each of its 4 KiB pages on first touch, which
// takes longer than the copy itself; a kept one is ready. Keeping it holds
// one screen picture of memory between captures, as the heap would keep a
// freed picture for the next.
SharedSegment spare;

void Release(const SharedSegment& segment) {
    // At exit the connection may be gone; the server lets go of everything
    // of a client that leaves.
    if (segment.connection && segment.connection == XcbConnection())
        xcb_shm_detach(segment.connection, segment.name);
    shmdt(segment.memory);
}

// The segments of the pictures that live now, for SharedSegmentOf.
std::vector<const SharedSegment*> pictureSegments;

// Frees a picture's segment: kept as the spare, or let go when one is kept.
void FreeSharedPicture(void* info) {
    auto* segment = static_cast<SharedSegment*>(info);
    pictureSegments.erase(std::remove(pictureSegments.begin(), pictureSegments.end(), segment),
                          pictureSegments.end());
    if (!spare.memory)
        spare = *segment;
    else
        Release(*segment);
    delete segment;
}

// A segment of `bytes` that both sides have attached: the spare where it
// fits, a new one otherwise. Null memory where it cannot be had.
SharedSegment AttachedSegment(xcb_connection_t* connection, std::size_t bytes) {
    if (spare.memory && spare.connection == connection && spare.bytes == bytes)
        return std::exchange(spare, SharedSegment());
    if (spare.memory) {
        Release(spare);
        spare = SharedSegment();
    }
    SharedSegment segment;
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0)
        return segment;
    void* memory = shmat(id, nullptr, 0);
    if (memory == reinterpret_cast<void*>(-1)) {
        shmctl(id, IPC_RMID, nullptr);
        return segment;
    }
    const xcb_shm_seg_t name = xcb_generate_id(connection);
    xcb_generic_error_t* error = xcb_request_check(
        connection, xcb_shm_attach_checked(connection, name, std::uint32_t(id), 0));
    // Both sides have attached it or never will: it goes with the last
    // detach, also when the program ends without one.
    shmctl(id, IPC_RMID, nullptr);
    if (error) {
        std::free(error);
        sharedMemoryRefused = true;
        shmdt(memory);
        return segment;
    }
    segment.connection = connection;
    segment.name = name;
    segment.memory = memory;
    segment.bytes = bytes;
    return segment;
}

// `device` (root window coordinates) through MIT-SHM: the server writes the
// pixels straight into memory it shares with the program, and the picture
// keeps that memory as its own, so they are never sent through the
// connection nor copied in the program. Null where the server does not
// offer it or it fails.
QImage GrabThroughSharedMemory(xcb_connection_t* connection, xcb_window_t root,
                               const QRect& device) {
    const std::size_t bytes = std::size_t(device.width()) * std::size_t(device.height()) * 4;
    if (sharedMemoryRefused || bytes < kSharedMemoryMinBytes)
        return QImage();
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_shm_id);
    if (!extension || !extension->present)
        return QImage();
    const SharedSegment segment = AttachedSegment(connection, bytes);
    if (!segment.memory)
        return QImage();
    xcb_shm_get_image_reply_t* reply = xcb_shm_get_image_reply(
        connection,
        xcb_shm_get_image(connection, root, std::int16_t(device.x()), std::int16_t(device.y()),
                          std::uint16_t(device.width()), std::uint16_t(device.height()),
                          ~std::uint32_t(0), XCB_IMAGE_FORMAT_Z_PIXMAP, segment.name, 0),
        nullptr);
    const bool whole = reply && reply->size == bytes;
    std::free(reply);
    if (!whole) {
        Release(segment);
        return QImage();
    }
    auto* kept = new SharedSegment(segment);
    pictureSegments.push_back(kept);
    return QImage(static_cast<uchar*>(segment.memory), device.width(), device.height(),
                  device.width() * 4, QImage::Format_RGB32, FreeSharedPicture, kept);
}

// `device` (root window coordinates) in one GetImage: sent through the
// connection, then copied once out of the reply.
QImage GrabThroughConnection(xcb_connection_t* connection, xcb_window_t root, const QRect& device) {
    xcb_get_image_reply_t* reply = xcb_get_image_reply(
        connection,
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root, std::int16_t(device.x()),
                      std::int16_t(device.y()), std::uint16_t(device.width()),
                      std::uint16_t(device.height()), ~std::uint32_t(0)),
        nullptr);
    QImage picture;
    const std::size_t bytes = std::size_t(device.width()) * std::size_t(device.height()) * 4;
    if (reply && std::size_t(xcb_get_image_data_length(reply)) == bytes)
        picture = QImage(xcb_get_image_data(reply), device.width(), device.height(),
                         device.width() * 4, QImage::Format_RGB32)
                      .copy();
    std::free(reply);
    return picture;
}

} // namespace

xcb_shm_seg_t SharedSegmentOf(xcb_connection_t* connection, const QImage& picture) {
    const std::size_t bytes = std::size_t(picture.width()) * std::size_t(picture.height()) * 4;
    if (picture.isNull() || picture.bytesPerLine() != picture.width() * 4)
        return 0;
    for (const SharedSegment* segment : pictureSegments) {
        if (segment->connection == connection && segment->memory == picture.constBits() &&
            segment->bytes == bytes)
            return segment->name;
    }
    return 0;
}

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
    QImage picture = GrabThroughSharedMemory(connection, root->root, device);
    if (picture.isNull())
        picture = GrabThroughConnection(connection, root->root, device);
    if (picture.isNull())
        return GrabAreaWithQt(screen, area);
    picture.setDevicePixelRatio(ratio);
    return picture;
}
