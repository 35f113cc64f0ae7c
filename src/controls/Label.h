#pragma once

#include <QLabel>

// A static text. An "&" in the caption underlines the next letter, but the
// label is linked to no control, so the letter does nothing. Its accessible
// name is the caption as shown, without the "&" markers ("&&" shows one "&").
// Raises OnClick for a left press and release on it (the second press of a
// double click is no click) and OnDblClick for a left double click.
class TLabel : public QLabel {
    Q_OBJECT
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE setAutoSize)
public:
    explicit TLabel(QWidget* parent = nullptr);

    bool AutoSize() const { return autoSize_; }
    void setAutoSize(bool on);
    // The size the label was given before it first took its caption's size:
    // its place in the window's layout.
    QSize LaidOutSize() const { return laidOut_.isValid() ? laidOut_ : size(); }
    QSize sizeHint() const override;
    // Drawn as a link: underlined, in the palette's link color (blue on the
    // default palette), made lighter or darker where that would not read on
    // the window; it follows every change of the palette.
    void ShowAsLink();

signals:
    void OnClick();
    void OnDblClick();

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    void fitToCaption();
    void applyLinkColor();
    bool autoSize_ = false;
    bool link_ = false;
    QSize laidOut_;
    bool pressed_ = false;
};
