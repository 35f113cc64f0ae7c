#include "forms/LicenceFormUnit.h"

#include "forms/WindowSetup.h"
#include "platform/Fonts.h"

#include "controls/LayoutFit.h"
#include "controls/ReadableColor.h"

#include <QEvent>

TLicenceForm::TLicenceForm(QWidget* owner) : TModalForm(owner) {
    // The windows' font before the controls: they measure their text as
    // they are made, which in Qt's default font would load that font too.
    setFont(WindowFont());
    setupUi(this);
    // No system menu and no close box: "&OK" is the way out.
    SetUpWindow(this,
                Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                    Qt::MSWindowsFixedSizeDialogHint,
                QSize(320, 306));
    setScreenCentered(true);
    ApplyMemoColors();
    // The terms show in full without scroll bars: a wider face makes the
    // memo taller and moves the button down.
    setFixedSize(GrowToFitText(this));
    OKButton->setFocus(Qt::OtherFocusReason);
}

// The memo is disabled so that it cannot take the focus, yet it keeps its
// window color: only the text is greyed, in the palette's grey for disabled
// text where that reads, else in the nearest grey that does. Taken from the
// window's palette, so that a change of the palette brings fresh colors.
void TLicenceForm::ApplyMemoColors() {
    const QPalette from = palette();
    const QColor base = from.color(QPalette::Active, QPalette::Base);
    QPalette memoPalette = LicenceMemo->palette();
    memoPalette.setColor(QPalette::Disabled, QPalette::Base, base);
    memoPalette.setColor(QPalette::Disabled, QPalette::Text,
                         ReadableOn(from.color(QPalette::Disabled, QPalette::Text), base));
    LicenceMemo->setPalette(memoPalette);
}

void TLicenceForm::changeEvent(QEvent* e) {
    TModalForm::changeEvent(e);
    if (e->type() == QEvent::PaletteChange)
        ApplyMemoColors();
}
