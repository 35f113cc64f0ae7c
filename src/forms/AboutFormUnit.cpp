#include "forms/AboutFormUnit.h"

#include "controls/LayoutFit.h"
#include "forms/LicenceFormUnit.h"
#include "forms/WindowSetup.h"
#include "platform/Fonts.h"
#include "platform/Shell.h"

TAboutBox::TAboutBox(QWidget* owner) : TModalForm(owner) {
    // The windows' font before the controls: they measure their text as
    // they are made, which in Qt's default font would load that font too.
    setFont(WindowFont());
    setupUi(this);
    SetUpWindow(this,
                Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                    Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                    Qt::MSWindowsFixedSizeDialogHint,
                QSize(297, 116));
    setScreenCentered(true);

    Copyright->setText(QStringLiteral(KROMLO_COPYRIGHT));
    EmailLabel->setText(QStringLiteral(KROMLO_MAIL_ADDRESS));
    Label3->setText(QStringLiteral(KROMLO_HOMEPAGE_URL));
    EmailLabel->ShowAsLink();
    Label3->ShowAsLink();
    // Every label takes the size of its caption, so no text is cut off.
    for (TLabel* label : Panel1->findChildren<TLabel*>())
        label->setAutoSize(true);
    // A face wider than the layout's moves the addresses on and grows the box.
    setFixedSize(GrowToFitText(this));

    connect(LicenceButton, &QPushButton::clicked, this,
            [this] { LicenceButtonClick(LicenceButton); });
    connect(EmailLabel, &TLabel::OnDblClick, this, [this] { EmailLabelDblClick(EmailLabel); });
    connect(Label3, &TLabel::OnClick, this, [this] { Label3Click(Label3); });
    OKButton->setFocus(Qt::OtherFocusReason);
}

void TAboutBox::LicenceButtonClick(QObject*) {
    // Freed at once after OK; otherwise it stays hidden, owned by this box.
    auto* licence = new TLicenceForm(this);
    if (licence->ShowModal() == mrOk)
        delete licence;
}

void TAboutBox::EmailLabelDblClick(QObject*) {
    ShellOpen(QStringLiteral("mailto:") + QStringLiteral(KROMLO_MAIL_ADDRESS));
}

void TAboutBox::Label3Click(QObject*) {
    ShellOpen(QStringLiteral(KROMLO_HOMEPAGE_URL));
}
