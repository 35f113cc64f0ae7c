#pragma once

#include <QScrollBar>

// A scroll bar that takes the focus on click, Tab and the mouse wheel, and
// moves the way the arrow keys point: Left/Up by SmallChange down, Right/Down
// up, Page Up and Page Down by LargeChange, Home and End to Min and Max.
// OnChange is raised once for every change of Position, never when it stays.
// While it has the focus it draws the style's focus mark over itself. Where
// the style would draw it without a track or arrows, it is drawn whole by
// another.
class TScrollBar : public QScrollBar {
    Q_OBJECT
    Q_PROPERTY(int Position READ Position WRITE setPosition)
public:
    explicit TScrollBar(QWidget* parent = nullptr);

    int Position() const { return value(); }
    // Clamps to Min..Max.
    void setPosition(int position) { setValue(position); }

signals:
    void OnChange();

public:
    // Whether the style draws its track across at least half its thickness,
    // with both arrows.
    bool DrawsWhole() const;

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void KeepWhole();
};
