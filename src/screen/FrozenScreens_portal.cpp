#include "screen/FrozenScreens.h"

#include "screen/PortalFreeze.h"
#include "screen/ScreenCopy.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

// How long the capture waits at most for the portal's picture, in
// milliseconds. A desktop takes well under a second to answer; one that asks
// the user first (a sandboxed program's first capture on some desktops)
// waits for the answer, which takes a person a while.
constexpr int kPortalWaitMs = 30000;
// How long the compositor's copy of its outputs may take: a frame or two.
constexpr int kScreenCopyWaitMs = 2000;

bool WaylandSession() {
    // "wayland", or "wayland-egl" and the like when named by hand.
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

std::vector<QImage> FreezeDesktopFromPortal(const QList<QScreen*>& screens, GrabFailure& failure) {
    failure = GrabFailure::Refused;
    const PortalScreenshot shot = RequestPortalScreenshotWithoutOwnWindows(kPortalWaitMs);
    if (shot.outcome != PortalOutcome::Picture) {
        failure = PortalGrabFailure(shot.outcome);
        return {};
    }
    std::vector<ScreenPlace> places;
    for (const QScreen* screen : screens)
        places.push_back({screen->geometry(), screen->devicePixelRatio()});
    return SplitDesktopPicture(shot.picture, places);
}

} // namespace

std::vector<QImage> FreezeDesktopUnhooked(const QList<QScreen*>& screens, GrabFailure& failure) {
    failure = GrabFailure::Refused;
    if (!WaylandSession())
        return GrabScreensOneByOne(screens);
    return FreezeWaylandDesktop(
        screens, failure,
        [](const QList<QScreen*>& s) { return CopyScreensFromCompositor(s, kScreenCopyWaitMs); },
        FreezeDesktopFromPortal);
}
