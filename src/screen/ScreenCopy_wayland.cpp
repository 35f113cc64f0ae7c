/*
 * Opens a private connection to the compositor, finds the output behind each screen, has it copied
 * into shared memory and turns the copies into pictures. Control runs in three waits under one
 * deadline: a round trip that finds the interfaces, a second that describes the outputs, then a
 * loop that creates buffers and asks for copies as the frames describe themselves. The event
 * handlers only record what they hear in Output and Connection, and the main function acts on
 * those records. The result is all or nothing: it holds a picture for each screen or none.
 */
#include "screen/ScreenCopy.h"

#include <QDeadlineTimer>
#include <QScreen>

#include <cerrno>
#include <memory>

#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include "wlr-screencopy-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"

// The copy speaks to the compositor on a connection of its own rather than
// on Qt's: Qt 6.4 hands out its wl_display only through its private
// platform headers, which would tie the program to one exact Qt build, and
// Qt reads its connection on a thread of its own, where a bounded wait of
// ours would compete with it for the socket. The order of the two
// connections' requests is not defined, so the capture checks that a hidden
// window no longer shows (PicturesShowHiddenWindows) in any case.

namespace {

// The interface versions the program knows.
constexpr std::uint32_t kScreencopyVersion = 3; // buffer_done since 3
// Each interface is bound at the lower of the compositor's version and the one known here, so no
// event arrives that the listener tables have no entry for. Raising a number means adding the new
// events' handlers to its table.
constexpr std::uint32_t kXdgOutputVersion = 3;  // name since 2
constexpr std::uint32_t kOutputVersion = 4;     // name since 4

// One output of the compositor and, once asked, its copy.
struct Output {
    // The listeners hold a raw pointer to this object, so it must stay at one address while the
    // connection lives; Connection therefore keeps outputs by unique_ptr, and the vector may grow
    // freely.
    wl_output* output = nullptr;
    zxdg_output_v1* xdg = nullptr;
    QString name;
    QPoint logicalPosition;
    // Without this flag the default position (0, 0) would pass for a real one and match the screen
    // at the desktop's origin.
    bool placed = false; // logicalPosition came from xdg-output
    std::int32_t transform = WL_OUTPUT_TRANSFORM_NORMAL;

    zwlr_screencopy_frame_v1* frame = nullptr;
    // Set once the frame has described a shared memory buffer; format, size and stride mean
    // nothing before that.
    bool shmOffered = false;
    std::uint32_t format = 0;
    QSize size;
    std::uint32_t stride = 0;
    bool buffersKnown = false; // every buffer kind told: the copy may be asked
    // Keeps the wait loop, which visits each output many times, from making a second buffer or
    // asking for a second copy.
    bool copyAsked = false;
    bool ready = false;
    // Set by the compositor's failed event or when no buffer could be made here; either way the
    // output counts as finished.
    bool failed = false;
    std::uint32_t flags = 0;
    // MAP_FAILED rather than null marks "no mapping", as mmap returns it on failure, so the
    // destructor needs one test for both never mapped and failed.
    void* memory = MAP_FAILED;
    std::size_t bytes = 0;
    wl_buffer* buffer = nullptr;

    ~Output() {
        if (buffer)
            wl_buffer_destroy(buffer);
        if (memory != MAP_FAILED)
            munmap(memory, bytes);
        if (frame)
            zwlr_screencopy_frame_v1_destroy(frame);
        if (xdg)
            zxdg_output_v1_destroy(xdg);
        // The release request exists only from a certain version of wl_output on; an older object
        // can only be dropped on the client's side.
        if (output) {
            if (wl_output_get_version(output) >= WL_OUTPUT_RELEASE_SINCE_VERSION)
                wl_output_release(output);
            else
                wl_output_destroy(output);
        }
    }
};

// Owns the connection and all that was bound on it. CopyScreensFromCompositor keeps it as a local,
// so each early return closes everything.
struct Connection {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_shm* shm = nullptr;
    zwlr_screencopy_manager_v1* manager = nullptr;
    std::uint32_t managerVersion = 0;
    zxdg_output_manager_v1* xdgManager = nullptr;
    std::vector<std::unique_ptr<Output>> outputs;

