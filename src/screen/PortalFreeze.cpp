#include "screen/PortalFreeze.h"

#include "screen/HiddenWindows.h"
#include "screen/HiddenWindows_p.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace {

// How long the request first waits for the compositor to take the hidden
// windows off, in milliseconds: the hide reaches it once the event loop
// runs, and it shows the change a frame or two later.
constexpr int kSettleMs = 50;
// The pauses before asking again while the picture still shows a hidden
// window, in milliseconds; after the last the answer counts as it is. A
// compositor that plays a close animation is done within the first two.
constexpr int kRetryPausesMs[] = {100, 200, 400};

// Lets the event loop run for `ms` milliseconds, all but user input.
void Settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

bool ShowsAnyOf(const QImage& picture, const std::vector<HiddenWindowTrace>& traces) {
    for (const HiddenWindowTrace& trace : traces)
        if (PictureShowsLook(picture, trace.look))
            return true;
    return false;
}

} // namespace

PortalScreenshot RequestPortalScreenshotWithoutOwnWindows(int maxWaitMs) {
    const std::vector<HiddenWindowTrace> traces = HiddenWindowTraces();
    if (!traces.empty())
        Settle(kSettleMs);
    PortalScreenshot shot = RequestPortalScreenshot(maxWaitMs);
    for (const int pause : kRetryPausesMs) {
        if (shot.outcome != PortalOutcome::Picture || !ShowsAnyOf(shot.picture, traces))
            break;
        Settle(pause);
        shot = RequestPortalScreenshot(maxWaitMs);
    }
    return shot;
}

GrabFailure PortalGrabFailure(PortalOutcome outcome) {
    switch (outcome) {
    case PortalOutcome::NoPortal:
        return GrabFailure::NoPortal;
    case PortalOutcome::Cancelled:
        return GrabFailure::Cancelled;
    case PortalOutcome::NoAnswer:
        return GrabFailure::NoAnswer;
    case PortalOutcome::Unreadable:
        return GrabFailure::Unreadable;
    case PortalOutcome::Ended:
    case PortalOutcome::Picture:
        break;
    }
    return GrabFailure::Denied;
}
