#pragma once

#include "color/TColor.h"

#include <QFrame>

class QMenu;

// A flat panel showing one color, with a lowered bevel. Pressing on it does
// not take the focus. Its popup menu opens on a right click at the mouse, or
// from the keyboard's menu key at the panel's top-left corner.
//
// To assistive technology the panel is a picture whose description is its
// color as drawn, in web hex text (RRGGBB); a change of the color is announced
// as a change of the description.
class TPanel : public QFrame {
    Q_OBJECT
    Q_PROPERTY(int Color READ Color WRITE setColor)
    Q_PROPERTY(int Tag READ Tag WRITE setTag)
public:
    explicit TPanel(QWidget* parent = nullptr);

    TColor Color() const { return color_; }
    // Stored as given (a system color stays one); drawn resolved.
    void setColor(TColor color);
    // The color as drawn, RRGGBB in upper case: what the panel's accessible
    // description says.
    QString ColorText() const;
    int Tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    QMenu* PopupMenu() const { return popupMenu_; }
    void setPopupMenu(QMenu* menu) { popupMenu_ = menu; }

signals:
    // Every press of any button, the second press of a double click included;
    // x and y in the panel's coordinates.
    void OnMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    // A double click of the left button.
    void OnDblClick();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    TColor color_ = clBtnFace;
    int tag_ = 0;
    QMenu* popupMenu_ = nullptr;
};
