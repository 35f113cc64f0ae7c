#include "controls/TExtLbl.h"

#include "color/SystemColors.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr QRgb kRgbMask = 0x00FFFFFF;
constexpr QRgb kWhite = 0x00FFFFFF;

bool IsWhite(QRgb pixel) {
    return (pixel & kRgbMask) == kWhite;
}

QImage AsRgb32(const QImage& image) {
    return image.format() == QImage::Format_RGB32 ? image
                                                  : image.convertToFormat(QImage::Format_RGB32);
}

// Nearest integer, an exact half going to the even neighbour (2.5 -> 2,
// 3.5 -> 4), independent of the floating-point rounding mode in force.
double RoundHalfEven(double value) {
    const double lower = std::floor(value);
    const double fraction = value - lower;
    if (fraction > 0.5)
        return lower + 1;
    if (fraction < 0.5)
        return lower;
    return std::fmod(lower, 2.0) == 0 ? lower : lower + 1;
}

// Lowest byte of the rounded running value; the value stays within 0..255 in
// practice, the cut only guards against rounding drift.
QRgb ChannelByte(double running) {
    return QRgb(static_cast<std::int64_t>(RoundHalfEven(running)) & 0xFF);
}

// The caption as a plain label draws it: left, top, mnemonic underlined,
// tabs expanded, wrapped at word boundaries when asked.
int CaptionFlags(bool wordWrap) {
    return Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic | Qt::TextExpandTabs |
           (wordWrap ? Qt::TextWordWrap : 0);
}

// Text drawn into an image must be sized for the widget's resolution, not the
// image's default of 96 dpi, or it would not match what the label measures.
void MatchResolution(QImage& image, const QWidget* widget) {
    constexpr double kInchesPerMeter = 1 / 0.0254;
    image.setDotsPerMeterX(qRound(widget->logicalDpiX() * kInchesPerMeter));
    image.setDotsPerMeterY(qRound(widget->logicalDpiY() * kInchesPerMeter));
}

} // namespace

void PaintShadowPass(QImage& canvas, const QImage& mask, int distance, bool realShadow,
                     QRgb shadow) {
    if (canvas.format() != QImage::Format_RGB32)
        canvas.convertTo(QImage::Format_RGB32);
    const QImage ink = AsRgb32(mask);
    const int width = std::min(canvas.width(), ink.width());
    const int height = std::min(canvas.height(), ink.height());
    const std::int64_t offset = qRound64(distance * canvas.devicePixelRatio());
    // An offset as large as the picture moves every shadow pixel outside it.
    if (offset >= width || -offset >= width || offset >= height || -offset >= height)
        return;
    const int d = static_cast<int>(offset);
    const QRgb shadowPixel = 0xFF000000 | (shadow & kRgbMask);
    const int firstX = std::max(0, -d);
    const int endX = std::min(width, width - d);
    for (int y = std::max(0, -d); y < std::min(height, height - d); ++y) {
        const QRgb* source = reinterpret_cast<const QRgb*>(ink.constScanLine(y));
        const QRgb* under = reinterpret_cast<const QRgb*>(ink.constScanLine(y + d));
        QRgb* target = reinterpret_cast<QRgb*>(canvas.scanLine(y + d));
        for (int x = firstX; x < endX; ++x) {
            if (IsWhite(source[x]) || !IsWhite(under[x + d]))
                continue;
            QRgb& pixel = target[x + d];
            // Shifting the whole word right by one and masking each byte's top
            // bit halves red, green and blue at once by integer division.
            pixel = realShadow ? 0xFF000000 | ((pixel >> 1) & 0x007F7F7F) : shadowPixel;
        }
    }
}

