/*
 * A horizontal scroll bar that takes keyboard focus and turns keys into slider actions itself, so
 * Left and Up lower the value in either layout direction. Value changes reach OnChange through the
 * signal.
 */
#include "platform/ScrollBar.h"

#include <QKeyEvent>

TScrollBar::TScrollBar(QWidget* parent) : QScrollBar(Qt::Horizontal, parent) {
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QAbstractSlider::valueChanged, this, &TScrollBar::OnChange);
}

void TScrollBar::keyPressEvent(QKeyEvent* e) {
    SliderAction action = SliderNoAction;
    switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        action = SliderSingleStepSub;
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        action = SliderSingleStepAdd;
        break;
    case Qt::Key_PageUp:
        action = SliderPageStepSub;
        break;
    case Qt::Key_PageDown:
        action = SliderPageStepAdd;
        break;
    case Qt::Key_Home:
        action = SliderToMinimum;
        break;
    case Qt::Key_End:
        action = SliderToMaximum;
        break;
    default:
        e->ignore();
        return;
    }
    // Keeps the value in range; at an end nothing changes, so OnChange is not called.
    triggerAction(action);
    e->accept();
}
