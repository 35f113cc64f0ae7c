#include "platform/DisplayCheck.h"

#include <QByteArray>
#include <QList>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstring>

// The one Linux build runs as an X11 client or, through Qt's Wayland plugin,
// as a Wayland client. Qt tries the platforms that -platform or else
// QT_QPA_PLATFORM lists
// (separated by ';', each with optional ':options'), else X11, or Wayland
// first in a Wayland session; a platform that is no window system
// (offscreen, minimal, vnc, ...) always opens.

namespace {

bool XServerReachable() {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool ok = connection && xcb_connection_has_error(connection) == 0;
    if (connection)
        xcb_disconnect(connection);
    return ok;
}

// The compositor's socket: WAYLAND_DISPLAY (default "wayland-0"), a path of
// its own when absolute, else a name in XDG_RUNTIME_DIR.
bool WaylandReachable() {
    QByteArray path = qgetenv("WAYLAND_DISPLAY");
    if (path.isEmpty())
        path = "wayland-0";
    if (!path.startsWith('/')) {
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        if (runtime.isEmpty())
            return false;
        path = runtime + '/' + path;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (std::size_t(path.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

bool PlatformReachable(const QByteArray& name) {
    if (name == "xcb")
        return XServerReachable();
    if (name.startsWith("wayland"))
        return WaylandReachable();
    return true;
}

} // namespace

QString DisplayUnreachableReason(const QString& platform) {
    QList<QByteArray> platforms;
    const QByteArray list =
        platform.isEmpty() ? qgetenv("QT_QPA_PLATFORM") : platform.toLocal8Bit();
    for (const QByteArray& entry : list.split(';')) {
        const QByteArray name = entry.split(':').first().trimmed();
        if (!name.isEmpty())
            platforms << name;
    }
    if (platforms.isEmpty()) {
        platforms << "xcb";
        if (qgetenv("XDG_SESSION_TYPE") == "wayland")
            platforms.prepend("wayland");
    }
    for (const QByteArray& name : platforms) {
        if (PlatformReachable(name))
            return QString();
    }
    const QString x = qEnvironmentVariableIsEmpty("DISPLAY")
                          ? QStringLiteral("DISPLAY is not set")
                          : QStringLiteral("the X display '%1' cannot be opened")
                                .arg(qEnvironmentVariable("DISPLAY"));
    return QStringLiteral("no display: %1, and no Wayland compositor answers").arg(x);
}
