#include "forms/AboutFormUnit.h"

#include "forms/LicenceFormUnit.h"
#include "platform/Resources.h"
#include "platform/Fonts.h"
#include "controls/LayoutFit.h"
#include "platform/Shell.h"

namespace {

void ShowAsLink(TLabel* label) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, Qt::blue);
    label->setPalette(p);
    QFont f = label->font();
    f.setUnderline(true);
    label->setFont(f);
}

} // namespace

TAboutBox::TAboutBox(QWidget* owner) : TModalForm(owner) {
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(297, 116);
    setWindowIcon(AppIcon());
    setScreenCentered(true);
    setFont(WindowFont());

    Copyright->setText(QStringLiteral(KROMLO_COPYRIGHT));
    EmailLabel->setText(QStringLiteral(KROMLO_MAIL_ADDRESS));
    Label3->setText(QStringLiteral(KROMLO_HOMEPAGE_URL));
    ShowAsLink(EmailLabel);
    ShowAsLink(Label3);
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
