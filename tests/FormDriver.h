#pragma once

#include "color/ColorUtils.h"
#include "forms/ColorFormUnit.h"

#include <QString>
#include <memory>

class QWidget;

// Drives a real main window as a user would, on the offscreen platform:
// input goes through the window's handle so focus and mouse handling take the
// same path as on a desktop.
class FormDriver {
public:
    FormDriver();
    ~FormDriver();

    TColorForm* form() const { return form_.get(); }

    void click(QWidget* w, Qt::MouseButton button = Qt::LeftButton, QPoint at = QPoint(-1, -1));
    void doubleClick(QWidget* w, Qt::MouseButton button = Qt::LeftButton);
    void rightClick(QWidget* w) { click(w, Qt::RightButton); }
    // Turns the mouse wheel over the middle of `w`, by whole notches; positive
    // turns it away from the user.
    void wheel(QWidget* w, int notches);
    // Keys go to the window; they reach the focused control.
    void key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier);
    void type(const QString& text);
    // Replaces the focused edit's whole text by typing (select all first).
    void focus(QWidget* w);

    // The views as text, for messages: "preview hex r g b rs gs bs".
    QString describe() const;
    // Empty when the preview, the hex field (in either case), the decimal
    // fields and the scroll bars all show `color`, except the named view being typed in
    // ("HEXEdit", or "RGB" for the decimal fields); else what disagrees.
    QString disagreement(TColor color, const QString& except = QString()) const;

private:
    std::unique_ptr<TColorForm> form_;
};
