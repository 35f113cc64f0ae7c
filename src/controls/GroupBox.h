#pragma once

#include <QGroupBox>

// A group box whose accelerator focuses its first control (Qt's own would go
// back to the child that had the focus last). Under the Fusion style it draws
// the style's frame picture itself, pixel for pixel as the style does: the
// style loads that picture by a file name, which makes Qt load every image
// plugin (gif, ico, jpeg, svg with their libraries) on the first paint.
class TGroupBox : public QGroupBox {
    Q_OBJECT
public:
    explicit TGroupBox(QWidget* parent = nullptr);

    // The control the accelerator focuses; by default the first child in tab
    // order that takes the focus from the keyboard.
    void setFirstControl(QWidget* control) { firstControl_ = control; }
    QWidget* FirstControl() const;

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    QWidget* firstControl_ = nullptr;
};
