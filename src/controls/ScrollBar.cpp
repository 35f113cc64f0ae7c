#include "controls/ScrollBar.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionFocusRect>
#include <QStyleOptionSlider>
#include <QWheelEvent>

namespace {

// The style that draws a bar whole where the desktop's would not: Qt's own,
// which every Qt has, and which colors itself from the bar's palette, so it
// sits in a dark window as well as in a light one. One for all bars, owned by
// the application.
QStyle* WholeBarStyle() {
    static QStyle* const style = [] {
        QStyle* s = QStyleFactory::create(QStringLiteral("Fusion"));
        if (s)
            s->setParent(qApp);
        return s;
    }();
    return style;
}

} // namespace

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

bool TScrollBar::event(QEvent* e) {
    const bool handled = QScrollBar::event(e);
    if (e->type() == QEvent::Polish || e->type() == QEvent::StyleChange)
        KeepWhole();
    return handled;
}

bool TScrollBar::DrawsWhole() const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_All;
    auto part = [&](QStyle::SubControl sc) {
        return style()->subControlRect(QStyle::CC_ScrollBar, &option, sc, this);
    };
    const QRect groove = part(QStyle::SC_ScrollBarGroove);
    const int across = orientation() == Qt::Horizontal ? groove.height() : groove.width();
    const int thickness = orientation() == Qt::Horizontal ? height() : width();
    return !part(QStyle::SC_ScrollBarAddLine).isEmpty() &&
           !part(QStyle::SC_ScrollBarSubLine).isEmpty() && 2 * across >= thickness;
}

// Some desktop styles draw a scroll bar as a thin line with no arrows, meant
// to widen under the mouse (adwaita-qt draws 1 or 2 pixels at the layout's
// height): no track to click beside the thumb, nothing to aim the arrows at.
// Such a bar is drawn by a style that shows it whole.
void TScrollBar::KeepWhole() {
    if (style() == WholeBarStyle() || DrawsWhole() || !WholeBarStyle())
        return;
    setStyle(WholeBarStyle());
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
