#include "forms/LicenceFormUnit.h"

#include "forms/WindowSetup.h"
#include "platform/Fonts.h"

#include "controls/LayoutFit.h"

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
    // The memo is disabled so that it cannot take the focus, yet it keeps its
    // window color: only the text is greyed, and it stays readable.
    QPalette memoPalette = LicenceMemo->palette();
    memoPalette.setColor(QPalette::Disabled, QPalette::Base,
                         memoPalette.color(QPalette::Active, QPalette::Base));
    LicenceMemo->setPalette(memoPalette);
    // The terms show in full without scroll bars: a wider face makes the
    // memo taller and moves the button down.
    setFixedSize(GrowToFitText(this));
    OKButton->setFocus(Qt::OtherFocusReason);
}
