#include "forms/LicenceFormUnit.h"

#include "platform/Cursors.h"
#include "platform/Fonts.h"

TLicenceForm::TLicenceForm(QWidget* owner) : TModalForm(owner) {
    setupUi(this);
    // No system menu and no close box: "&OK" is the way out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(320, 306);
    setWindowIcon(AppIcon());
    setScreenCentered(true);
    setFont(WindowFont());
    OKButton->setFocus(Qt::OtherFocusReason);
}
