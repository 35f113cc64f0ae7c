#include "controls/ContextMenuKey.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

bool OpenContextMenuOnShiftF10(QWidget* window, QKeyEvent* e) {
    if (e->key() != Qt::Key_F10 || e->modifiers() != Qt::ShiftModifier)
        return false;
    e->accept();
    // The window's handle finds the focused control and the place of its menu
    // as it does for the menu key.
    if (QWindow* handle = window->window()->windowHandle()) {
        QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(), QPoint(), Qt::NoModifier);
        QCoreApplication::sendEvent(handle, &request);
    }
    return true;
}
