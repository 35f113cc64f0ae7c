#pragma once

#include "color/ColorUtils.h"
#include "forms/ColorFormUnit.h"

#include <QHash>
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
    // Gives `w` the focus as Tab would (the focus reason is Tab's).
    void focus(QWidget* w);

    // The thumb of a scroll bar in the window's coordinates.
    QRect thumbRect(const TScrollBar* bar) const;

    // The views as text, for messages: "preview hex r g b rs gs bs".
    QString describe() const;
    // Empty when the preview, the hex field (in either case), the decimal
    // fields and the scroll bars all show `color`, except the named view being typed in
    // ("HEXEdit", or "RGB" for the decimal fields); else what disagrees.
    QString disagreement(TColor color, const QString& except = QString()) const;

private:
    std::unique_ptr<TColorForm> form_;
};

// Follows a main window through a run of user actions and tells after each
// one whether its views agree. A view agrees when it shows the preview's
// color; the exceptions are the outcomes the window's rules state:
//  - the focused text field holds whatever the user is typing;
//  - the hex field, once left, keeps an unfinished entry (any text that is not
//    six hex digits) as typed, until the color next changes;
//  - a decimal field left for a control that is no decimal field shows the
//    number it read from its text in three digits while the color stays as it
//    was; it may differ from the color until the color next changes.
// Nothing else passes: a hex text that names another color, a field that is
// not focused holding anything but a channel number of 0 to 255 (plain, or in
// three digits), a bar off the color, a preview with a top byte.
class ViewsInStep {
public:
    explicit ViewsInStep(const FormDriver& driver);
    // Call after each action: empty when the views agree, else what does not.
    QString Check();

private:
    const FormDriver& driver_;
    TColor color_;
    const QWidget* focus_;
    QString hex_;
    // Decimal fields left unapplied, with the text they were left with.
    QHash<const TCurrencyEdit*, QString> kept_;
};