    ~Connection() {
        // Cleared by hand, since members are destroyed only after this body has run: by then the
        // display would be disconnected, and the outputs' destroy requests need it.
        outputs.clear();
        if (xdgManager)
            zxdg_output_manager_v1_destroy(xdgManager);
        if (manager)
            zwlr_screencopy_manager_v1_destroy(manager);
        if (shm)
            wl_shm_destroy(shm);
        if (registry)
            wl_registry_destroy(registry);
        if (display)
            wl_display_disconnect(display);
    }
};

// --- the outputs' events ------------------------------------------------------

void OutputGeometry(void* data, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                    std::int32_t, const char*, const char*, std::int32_t transform) {
    static_cast<Output*>(data)->transform = transform;
}
// The empty handlers must stay: libwayland aborts the program when an event arrives whose listener
// entry is null.
void OutputMode(void*, wl_output*, std::uint32_t, std::int32_t, std::int32_t, std::int32_t) {}
void OutputDone(void*, wl_output*) {}
// Not the OutputScale of ScreenCopy.h, from which the argument types tell it apart. The
// whole-number scale told here is ignored, as the copy's size gives the fractional one.
void OutputScale(void*, wl_output*, std::int32_t) {}
void OutputName(void* data, wl_output*, const char* name) {
    auto* output = static_cast<Output*>(data);
    // The name from xdg-output wins in whichever order the two arrive: this handler fills only an
    // empty name, while XdgName overwrites.
    if (output->name.isEmpty())
        output->name = QString::fromUtf8(name);
}
void OutputDescription(void*, wl_output*, const char*) {}
const wl_output_listener kOutputListener = {OutputGeometry, OutputMode, OutputDone,
                                            OutputScale,    OutputName, OutputDescription};

void XdgPosition(void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y) {
    auto* output = static_cast<Output*>(data);
    output->logicalPosition = QPoint(x, y);
    output->placed = true;
}
void XdgSize(void*, zxdg_output_v1*, std::int32_t, std::int32_t) {}
void XdgDone(void*, zxdg_output_v1*) {}
void XdgName(void* data, zxdg_output_v1*, const char* name) {
    static_cast<Output*>(data)->name = QString::fromUtf8(name);
}
void XdgDescription(void*, zxdg_output_v1*, const char*) {}
const zxdg_output_v1_listener kXdgListener = {XdgPosition, XdgSize, XdgDone, XdgName,
                                              XdgDescription};

// --- the copies' events ------------------------------------------------------

void FrameBuffer(void* data, zwlr_screencopy_frame_v1* frame, std::uint32_t format,
                 std::uint32_t width, std::uint32_t height, std::uint32_t stride) {
    // Only takes notes; the buffer itself is made in the wait loop of CopyScreensFromCompositor.
    // From version 3 on further buffer kinds may follow, so there buffersKnown waits for
    // FrameBufferDone.
    auto* output = static_cast<Output*>(data);
    output->shmOffered = true;
    output->format = format;
    output->size = QSize(int(width), int(height));
    output->stride = stride;
    // Before version 3 the one buffer kind is told alone.
    if (zwlr_screencopy_frame_v1_get_version(frame) < 3)
        output->buffersKnown = true;
}
void FrameFlags(void* data, zwlr_screencopy_frame_v1*, std::uint32_t flags) {
    static_cast<Output*>(data)->flags = flags;
}
void FrameReady(void* data, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t,
                std::uint32_t) {
    static_cast<Output*>(data)->ready = true;
}
void FrameFailed(void* data, zwlr_screencopy_frame_v1*) {
    static_cast<Output*>(data)->failed = true;
}
void FrameDamage(void*, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t, std::uint32_t,
                 std::uint32_t) {}
void FrameDmabuf(void*, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t, std::uint32_t) {}
void FrameBufferDone(void* data, zwlr_screencopy_frame_v1*) {
    static_cast<Output*>(data)->buffersKnown = true;
}
// The entries stand in the order of the protocol's events, not by name, so the order must be kept.
const zwlr_screencopy_frame_v1_listener kFrameListener = {
    FrameBuffer, FrameFlags, FrameReady, FrameFailed, FrameDamage, FrameDmabuf, FrameBufferDone};

// --- the globals ---------------------------------------------------------------

void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
            std::uint32_t version) {
    auto* c = static_cast<Connection*>(data);
    const QByteArray kind(interface);
    // The first global of each manager kind is bound and later ones are ignored, while each
    // wl_output gets an Output of its own.
    if (kind == wl_shm_interface.name && !c->shm) {
        c->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (kind == zwlr_screencopy_manager_v1_interface.name && !c->manager) {
        c->managerVersion = std::min(version, kScreencopyVersion);
        c->manager = static_cast<zwlr_screencopy_manager_v1*>(wl_registry_bind(
            registry, name, &zwlr_screencopy_manager_v1_interface, c->managerVersion));
    } else if (kind == zxdg_output_manager_v1_interface.name && !c->xdgManager) {
        c->xdgManager = static_cast<zxdg_output_manager_v1*>(
            wl_registry_bind(registry, name, &zxdg_output_manager_v1_interface,
                             std::min(version, kXdgOutputVersion)));
    } else if (kind == wl_output_interface.name) {
        auto output = std::make_unique<Output>();
        output->output = static_cast<wl_output*>(wl_registry_bind(
            registry, name, &wl_output_interface, std::min(version, kOutputVersion)));
        // The listener is attached right after the bind, before any event of the output can be
        // dispatched, so no name or transform is lost.
        wl_output_add_listener(output->output, &kOutputListener, output.get());
        c->outputs.push_back(std::move(output));
    }
}
void GlobalRemove(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener kRegistryListener = {Global, GlobalRemove};

// Handles the compositor's events until `done` holds, within `deadline`;
// false when the time runs out or the connection fails.
template <typename Done>
bool DispatchUntil(wl_display* display, const QDeadlineTimer& deadline, Done done) {
    for (;;) {
        // Runs the handlers of events already queued. As done is tested next and the clock only
        // later, a condition that already holds succeeds even when the time is up.
        if (wl_display_dispatch_pending(display) < 0)
            return false;
        if (done())
            return true;
        // Announces the read before the poll, and refuses while events are still queued. Each
        // success must be paired with wl_display_read_events or wl_display_cancel_read, which is
        // why the exits below cancel.
        if (wl_display_prepare_read(display) != 0)
            continue; // events came in meanwhile
        // Requests sit in a buffer until flushed; without this the poll would wait for answers to
        // questions never sent. EAGAIN means that the socket is full, and the rest stays buffered
        // for the next pass.
        if (wl_display_flush(display) < 0 && errno != EAGAIN) {
            wl_display_cancel_read(display);
            return false;
        }
        pollfd fd = {wl_display_get_fd(display), POLLIN, 0};
        // 0 means expired. A deadline without end gives -1, which poll also takes as waiting
        // without limit.
        const qint64 left = deadline.remainingTime();
        if (left == 0 || poll(&fd, 1, int(left)) <= 0) {
            wl_display_cancel_read(display);
            return false;
        }
        // Only moves events from the socket to the queue; their handlers run at the top of the
        // next pass.
        if (wl_display_read_events(display) < 0)
            return false;
    }
}

// Once the compositor has handled every request sent so far and answered
// them; false when it has not within `deadline`.
void SyncDone(void* data, wl_callback*, std::uint32_t) {
    *static_cast<bool*>(data) = true;
}
const wl_callback_listener kSyncListener = {SyncDone};

bool Roundtrip(wl_display* display, const QDeadlineTimer& deadline) {
    bool done = false;
    wl_callback* callback = wl_display_sync(display);
    wl_callback_add_listener(callback, &kSyncListener, &done);
    const bool answered = DispatchUntil(display, deadline, [&done] { return done; });
    // After a timeout the answer may still arrive; destroying the callback keeps it from writing
    // to done, which ends with this function.
    wl_callback_destroy(callback);
    return answered;
}

// The largest copy the program takes: the pool's size is a signed 32-bit
// number of bytes.
constexpr std::size_t kMaxCopyBytes = 0x7FFFFFFF;

// Shared memory for the output's copy, as the compositor described it.
bool MakeBuffer(wl_shm* shm, Output& output) {
    // For 1920 x 1080 pixels at 7680 bytes a row this is 8294400 bytes. The checks below also
    // bound the stride: with at least one row it is no larger than the total, so its later casts
    // to a signed int keep their value.
    output.bytes = std::size_t(output.stride) * std::size_t(output.size.height());
    if (output.size.isEmpty() || output.stride < std::uint32_t(output.size.width()) * 4 ||
        output.bytes > kMaxCopyBytes)
        return false;
    const int fd = memfd_create("kromlo-screen-copy", MFD_CLOEXEC);
    if (fd < 0)
        return false;
    bool made = false;
    // A new memory file is empty, and touching a mapping beyond the file's end would kill the
    // program, so it gets its size before it is mapped.
    if (ftruncate(fd, off_t(output.bytes)) == 0) {
        output.memory = mmap(nullptr, output.bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (output.memory != MAP_FAILED) {
            wl_shm_pool* pool = wl_shm_create_pool(shm, fd, std::int32_t(output.bytes));
            output.buffer =
                wl_shm_pool_create_buffer(pool, 0, output.size.width(), output.size.height(),
                                          std::int32_t(output.stride), output.format);
            // The buffer keeps the pool's memory alive, so the pool is not needed past this point.
            wl_shm_pool_destroy(pool);
            made = output.buffer != nullptr;
        }
    }
    // The mapping outlives the descriptor, and libwayland has duplicated it for the request, so
    // closing it before the flush is fine.
    close(fd);
    return made;
}

// The compositor's output that shows `screen`: the one of its name, else the
// one at its place on the desktop.
Output* OutputOf(const Connection& c, const QScreen* screen) {
    // All names are tried before any position, so a match by place never beats a match by name on
    // a later output.
    for (const auto& output : c.outputs)
        if (!output->name.isEmpty() && output->name == screen->name())
            return output.get();
    for (const auto& output : c.outputs)
        if (output->placed && output->logicalPosition == screen->geometry().topLeft())
            return output.get();
    return nullptr;
}

} // namespace

ScreenCopy CopyScreensFromCompositor(const QList<QScreen*>& screens, int maxWaitMs) {
    ScreenCopy result;
    // One deadline covers all the waits together; a slow first round trip leaves less time for the
    // copies.
    const QDeadlineTimer deadline(maxWaitMs);
    Connection c;
    c.display = wl_display_connect(nullptr);
    if (!c.display)
        return result; // no compositor of our own to ask
    c.registry = wl_display_get_registry(c.display);
    wl_registry_add_listener(c.registry, &kRegistryListener, &c);
    // Up to here a failure leaves offered false, and FreezeWaylandDesktop goes to the portal
    // without a warning. Once offered is true, each failure carries a reason to be logged.
    if (!Roundtrip(c.display, deadline))
        return result;
    if (!c.manager || !c.shm)
        return result;
    result.offered = true;

    for (const auto& output : c.outputs) {
        if (c.xdgManager) {
            // Asked for all outputs before the one round trip that answers them. Without the xdg
            // manager no output is placed, and only names from wl_output can match.
            output->xdg = zxdg_output_manager_v1_get_xdg_output(c.xdgManager, output->output);
            zxdg_output_v1_add_listener(output->xdg, &kXdgListener, output.get());
        }
    }
    // The outputs' own events (name, transform) and xdg-output's.
    if (!Roundtrip(c.display, deadline)) {
        result.failure = QStringLiteral("the compositor did not describe its outputs");
        return result;
    }
    if (screens.isEmpty()) {
        result.failure = QStringLiteral("Qt knows no screen");
        return result;
    }

    std::vector<Output*> asked;
    for (const QScreen* screen : screens) {
        Output* output = OutputOf(c, screen);
        if (!output) {
            result.failure =
                QStringLiteral("no output of the compositor shows screen %1").arg(screen->name());
            return result;
        }
        // The rows are copied as they lie and never turned, so a rotated output is left to the
        // portal.
        if (output->transform != WL_OUTPUT_TRANSFORM_NORMAL) {
            result.failure = QStringLiteral("output %1 is rotated or flipped").arg(output->name);
            return result;
        }
        // Two screens that resolve to the same output share one frame and one copy; asked then
        // holds that output twice.
        if (!output->frame) {
            // overlay_cursor 0: the pointer is not in the picture.
            output->frame = zwlr_screencopy_manager_v1_capture_output(c.manager, 0, output->output);
            zwlr_screencopy_frame_v1_add_listener(output->frame, &kFrameListener, output);
        }
        asked.push_back(output);
    }

    // Each copy is asked as soon as its buffer is known, so the compositor
    // copies every output in the same frame where it can.
    const bool copied = DispatchUntil(c.display, deadline, [&] {
        // This condition also does the work: each time events have been handled, it asks for the
        // copies whose buffers have become known.
        bool all = true;
        for (Output* output : asked) {
            if (output->buffersKnown && !output->copyAsked && !output->failed) {
                // Set before the attempt, so that a buffer that cannot be made is not tried again
                // on the next pass.
                output->copyAsked = true;
                if (!output->shmOffered || !MakeBuffer(c.shm, *output)) {
                    output->failed = true;
                    continue;
                }
                zwlr_screencopy_frame_v1_copy(output->frame, output->buffer);
            }
            // A failure does not end the wait early: the loop runs until each output is ready or
            // failed, or the time is up.
            all = all && (output->ready || output->failed);
        }
        return all;
    });
    if (!copied) {
        result.failure =
            QStringLiteral("the compositor did not copy the outputs within %1 ms").arg(maxWaitMs);
        return result;
    }

    // Filled apart from result and handed over only at the end, so an early return never leaves a
    // partial list.
    std::vector<QImage> pictures;
    for (qsizetype i = 0; i < screens.size(); ++i) {
        const QScreen* screen = screens[i];
        // The loop above added exactly one entry for each screen or returned, so the same index
        // serves both lists.
        const Output& output = *asked[std::size_t(i)];
        if (output.failed) {
            if (!output.shmOffered)
                result.failure =
                    QStringLiteral("the compositor offers no copy of output %1 in shared memory")
                        .arg(output.name);
            else if (!output.buffer)
                result.failure =
                    QStringLiteral("no shared memory for the copy of %1 (%2x%3, %4 bytes a row)")
                        .arg(output.name)
                        .arg(output.size.width())
                        .arg(output.size.height())
                        .arg(output.stride);
            else
                result.failure =
                    QStringLiteral("the compositor did not copy output %1").arg(output.name);
            return result;
        }
        // The pixels are copied into the picture's own memory, so it outlives the mapping, which
        // goes with the connection.
        QImage picture = PictureFromSharedMemory(
            static_cast<const uchar*>(output.memory), output.size, int(output.stride),
            output.format, (output.flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT) != 0);
        if (picture.isNull()) {
            result.failure = QStringLiteral("the copy of output %1 comes in pixel format 0x%2")
                                 .arg(output.name)
                                 .arg(output.format, 0, 16);
            return result;
        }
        // With 1280 x 720 device pixels, 853 x 480 logical ones and a Qt ratio of 2, the width
        // allows about 1.4988 to 1.5023 and the height about 1.4969 to 1.5031. 2 lies outside, as
        // does 2/1; 3/2 fits, so the scale is 1.5.
        const qreal scale =
            OutputScale(picture.size(), screen->geometry().size(), screen->devicePixelRatio());
        if (scale == 0) {
            result.failure = QStringLiteral("the copy of output %1 (%2x%3) does not fit its screen")
                                 .arg(output.name)
                                 .arg(picture.width())
                                 .arg(picture.height());
            return result;
        }
        // PicturesShowHiddenWindows compares this ratio with that of the window's look and skips
        // pictures that differ by more than 0.01.
        picture.setDevicePixelRatio(scale);
        pictures.push_back(std::move(picture));
    }
    result.pictures = std::move(pictures);
    return result;
}
