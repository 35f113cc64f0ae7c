#include "platform/Label.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

TLabel::TLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void TLabel::setAutoSize(bool on) {
    if (on && !laidOut_.isValid())
        laidOut_ = size();
    autoSize_ = on;
    fitToCaption();
}

QSize TLabel::sizeHint() const {
    // The caption and a pixel below it for the underlined letter.
    const QFontMetrics fm(font());
    return fm.size(Qt::TextShowMnemonic, text()) + QSize(0, 1);
}

void TLabel::fitToCaption() {
    if (autoSize_)
        resize(sizeHint());
}

bool TLabel::event(QEvent* e) {
    // Take no accelerator: QLabel would grab one for "&" only with a buddy,
    // but keep it that way whatever is set.
    if (e->type() == QEvent::Shortcut)
        return true;
    const bool handled = QLabel::event(e);
    if (e->type() == QEvent::FontChange || e->type() == QEvent::Polish)
        fitToCaption();
    return handled;
}

void TLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(palette().color(foregroundRole()));
    p.setFont(font());
    p.drawText(contentsRect(), int(alignment()) | Qt::TextShowMnemonic, text());
}

void TLabel::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton)
        pressed_ = true;
    QLabel::mousePressEvent(e);
}

void TLabel::mouseReleaseEvent(QMouseEvent* e) {
    const bool click = pressed_ && e->button() == Qt::LeftButton && rect().contains(e->pos());
    if (e->button() == Qt::LeftButton)
        pressed_ = false;
    QLabel::mouseReleaseEvent(e);
    if (click)
        emit OnClick();
}

void TLabel::mouseDoubleClickEvent(QMouseEvent* e) {
    // The base class hands the second press on to mousePressEvent, which
    // would arm a click for its release; that press must end in no click.
    QLabel::mouseDoubleClickEvent(e);
    if (e->button() == Qt::LeftButton) {
        pressed_ = false;
        emit OnDblClick();
    }
}
