#include "controls/ScrollBar.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QWheelEvent>

TScrollBar::TScrollBar(QWidget* parent) : QScrollBar(Qt::Horizontal, parent) {
    setFocusPolicy(Qt::WheelFocus);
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
    triggerAction(action);
    e->accept();
}

// The wheel moves the bar as a press on it does, and like a press it first
// gives the bar the focus: the window acts on a bar's change only while a bar
// is its focused control, so a bar moved without it would leave the color
// behind. Qt moves the focus itself only for the wheel events of the desktop,
// not for those sent from within the program.
void TScrollBar::wheelEvent(QWheelEvent* e) {
    if (window()->focusWidget() != this)
        setFocus(Qt::MouseFocusReason);
    QScrollBar::wheelEvent(e);
}

// The styles draw no focus on a scroll bar, so a focused one would look like
// any other: the mark goes over the whole bar, on top of what the style drew.
void TScrollBar::paintEvent(QPaintEvent* e) {
    QScrollBar::paintEvent(e);
    if (!hasFocus())
        return;
    QPainter p(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.backgroundColor = palette().color(QPalette::Window);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &p, this);
}
