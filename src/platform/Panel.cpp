/*
 * Paints a sunken panel in a settable color, turns mouse presses into signals and opens
 * popupMenu_, when set, on a context menu request.
 */
#include "platform/Panel.h"

#include "platform/SystemColors.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

TPanel::TPanel(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    setFocusPolicy(Qt::NoFocus);
    setContextMenuPolicy(Qt::DefaultContextMenu);
}

void TPanel::setColor(TColor color) {
    color_ = color;
    update();
}

void TPanel::paintEvent(QPaintEvent* e) {
    {
        // This painter must end before the base class opens its own on the same widget to draw the
        // frame.
        QPainter p(this);
        p.fillRect(rect(), ResolveColor(color_));
    }
    QFrame::paintEvent(e);
}

void TPanel::mousePressEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    emit OnMouseDown(e->button(), e->modifiers(), pos.x(), pos.y());
    e->accept();
}

void TPanel::mouseDoubleClickEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    // Qt delivers the second press only as a double click, so a left double click gives
    // OnMouseDown twice, then OnDblClick.
    emit OnMouseDown(e->button(), e->modifiers(), pos.x(), pos.y());
    if (e->button() == Qt::LeftButton)
        emit OnDblClick();
    e->accept();
}

void TPanel::contextMenuEvent(QContextMenuEvent* e) {
    if (!popupMenu_) {
        // Ignored, the request goes on to the parent widget.
        e->ignore();
        return;
    }
    const QPoint at =
        e->reason() == QContextMenuEvent::Mouse ? e->globalPos() : mapToGlobal(QPoint(0, 0));
    popupMenu_->popup(at);
    e->accept();
}
