#pragma once

#include "base/StringList.h"
#include "color/TColor.h"

#include <QObject>
#include <functional>

class QColorDialog;
class QWidget;

// The list entry of custom color index (0 to 15): "ColorA" to "ColorP".
QString CustomColorName(int index);

// The color dialog. Its 16 custom colors pass in and out only through
// CustomColors, lines "ColorA" to "ColorP" (custom color 1 to 16) = hex digits
// BBGGRR. On opening an absent or empty entry is an unset custom color; after
// OK all 16 are written back as at least six upper-case hex digits, an unset
// one as FFFFFFFF. Color is the color selected when the dialog opens and,
// after OK, the one the user chose.
// As in all our windows: a T before the class name.
class TColorDialog : public QObject {
    Q_OBJECT
public:
    explicit TColorDialog(QWidget* owner);

    TStringList CustomColors;
    TColor Color() const { return color_; }

    // Shows the dialog modally over the owner; true when the user chose OK.
    bool Execute();

    // Called with the dialog while it is about to run, so tests can act on it
    // as a user would; returns the previous hook. An empty hook opens the
    // dialog for the user.
    using OpenHook = std::function<void(QColorDialog*)>;
    static OpenHook SetOpenHookForTesting(OpenHook hook);

    // The dialog's custom colors must come from this program alone and never
    // be stored by Qt: call once at start, before any dialog is made.
    static void KeepCustomColorsPrivate();

private:
    QWidget* owner_;
    TColor color_ = clBlack;
};