void PaintGradationPass(QImage& canvas, int rows, TColor from, TColor to, QRgb fontColor) {
    if (rows <= 0)
        return;
    if (canvas.format() != QImage::Format_RGB32)
        canvas.convertTo(QImage::Format_RGB32);

    // Channels in the order red, green, blue: bytes 0, 1 and 2 of the value.
    const auto fromBits = static_cast<std::uint32_t>(from);
    const auto toBits = static_cast<std::uint32_t>(to);
    double running[3];
    double step[3];
    for (int c = 0; c < 3; ++c) {
        const int f = int((fromBits >> (8 * c)) & 0xFF);
        const int t = int((toBits >> (8 * c)) & 0xFF);
        running[c] = f;
        step[c] = f != t ? double(f - t) / rows : 0.0;
    }

    // Logical row k covers device rows k * ratio up to (k + 1) * ratio.
    const double ratio = canvas.devicePixelRatio();
    const int deviceRows = int(std::min<double>(canvas.height(), std::ceil(rows * ratio)));
    const QRgb match = fontColor & kRgbMask;
    std::vector<QRgb> rowColors;
    for (int y = 0; y < deviceRows; ++y) {
        const auto row = static_cast<std::size_t>(y / ratio);
        if (row >= std::size_t(rows))
            break;
        while (rowColors.size() <= row) {
            for (int c = 0; c < 3; ++c)
                running[c] -= step[c];
            rowColors.push_back(qRgb(int(ChannelByte(running[0])), int(ChannelByte(running[1])),
                                     int(ChannelByte(running[2]))));
        }
        const QRgb color = rowColors[row];
        QRgb* line = reinterpret_cast<QRgb*>(canvas.scanLine(y));
        for (int x = 0; x < canvas.width(); ++x) {
            if ((line[x] & kRgbMask) == match)
                line[x] = color;
        }
    }
}

TGraphicLabel::TGraphicLabel(QWidget* parent) : QWidget(parent) {
    // Every paint covers the whole control, the background included.
    setAttribute(Qt::WA_OpaquePaintEvent);
    AdjustBounds();
}

void TGraphicLabel::setShadow(bool value) {
    shadow_ = value;
    repaint();
}

void TGraphicLabel::setShadowDistance(int value) {
    shadowDistance_ = value;
    if (shadow_)
        repaint();
}

void TGraphicLabel::setShadowColor(TColor value) {
    shadowColor_ = value;
    if (shadow_)
        repaint();
}

void TGraphicLabel::setRealShadow(bool value) {
    realShadow_ = value;
    if (shadow_)
        repaint();
}

void TGraphicLabel::setGFromColor(TColor value) {
    gFromColor_ = value;
    if (gradation_)
        repaint();
}

void TGraphicLabel::setGToColor(TColor value) {
    gToColor_ = value;
    if (gradation_)
        repaint();
}

// Switching the gradient off only stores the flag: it stays on screen until
// the next paint for another reason.
void TGraphicLabel::setGradation(bool value) {
    gradation_ = value;
    if (value)
        repaint();
}

void TGraphicLabel::setCaption(const QString& value) {
    if (caption_ == value)
        return;
    caption_ = value;
    AdjustBounds();
    update();
}

void TGraphicLabel::setAutoSize(bool value) {
    autoSize_ = value;
    AdjustBounds();
}

void TGraphicLabel::setTransparent(bool value) {
    transparent_ = value;
    update();
}

void TGraphicLabel::setColor(TColor value) {
    color_ = value;
    update();
}

void TGraphicLabel::setFontColor(TColor value) {
    fontColor_ = value;
    update();
}

void TGraphicLabel::setWordWrap(bool value) {
    wordWrap_ = value;
    AdjustBounds();
    update();
}

int TGraphicLabel::FontHeight() const {
    const QFont& f = font();
    if (f.pixelSize() > 0)
        return f.pixelSize();
    return qRound(f.pointSizeF() * logicalDpiY() / 72.0);
}

QSize TGraphicLabel::sizeHint() const {
    // An empty caption still measures one line, so the label stays clickable.
    const QString text = caption_.isEmpty() ? QStringLiteral(" ") : caption_;
    const QFontMetrics metrics(font(), this);
    const QRect bounds = metrics.boundingRect(QRect(0, 0, wordWrap_ ? width() : 0, 0),
                                              CaptionFlags(wordWrap_), text);
    return QSize(wordWrap_ ? width() : bounds.width(), bounds.height());
}

