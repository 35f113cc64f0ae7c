/*
 * Sends a group box's shortcut to a control inside it: event() catches the shortcut and focuses
 * what FirstControl() finds.
 */
#include "controls/GroupBox.h"

#include <QEvent>

TGroupBox::TGroupBox(QWidget* parent) : QGroupBox(parent) {}

QWidget* TGroupBox::FirstControl() const {
    if (firstControl_)
        return firstControl_;
    // The focus chain is a ring through the window, so the search ends on returning to this box.
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (!isAncestorOf(w))
            continue;
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(window()))
            return w;
    }
    return nullptr;
}

bool TGroupBox::event(QEvent* e) {
    if (e->type() == QEvent::Shortcut) {
        if (QWidget* w = FirstControl())
            w->setFocus(Qt::ShortcutFocusReason);
        return true;
    }
    return QGroupBox::event(e);
}
