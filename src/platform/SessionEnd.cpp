#include "platform/SessionEnd.h"

#include "platform/EndSignals.h"

#include <QApplication>
#include <QPointer>
#include <QScopeGuard>
#include <QSessionManager>
#include <QWidget>

namespace {

// Bounds the closing of stacked windows: a window that will not close is left
// open rather than asked forever.
constexpr int kMaxStackedWindows = 32;

// Closes the top window that `top` names until none is left or one stays.
void CloseEach(QWidget* (*top)()) {
    for (int i = 0; i < kMaxStackedWindows; ++i) {
        const QPointer<QWidget> w = top();
        if (!w)
            return;
        w->close();
        if (w && top() == w)
            return;
    }
}

} // namespace

bool CloseForSessionEnd(QWidget* window) {
    static bool closing = false;
    if (closing || !window)
        return false;
    closing = true;
    const auto done = qScopeGuard([] { closing = false; });
    CloseEach(&QApplication::activePopupWidget);
    CloseEach(&QApplication::activeModalWidget);
    if (!window->close())
        return false;
    // The modal runs that were open return on their way out; none of them
    // goes on, and neither does the program's own loop.
    QCoreApplication::exit(0);
    return true;
}

void EndWithSession(QWidget* window, std::function<void()> saveNow) {
    WatchEndSignals(window, [window] { CloseForSessionEnd(window); });
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, window,
                     [saveNow = std::move(saveNow)](QSessionManager&) { saveNow(); });
}