void TGraphicLabel::AdjustBounds() {
    updateGeometry();
    if (autoSize_)
        resize(sizeHint());
}

void TGraphicLabel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        AdjustBounds();
        update();
    }
}

void TGraphicLabel::mousePressEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    // Taken here, so the press does not also reach the widget beneath.
    event->accept();
    emit MouseDown(event->button(), event->modifiers(), int(std::floor(at.x())),
                   int(std::floor(at.y())));
}

void TGraphicLabel::paintEvent(QPaintEvent* /*event*/) {
    // The effects read back what is painted, so the control is composed in an
    // image of its own size (in device pixels) and then shown in one piece.
    const qreal ratio = devicePixelRatio();
    QImage canvas(size() * ratio, QImage::Format_RGB32);
    if (canvas.isNull())
        return;
    canvas.setDevicePixelRatio(ratio);
    MatchResolution(canvas, this);

    if (transparent_)
        PaintBackdrop(canvas);
    else
        canvas.fill(ResolveColor(color_));
    {
        QPainter painter(&canvas);
        DrawCaption(painter);
    }
    if (shadow_)
        PaintShadow(canvas);
    if (gradation_)
        PaintGradation(canvas);

    QPainter(this).drawImage(0, 0, canvas);
}

// What a see-through label shows: the parent's own painting (without its
// children) and every sibling stacked below this label that overlaps it.
void TGraphicLabel::PaintBackdrop(QImage& canvas) const {
    canvas.fill(palette().color(QPalette::Window));
    QWidget* parent = parentWidget();
    if (!parent || isWindow())
        return;
    const QRect area = geometry();
    parent->render(&canvas, QPoint(), QRegion(area), QWidget::DrawWindowBackground);
    // Children are listed bottom to top; the ones after this label lie above it.
    for (QObject* child : parent->children()) {
        if (child == this)
            break;
        auto* sibling = qobject_cast<QWidget*>(child);
        if (!sibling || sibling->isWindow() || sibling->isHidden())
            continue;
        const QRect overlap = sibling->geometry() & area;
        if (overlap.isEmpty())
            continue;
        sibling->render(&canvas, overlap.topLeft() - area.topLeft(),
                        QRegion(overlap.translated(-sibling->pos())), QWidget::DrawChildren);
    }
}

void TGraphicLabel::DrawCaption(QPainter& painter) const {
    painter.setFont(font());
    const int flags = CaptionFlags(wordWrap_);
    if (isEnabled()) {
        painter.setPen(ResolveColor(fontColor_));
        painter.drawText(rect(), flags, caption_);
        return;
    }
    // A disabled caption looks engraved: a light copy one pixel down and right
    // under a shadow-colored one.
    painter.setPen(ResolveColor(clBtnHighlight));
    painter.drawText(rect().translated(1, 1), flags, caption_);
    painter.setPen(ResolveColor(clBtnShadow));
    painter.drawText(rect(), flags, caption_);
}

// The mask is the caption as one plain line from the top-left corner, in the
// font color on white: ampersands and tabs are drawn as they are, nothing
// wraps. Its ink lies on the caption's own pixels for a one-line caption.
void TGraphicLabel::PaintShadow(QImage& canvas) const {
    QImage mask(canvas.size(), QImage::Format_RGB32);
    mask.setDevicePixelRatio(canvas.devicePixelRatio());
    MatchResolution(mask, this);
    mask.fill(Qt::white);
    {
        QPainter painter(&mask);
        painter.setFont(font());
        painter.setPen(ResolveColor(fontColor_));
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, caption_);
    }
    PaintShadowPass(canvas, mask, shadowDistance_, realShadow_, ResolveColor(shadowColor_).rgb());
}

void TGraphicLabel::PaintGradation(QImage& canvas) const {
    PaintGradationPass(canvas, FontHeight(), gFromColor_, gToColor_,
                       ResolveColor(fontColor_).rgb());
}
