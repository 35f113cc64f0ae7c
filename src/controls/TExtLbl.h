#pragma once

#include "color/TColor.h"

#include <QImage>
#include <QString>
#include <QWidget>

// The shadow pass on its own. canvas is the label as painted so far and mask
// the caption drawn as one line in its font color on white, both Format_RGB32
// of the same size and device pixel ratio. Every mask pixel that is not
// exactly white (0xFFFFFF; the alpha byte is ignored) casts a shadow onto the
// canvas pixel `distance` logical pixels to the right and down (up and left
// when negative), provided that position lies inside the mask and is white
// there. With realShadow the canvas pixel keeps its color with each of red,
// green and blue halved (integer division, 255 -> 127); otherwise it becomes
// `shadow`. No pixel is written twice and nothing outside the canvas.
void PaintShadowPass(QImage& canvas, const QImage& mask, int distance, bool realShadow,
                     QRgb shadow);

// The gradient pass on its own. Recolors the top `rows` logical rows of canvas
// (Format_RGB32): every pixel of exactly fontColor (alpha ignored) takes the
// row color, all other pixels keep theirs. Row k (from 0) has, per channel,
// from - (k + 1) * (from - to) / rows, kept as a running double that the step
// is taken off before each row, rounded half to even and cut to its lowest
// byte. from and to are split into bytes as stored (red lowest), so a system
// color is not resolved. rows <= 0 draws nothing.
void PaintGradationPass(QImage& canvas, int rows, TColor from, TColor to, QRgb fontColor);

// A label that can cast a drop shadow under its caption and recolor the caption
// with a vertical gradient. The caption is painted as a plain label paints it
// (left, top, '&' underlines the next letter, "&&" is an ampersand, tabs
// expanded, optional word wrap) over the background Color or, when Transparent,
// over whatever lies behind the label; the effects are then worked on that
// picture pixel by pixel. Setters of the seven effect properties store without
// comparing and repaint at once only when the change is visible.
class TGraphicLabel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool Shadow READ Shadow WRITE setShadow)
    Q_PROPERTY(int ShadowDistance READ ShadowDistance WRITE setShadowDistance)
    Q_PROPERTY(int ShadowColor READ ShadowColor WRITE setShadowColor)
    Q_PROPERTY(bool RealShadow READ RealShadow WRITE setRealShadow)
    Q_PROPERTY(int GFromColor READ GFromColor WRITE setGFromColor)
    Q_PROPERTY(int GToColor READ GToColor WRITE setGToColor)
    Q_PROPERTY(bool Gradation READ Gradation WRITE setGradation)
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE setAutoSize)
    Q_PROPERTY(bool Transparent READ Transparent WRITE setTransparent)
    Q_PROPERTY(int Color READ Color WRITE setColor)
    Q_PROPERTY(int FontColor READ FontColor WRITE setFontColor)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE setWordWrap)

public:
    explicit TGraphicLabel(QWidget* parent = nullptr);

    bool Shadow() const { return shadow_; }
    int ShadowDistance() const { return shadowDistance_; } // pixels, may be negative
    TColor ShadowColor() const { return shadowColor_; }
    bool RealShadow() const { return realShadow_; }
    TColor GFromColor() const { return gFromColor_; }
    TColor GToColor() const { return gToColor_; }
    bool Gradation() const { return gradation_; }

    void setShadow(bool value);
    void setShadowDistance(int value);
    void setShadowColor(TColor value);
    void setRealShadow(bool value);
    void setGFromColor(TColor value);
    void setGToColor(TColor value);
    void setGradation(bool value);

    QString Caption() const { return caption_; }
    bool AutoSize() const { return autoSize_; }
    bool Transparent() const { return transparent_; }
    TColor Color() const { return color_; }
    // The caption's color (the font color); a system color resolves when drawn.
    TColor FontColor() const { return fontColor_; }
    bool WordWrap() const { return wordWrap_; }

    void setCaption(const QString& value);
    void setAutoSize(bool value);
    void setTransparent(bool value);
    void setColor(TColor value);
    void setFontColor(TColor value);
    void setWordWrap(bool value);

    // The font's character height in pixels: |pixel size|, or the point size
    // converted at the label's logical resolution.
    int FontHeight() const;

    QSize sizeHint() const override;

signals:
    // Every press, double clicks included; x, y in the label's own coordinates.
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void AdjustBounds();
    void PaintBackdrop(QImage& canvas) const;
    void DrawCaption(QPainter& painter) const;
    void PaintShadow(QImage& canvas) const;
    void PaintGradation(QImage& canvas) const;

    bool shadow_ = false;
    int shadowDistance_ = 2;
    TColor shadowColor_ = clBtnShadow;
    bool gradation_ = false;
    bool realShadow_ = false;
    TColor gFromColor_ = clBlue;
    TColor gToColor_ = clBlack;

    QString caption_;
    bool autoSize_ = true;
    bool transparent_ = false;
    TColor color_ = clBtnFace;
    TColor fontColor_ = clWindowText;
    bool wordWrap_ = false;
};
