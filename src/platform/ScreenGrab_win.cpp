#include "platform/ScreenGrab.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QWindow>

// The desktop window manager composes the screen and may let a hidden window
// fade out, so the place of each hidden window is watched until it is still.
void WaitUntilHiddenWindowsGone(int maxMs) {
    QElapsedTimer clock;
    clock.start();
    QCoreApplication::processEvents();
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        const Qt::WindowType type = window->type();
        if (window->isVisible() || !window->handle() ||
            (type != Qt::Window && type != Qt::Dialog) || !window->screen())
            continue;
        WaitUntilAreaSettles(window->screen(), window->frameGeometry(),
                             maxMs - int(clock.elapsed()));
    }
}

void ShowScreenAsBackground(QWidget*, QScreen*) {}
