#include "screen/PortalFreeze.h"

#include "screen/HiddenWindows.h"
#include "screen/HiddenWindows_p.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QTimer>

#include <memory>

namespace {

// How long the request first waits for the compositor to take the hidden
// windows off, in milliseconds: the hide reaches it once the event loop
// runs, and it shows the change a frame or two later.
constexpr int kSettleMs = 50;
// The pauses before asking again while the picture still shows a hidden
// window, in milliseconds; after the last the answer counts as it is. The
// check finds a window only as it was drawn: one caught halfway through a
// compositor's close animation (faded, shrunk) is not found.
constexpr int kRetryPausesMs[] = {100, 200, 400};
// How long the capture waits for the portal's answer before it says that it
// waits, in milliseconds: a desktop that answers at once takes well under a
// second; one that asks the user first (GNOME, until its screenshot
// permission for programs is given) takes longer.
constexpr int kWaitingAfterMs = 1500;

// The window that says that the capture waits for the desktop; Esc (or
// Cancel) gives up.
std::unique_ptr<QMessageBox> WaitingBox() {
    auto box = std::make_unique<QMessageBox>(
        QMessageBox::Information, QCoreApplication::applicationName(),
        QCoreApplication::translate("TCaptureForm",
                                    "Waiting for the desktop's picture of the screen. The "
                                    "desktop may be asking you whether programs may take "
                                    "screenshots. Esc gives up."),
        QMessageBox::Cancel);
    box->setObjectName(QStringLiteral("WaitingBox"));
    box->show();
    box->activateWindow();
    return box;
}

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
    std::vector<HiddenWindowTrace> traces = HiddenWindowTraces();
    if (!traces.empty())
        Settle(kSettleMs);
    std::unique_ptr<QMessageBox> box;
    PortalScreenshot shot = RequestPortalScreenshot(maxWaitMs, {kWaitingAfterMs, [&box] {
                                                                    box = WaitingBox();
                                                                    return box.get();
                                                                }});
    if (box) {
        // Hidden, it is one more window that the picture must not show: the
        // desktop took it after the user's answer, with the box up.
        box->hide();
        traces = HiddenWindowTraces();
    }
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
    case PortalOutcome::GaveUp:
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
