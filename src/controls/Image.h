#pragma once

#include <QImage>
#include <QWidget>

// A picture shown unscaled from the control's top-left corner. With the
// picture's devicePixelRatio equal to the screen's, one picture pixel covers
// exactly one device pixel. Where the picture does not reach, the window's
// background shows. Pressing on the control does not take the focus.
class TImage : public QWidget {
    Q_OBJECT
public:
    explicit TImage(QWidget* parent = nullptr);

    // Shares the picture's pixels (no copy); a null image empties the control
    // and releases its hold on them.
    void setPicture(const QImage& picture);
    const QImage& Picture() const { return picture_; }

signals:
    // Every press of any button; x, y in the control's logical coordinates,
    // rounded down.
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QImage picture_;
};
