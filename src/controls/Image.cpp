#include "controls/Image.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

TImage::TImage(QWidget* parent) : QWidget(parent) {
    // Every paint covers the exposed area itself, so Qt need not clear it
    // first: a full-screen picture is drawn once, not twice.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TImage::setPicture(const QImage& picture) {
    picture_ = picture;
    update();
}

void TImage::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect shown = picture_.isNull()
                            ? QRect()
                            : QRect(QPoint(0, 0), picture_.deviceIndependentSize().toSize());
    for (const QRect& r : event->region() - QRegion(shown))
        painter.fillRect(r, palette().window());
    if (!picture_.isNull())
        painter.drawImage(QPoint(0, 0), picture_);
}

void TImage::mousePressEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    event->accept();
    emit MouseDown(event->button(), event->modifiers(), int(std::floor(at.x())),
                   int(std::floor(at.y())));
}
