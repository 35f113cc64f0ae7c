#include "screen/PointerPosition.h"

#include "screen/XcbConnection_x11.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

// XInput 2 event types of a press (XI_ButtonPress, XI_TouchBegin) and of a
// move (XI_Motion, XI_TouchUpdate).
constexpr std::uint16_t kXIButtonPress = 4;
constexpr std::uint16_t kXITouchBegin = 18;
constexpr std::uint16_t kXIMotion = 6;
constexpr std::uint16_t kXITouchUpdate = 19;
// In an XInput 2 device event as libxcb hands it over (with its full
// sequence number inserted after the first 32 bytes), root_x and root_y are
// 16.16 fixed-point numbers at these byte offsets.
constexpr std::size_t kXIRootXOffset = 36;
constexpr std::size_t kXIRootYOffset = 40;

// The major opcode of the XInput extension, or 0 where the server lacks it.
std::uint8_t XInputOpcode(xcb_connection_t* connection) {
    static const char kName[] = "XInputExtension";
    xcb_query_extension_reply_t* reply = xcb_query_extension_reply(
        connection, xcb_query_extension(connection, sizeof kName - 1, kName), nullptr);
    std::uint8_t opcode = 0;
    if (reply && reply->present)
        opcode = reply->major_opcode;
    std::free(reply);
    return opcode;
}

int FixedToPixel(const xcb_generic_event_t* event, std::size_t offset) {
    std::int32_t fixed;
    std::memcpy(&fixed, reinterpret_cast<const char*>(event) + offset, sizeof fixed);
    return int(std::floor(fixed / 65536.0));
}

} // namespace

// Sees every X event before Qt translates it, and keeps the root-window
// position of the latest press and of the latest move, whether it comes as a core event or, as Qt
// asks for on servers that have it, an XInput 2 event.
struct PressPositionTracker::Impl : QAbstractNativeEventFilter {
    xcb_connection_t* connection = nullptr;
    std::uint8_t xinput = 0;
    std::optional<QPoint> lastPress;
    std::optional<QPoint> lastMove;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const std::uint8_t kind = event->response_type & 0x7F;
        if (kind == XCB_BUTTON_PRESS) {
            const auto* press = reinterpret_cast<const xcb_button_press_event_t*>(event);
            lastPress = QPoint(press->root_x, press->root_y);
        } else if (kind == XCB_MOTION_NOTIFY) {
            const auto* move = reinterpret_cast<const xcb_motion_notify_event_t*>(event);
            lastMove = QPoint(move->root_x, move->root_y);
        } else if (kind == XCB_GE_GENERIC && xinput != 0) {
            const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
            if (generic->extension != xinput)
                return false;
            const QPoint root(FixedToPixel(event, kXIRootXOffset),
                              FixedToPixel(event, kXIRootYOffset));
            if (generic->event_type == kXIButtonPress || generic->event_type == kXITouchBegin)
                lastPress = root;
            else if (generic->event_type == kXIMotion || generic->event_type == kXITouchUpdate)
                lastMove = root;
        }
        return false;
    }

    // Where the pointer is now, for a press that came some other way.
    std::optional<QPoint> PointerNow() const {
        const xcb_setup_t* setup = xcb_get_setup(connection);
        std::optional<QPoint> at;
        for (auto it = xcb_setup_roots_iterator(setup); it.rem && !at; xcb_screen_next(&it)) {
            xcb_query_pointer_reply_t* reply = xcb_query_pointer_reply(
                connection, xcb_query_pointer(connection, it.data->root), nullptr);
            if (reply && reply->same_screen)
                at = QPoint(reply->root_x, reply->root_y);
            std::free(reply);
        }
        return at;
    }

    // The desktop's record of the event, else the pointer's place now, where
    // either fits what Qt reports (`global`, logical); else Qt's position,
    // rounded down.
    QPoint DevicePosition(std::optional<QPoint> recorded, QPointF global,
                          const QScreen* screen) const {
        if (recorded && DeviceMatchesLogical(*recorded, global, screen))
            return *recorded;
        const std::optional<QPoint> now = PointerNow();
        if (now && DeviceMatchesLogical(*now, global, screen))
            return *now;
        return LogicalToDevice(global, screen);
    }
};

PressPositionTracker::PressPositionTracker() {
    xcb_connection_t* connection = XcbConnection();
    if (!connection)
        return;
    impl_ = std::make_unique<Impl>();
    impl_->connection = connection;
    impl_->xinput = XInputOpcode(connection);
    QCoreApplication::instance()->installNativeEventFilter(impl_.get());
}

PressPositionTracker::~PressPositionTracker() {
    if (impl_ && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(impl_.get());
}

QPoint PressPositionTracker::PressDevicePosition(QPointF global, const QScreen* screen) const {
    if (!impl_)
        return LogicalToDevice(global, screen);
    return impl_->DevicePosition(impl_->lastPress, global, screen);
}

QPoint PressPositionTracker::MoveDevicePosition(QPointF global, const QScreen* screen) const {
    if (!impl_)
        return LogicalToDevice(global, screen);
    return impl_->DevicePosition(impl_->lastMove, global, screen);
}

bool MovePointerTo(QPoint device) {
    xcb_connection_t* connection = XcbConnection();
    if (!connection)
        return false;
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const auto root = xcb_setup_roots_iterator(setup);
    if (!root.rem)
        return false;
    // Root coordinates are the desktop's device pixels.
    xcb_warp_pointer(connection, XCB_NONE, root.data->root, 0, 0, 0, 0, std::int16_t(device.x()),
                     std::int16_t(device.y()));
    xcb_flush(connection);
    return true;
}
