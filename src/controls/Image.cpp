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
    if (picture_.isNull())
        return;
    // Only the exposed part of the picture, one rectangle at a time: drawn
    // whole under a clip of several rectangles (a control on top of the
    // picture makes one) the painter blends it span by span, while a
    // rectangle is a plain copy of its rows. The source covers whole picture
    // pixels, so each lands on a device pixel of its own at any scale; the
    // clip keeps it within the exposed part.
    const qreal ratio = picture_.devicePixelRatio();
    for (const QRect& r : event->region() & QRegion(shown)) {
        const QRect source =
            QRectF(r.x() * ratio, r.y() * ratio, r.width() * ratio, r.height() * ratio)
                .toAlignedRect() &
            picture_.rect();
        painter.drawImage(QPointF(source.topLeft()) / ratio, picture_, QRectF(source));
    }
}

void TImage::mousePressEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    event->accept();
    emit MouseDown(event->button(), event->modifiers(), int(std::floor(at.x())),
                   int(std::floor(at.y())));
}
