#include "controls/Magnifier.h"

#include <QFontDatabase>
#include <QPainter>

namespace {

// The magnifier keeps one look over every picture: a dark band with light
// text, a dark border, and a mid grey where the picture ends.
constexpr QRgb kBorder = 0xFF202020;
constexpr QRgb kBand = 0xFF202020;
constexpr QRgb kText = 0xFFFFFFFF;
constexpr QRgb kBeyondPicture = 0xFF808080;

QFont LineFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(kMagnifierLineHeight - 3);
    return font;
}

} // namespace

TMagnifier::TMagnifier(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Every paint covers the whole rectangle, so nothing beneath is drawn
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFont(LineFont());
    hide();
}

void TMagnifier::setView(const MagnifierView& view) {
    view_ = view;
    if (view_.isNull()) {
        hide();
        return;
    }
    setGeometry(view_.rect);
    update();
    show();
}

void TMagnifier::paintEvent(QPaintEvent*) {
    if (view_.isNull())
        return;
    QPainter painter(this);
    painter.translate(-view_.rect.topLeft());
    painter.fillRect(view_.rect, QColor(kBorder));
    painter.fillRect(view_.zoom, QColor(kBeyondPicture));
    // A whole-number zoom without smoothing: each pixel one flat square.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(view_.zoom, view_.pixels);
    const QRect ring =
        view_.framed.adjusted(-kMagnifierFrame, -kMagnifierFrame, kMagnifierFrame, kMagnifierFrame);
    const QColor frame(view_.frameColor);
    painter.fillRect(QRect(ring.topLeft(), QSize(ring.width(), kMagnifierFrame)), frame);
    painter.fillRect(QRect(QPoint(ring.left(), ring.bottom() + 1 - kMagnifierFrame),
                           QSize(ring.width(), kMagnifierFrame)),
                     frame);
    painter.fillRect(QRect(ring.topLeft(), QSize(kMagnifierFrame, ring.height())), frame);
    painter.fillRect(QRect(QPoint(ring.right() + 1 - kMagnifierFrame, ring.top()),
                           QSize(kMagnifierFrame, ring.height())),
                     frame);
    painter.fillRect(view_.lines, QColor(kBand));
    painter.setPen(QColor(kText));
    const QRect first(view_.lines.topLeft(), QSize(view_.lines.width(), kMagnifierLineHeight));
    painter.drawText(first, Qt::AlignCenter, view_.hexLine);
    painter.drawText(first.translated(0, kMagnifierLineHeight), Qt::AlignCenter, view_.placeLine);
}
