#include "platform/WindowPlacement.h"

#include <QGuiApplication>

namespace {

std::optional<bool>& Pretended() {
    static std::optional<bool> can;
    return can;
}

} // namespace

bool CanPlaceWindows() {
    if (Pretended())
        return *Pretended();
    // "wayland", or "wayland-egl" and the like when named by hand.
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void SetCanPlaceWindowsForTesting(std::optional<bool> can) {
    Pretended() = can;
}
