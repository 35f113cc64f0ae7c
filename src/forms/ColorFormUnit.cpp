#include "forms/ColorFormUnit.h"

#include "base/Exceptions.h"
#include "base/NumberFormat.h"
#include "color/ColorUtils.h"
#include "controls/ContextMenuKey.h"
#include "controls/LayoutFit.h"
#include "controls/PopupMenu.h"
#include "forms/AboutFormUnit.h"
#include "forms/CaptureFormUnit.h"
#include "forms/ColorDialog.h"
#include "forms/WindowSetup.h"
#include "platform/ErrorBox.h"
#include "platform/Fonts.h"
#include "platform/Shell.h"
#include "platform/WindowPlacement.h"
#include "registry/Registry.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QScreen>

TColorForm* ColorForm = nullptr;

namespace {

const QString kSettingsKey = QStringLiteral("\\Software\\Vellmark\\Kromlo");
// Where the window opens when no position is stored.
constexpr int kLayoutLeft = 456;
constexpr int kLayoutTop = 214;

// A decimal field holds up to three characters with a minus sign allowed, so
// -99..999 can be typed. A channel is 0..255: anything outside takes the
// nearest end, so no digit ever lands in another channel or the top byte.
int ClampChannel(std::int32_t value) {
    return value < 0 ? 0 : value > 255 ? 255 : int(value);
}

// One channel of web hex text (RR, GG or BB at `at`) as 0..255, or -1 when
// the two characters are not both hex digits.
int HexChannel(const QString& text, int at) {
    const int high = HexDigitValue(text.at(at));
    const int low = HexDigitValue(text.at(at + 1));
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}

} // namespace

TColorForm::TColorForm(QWidget* parent) : QWidget(parent) {
    ColorForm = this;
    // The windows' font before the controls: they measure their text as
    // they are made, which in Qt's default font would load that font too.
    setFont(WindowFont());
    setupUi(this);
    SetUpWindow(this,
                Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                    Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                    Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint,
                QSize(235, 320));
    move(kLayoutLeft, kLayoutTop);

    ColorPanel->setColor(clWhite);
    for (int n = 1; n <= 7; ++n)
        SlotPanel(n)->setColor(clWhite);

    UrlLabel->ShowAsLink();

    FitToFont();
    // The preview is no tab stop but takes the focus from its menu ("Copy to
    // clipboard as hex"). It stands second in the tab order, so Tab goes on
    // from it to "Color &dialog" and Shift+Tab back to "&Close". Qt leaves a
    // control that takes no focus out of setTabOrder: place it while it would.
    ColorPanel->setFocusPolicy(Qt::TabFocus);
    QWidget::setTabOrder(CloseButton, ColorPanel);
    ColorPanel->setFocusPolicy(Qt::NoFocus);
    SettingsGroupBox->setFirstControl(HEXEdit);
    SlotGroupBox->setFirstControl(SAvedColor1Panel);
    B_Edit->raise();

    CreateMenus();
    ColorDialog = new TColorDialog(this);

    // Handlers are attached after the layout gave every control its value,
    // so building the window raises none of them.
    ConnectHandlers();
    CloseButton->setFocus(Qt::OtherFocusReason);

    try {
        FormCreate(this);
    } catch (...) {
        // The window opens all the same with what was loaded before the error.
        ShowCurrentException();
    }
    KeepOnSomeScreen();
}

void TColorForm::FitToFont() {
    // The layout was drawn for a narrow 11-pixel face; where a wider one
    // stands in, the window grows so that every caption and field shows in
    // full. The hex field has no margins of its own and must show any six
    // hex digits, the decimal fields any three digits. The style has its say
    // first (some give line edits margins of their own when they polish them).
    HEXEdit->ensurePolished();
    HEXEdit->setTextMargins(0, 0, 0, 0);
    SetFitText(HEXEdit, WidestText(HEXEdit->font(), u"0123456789ABCDEF", 6));
    for (TCurrencyEdit* field : {R_Edit, G_Edit, B_Edit})
        SetFitText(field, WidestText(field->font(), u"0123456789", 3));
    setFixedSize(GrowToFitText(this));
}

void TColorForm::KeepOnSomeScreen() {
    // A stored position from a screen that is no longer there would open the
    // window out of sight; it then opens where the layout puts it. Positions
    // left of or above the primary screen are fine while a screen shows them.
    const QRect rect(pos(), size());
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen->availableGeometry().intersects(rect))
            return;
    }
    move(kLayoutLeft, kLayoutTop);
}

TColorForm::~TColorForm() {
    if (ColorForm == this)
        ColorForm = nullptr;
}

TPanel* TColorForm::SlotPanel(int n) const {
    TPanel* const panels[7] = {SAvedColor1Panel, SAvedColor2Panel, SAvedColor3Panel,
                               SAvedColor4Panel, SAvedColor5Panel, SAvedColor6Panel,
                               SAvedColor7Panel};
    return n >= 1 && n <= 7 ? panels[n - 1] : nullptr;
}

void TColorForm::CreateMenus() {
    PopupMenu = new TPopupMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    Savecurrenttothisslot = PopupMenu->addAction(tr("&Save current to this slot"));
    Savecurrenttothisslot->setObjectName(QStringLiteral("Savecurrenttothisslot"));
    Loadslotascurrent = PopupMenu->addAction(tr("&Load slot as current"));
    Loadslotascurrent->setObjectName(QStringLiteral("Loadslotascurrent"));

    MainPopupMenu = new TPopupMenu(this);
    MainPopupMenu->setObjectName(QStringLiteral("MainPopupMenu"));
    CopytoclipboardasHTML1 = MainPopupMenu->addAction(tr("Copy to clipboard as hex"));
    CopytoclipboardasHTML1->setObjectName(QStringLiteral("CopytoclipboardasHTML1"));

    ColorPanel->setPopupMenu(MainPopupMenu);
    for (int n = 1; n <= 7; ++n)
        SlotPanel(n)->setPopupMenu(PopupMenu);
}

void TColorForm::ConnectHandlers() {
    for (TScrollBar* bar : {RScrollBar, GScrollBar, BScrollBar})
        connect(bar, &TScrollBar::OnChange, this, [this, bar] { GScrollBarChange(bar); });
    for (TCurrencyEdit* field : {R_Edit, G_Edit, B_Edit}) {
        connect(field, &TCurrencyEdit::OnChange, this, [this, field] { REditChange(field); });
        connect(field, &TCurrencyEdit::OnExit, this, [this, field] { DecimalFieldExit(field); });
    }
    connect(HEXEdit, &TEdit::OnChange, this, [this] { HEXEditChange(HEXEdit); });
    // A color pasted in a common form lands as the field's own six digits.
    HEXEdit->SetPasteReader(PastedColorHexText);
    connect(CloseButton, &QPushButton::clicked, this, [this] { CloseButtonClick(CloseButton); });
    connect(UrlLabel, &TLabel::OnClick, this, [this] { UrlLabelClick(UrlLabel); });
    connect(ScreenCaptureButton, &QPushButton::clicked, this,
            [this] { ScreenCaptureButtonClick(ScreenCaptureButton); });
    connect(ColorDialogButton, &QPushButton::clicked, this,
            [this] { ColorDialogButtonClick(ColorDialogButton); });
    connect(HelpButton, &QPushButton::clicked, this, [this] { HelpButtonClick(HelpButton); });

    for (int n = 1; n <= 7; ++n) {
        TPanel* slot = SlotPanel(n);
        connect(slot, &TPanel::OnMouseDown, this,
                [this, slot](Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
                    SavedColorMouseDown(slot, button, shift, x, y);
                });
        connect(slot, &TPanel::OnDblClick, this, [this, slot] { SavedColorDblClick(slot); });
    }
    connect(Savecurrenttothisslot, &QAction::triggered, this,
            [this] { SavecurrenttothisslotClick(Savecurrenttothisslot); });
    connect(Loadslotascurrent, &QAction::triggered, this,
            [this] { LoadslotascurrentClick(Loadslotascurrent); });
    connect(CopytoclipboardasHTML1, &QAction::triggered, this,
            [this] { CopytoclipboardasHTML1Click(CopytoclipboardasHTML1); });
}

// --- keeping the views in step ---------------------------------------------

void TColorForm::GScrollBarChange(QObject*) {
    if (!qobject_cast<TScrollBar*>(ActiveControl()))
        return;
    ColorPanel->setColor(
        RgbColor(RScrollBar->Position(), GScrollBar->Position(), BScrollBar->Position()));
    ColorChangedActionExecute(this);
}

void TColorForm::REditChange(QObject*) {
    if (!qobject_cast<TCurrencyEdit*>(ActiveControl()))
        return;
    if (B_Edit->Text().isEmpty() || G_Edit->Text().isEmpty() || R_Edit->Text().isEmpty())
        return;
    try {
        const int b = ClampChannel(TextToInteger(B_Edit->Text()));
        const int g = ClampChannel(TextToInteger(G_Edit->Text()));
        const int r = ClampChannel(TextToInteger(R_Edit->Text()));
        ColorPanel->setColor(RgbColor(r, g, b));
        ColorChangedActionExecute(ActiveControl());
    } catch (const EConvertError&) {
        // Not (yet) a number: the color and the views stay as they are.
    }
}

void TColorForm::HEXEditChange(QObject*) {
    if (ActiveControl() != HEXEdit)
        return;
    const QString text = HEXEdit->Text();
    if (text.size() != 6)
        return;
    const int r = HexChannel(text, 0);
    const int g = HexChannel(text, 2);
    const int b = HexChannel(text, 4);
    // Six characters that are not all hex digits change nothing.
    if (r < 0 || g < 0 || b < 0)
        return;
    ColorPanel->setColor(RgbColor(r, g, b));
    ColorChangedActionExecute(ActiveControl());
}

void TColorForm::ColorChangedActionExecute(QObject* Sender) {
    const QString name = Sender ? Sender->objectName() : QString();
    if (name != QLatin1String("HEXEdit"))
        ShowColorInHexEdit(ColorPanel->Color());
    if (name != QLatin1String("R_Edit") && name != QLatin1String("G_Edit") &&
        name != QLatin1String("B_Edit"))
        ShowColorInRGBEdits(ColorPanel->Color());
    ShowColorInScrollBars(ColorPanel->Color());
}

void TColorForm::ShowColorInHexEdit(TColor color) {
    HEXEdit->setText(WebHexText(color));
}

// The views read each channel as a number. Read through the color's hex text
// instead ("$" and the channel's two digits, as text to integer), every
// channel 0..255 gives that same number, and a scroll bar position or a
// decimal field's value (0..255 once clamped) gives the same two digits: the
// colors and the views agree with the text route for every channel value.
void TColorForm::ShowColorInRGBEdits(TColor color) {
    // Emptying all three first keeps REditChange from acting on a mix of new
    // and old channels while the fields are rewritten one by one.
    B_Edit->setText(QString());
    G_Edit->setText(QString());
    R_Edit->setText(QString());
    B_Edit->setText(IntegerToText(BlueOf(color)));
    G_Edit->setText(IntegerToText(GreenOf(color)));
    R_Edit->setText(IntegerToText(RedOf(color)));
}

void TColorForm::ShowColorInScrollBars(TColor color) {
    BScrollBar->setPosition(BlueOf(color));
    GScrollBar->setPosition(GreenOf(color));
    RScrollBar->setPosition(RedOf(color));
}

void TColorForm::DecimalFieldExit(TCurrencyEdit* field) {
    // The field has just rewritten itself in its three-digit form from its
    // text. A channel out of range counts as the nearest end of 0..255
    // wherever the window reads one; once left, the field shows it so.
    // Nothing else happens here: where the focus went decides whether the
    // rewrite is applied to the color (another decimal field) or not.
    const long double value = field->Value();
    if (value > 255)
        field->setValue(255);
    else if (value < 0)
        field->setValue(0);
}

// --- buttons, keys and closing ---------------------------------------------

void TColorForm::CloseButtonClick(QObject*) {
    close();
}

void TColorForm::UrlLabelClick(QObject*) {
    ShellOpen(QStringLiteral(KROMLO_DOWNLOAD_URL));
}

void TColorForm::keyPressEvent(QKeyEvent* e) {
    // Esc reaches the window only when the focused control did not take it.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier && CloseButton->Cancel()) {
        CloseButton->click();
        e->accept();
        return;
    }
    if (OpenContextMenuOnShiftF10(this, e))
        return;
    QWidget::keyPressEvent(e);
}

void TColorForm::closeEvent(QCloseEvent* e) {
    if (FormClose(this))
        e->accept();
    else
        e->ignore();
}

// --- color slots and menus -------------------------------------------------

void TColorForm::SavedColorMouseDown(QObject* Sender, Qt::MouseButton, Qt::KeyboardModifiers, int,
                                     int) {
    // Any button: a right press arrives before the menu opens, so the menu
    // then serves the slot pressed last.
    if (auto* panel = qobject_cast<TPanel*>(Sender))
        PopupMenu->setTag(panel->Tag());
}

void TColorForm::SavecurrenttothisslotClick(QObject* Sender) {
    if (!qobject_cast<QAction*>(Sender))
        return;
    if (TPanel* slot = SlotPanel(PopupMenu->Tag()))
        slot->setColor(ColorPanel->Color());
}

void TColorForm::LoadslotascurrentClick(QObject* Sender) {
    if (!qobject_cast<QAction*>(Sender))
        return;
    if (TPanel* slot = SlotPanel(PopupMenu->Tag()))
        ColorPanel->setColor(slot->Color());
    ColorChangedActionExecute(this);
}

void TColorForm::SavedColorDblClick(QObject* Sender) {
    auto* panel = qobject_cast<TPanel*>(Sender);
    if (!panel)
        return;
    ColorPanel->setColor(panel->Color());
    ColorChangedActionExecute(this);
}

void TColorForm::CopytoclipboardasHTML1Click(QObject*) {
    HEXEdit->SelectAll();
    HEXEdit->CopyToClipboard();
    ColorPanel->setFocus(Qt::OtherFocusReason);
}

// --- the color dialog --------------------------------------------------------

void TColorForm::ColorDialogButtonClick(QObject*) {
    for (int n = 1; n <= 7; ++n)
        ColorDialog->CustomColors.setValue(CustomColorName(n - 1),
                                           ColorToHexText(SlotPanel(n)->Color()).mid(3, 6));
    if (!ColorDialog->Execute())
        return;
    ColorPanel->setColor(ColorDialog->Color());
    ColorChangedActionExecute(this);
    for (int n = 1; n <= 7; ++n)
        SlotPanel(n)->setColor(TextToColor(
            QStringLiteral("$00") + ColorDialog->CustomColors.value(CustomColorName(n - 1))));
}

// --- settings ------------------------------------------------------------------

void TColorForm::FormCreate(QObject*) {
    LoadSettings();
}

bool TColorForm::FormClose(QObject*) {
    try {
        SaveSettings();
        return true;
    } catch (...) {
        ShowCurrentException();
        return false;
    }
}

void TColorForm::LoadSettings() {
    startSlots_.fill(std::nullopt);
    TRegistry registry;
    if (!registry.OpenKeyReadOnly(kSettingsKey)) {
        // Nothing stored yet: every slot starts white, as the file has it.
        for (int n = 1; n <= 7; ++n)
            startSlots_[n - 1] = SlotPanel(n)->Color();
        return;
    }
    // Where the desktop places the windows itself, the stored place is still
    // read, so that a value the program cannot read stops the load as
    // anywhere, but not applied.
    if (registry.ValueExists(QStringLiteral("Top"))) {
        const int top = registry.ReadInteger(QStringLiteral("Top"));
        if (CanPlaceWindows())
            move(x(), top);
    }
    if (registry.ValueExists(QStringLiteral("Left"))) {
        const int left = registry.ReadInteger(QStringLiteral("Left"));
        if (CanPlaceWindows())
            move(left, y());
    }
    for (int n = 1; n <= 7; ++n) {
        const QString name = QStringLiteral("Color%1").arg(n);
        if (registry.ValueExists(name))
            SlotPanel(n)->setColor(TextToColor(registry.ReadString(name)));
        startSlots_[n - 1] = SlotPanel(n)->Color();
    }
}

TColor TColorForm::SlotColorToSave(TRegistry& registry, int n) const {
    const TColor shown = SlotPanel(n)->Color();
    const std::optional<TColor>& start = startSlots_[n - 1];
    // Changed here, or never read (the load stopped before it): this
    // window's color.
    if (!start || *start != shown)
        return shown;
    // Unchanged here: what the file holds now, which another window may have
    // saved since this one started; the start color when that is gone or
    // cannot be read. Reading here reports nothing: the save's messages are
    // those of its writes.
    const QString name = QStringLiteral("Color%1").arg(n);
    try {
        if (registry.ValueExists(name))
            return TextToColor(registry.ReadString(name));
    } catch (const Exception&) {
    }
    return shown;
}

void TColorForm::SaveSettings() {
    TRegistry registry;
    if (!registry.OpenKey(kSettingsKey, true))
        return;
    // One change of the store for all nine values: another instance closing
    // at the same time cannot mix its values into ours, and the disk is
    // flushed once. A value that fails still stops the save there. The slots
    // this window left alone are read within the update, so what another
    // window saved in them stays.
    registry.BeginUpdate();
    std::array<TColor, 7> slotColors{};
    for (int n = 1; n <= 7; ++n)
        slotColors[n - 1] = SlotColorToSave(registry, n);
    // Where the window's place cannot be known, the stored one stays as it
    // is, for a later session on a desktop that tells.
    if (CanPlaceWindows()) {
        registry.WriteInteger(QStringLiteral("Top"), y());
        registry.WriteInteger(QStringLiteral("Left"), x());
    }
    for (int n = 1; n <= 7; ++n)
        registry.WriteString(QStringLiteral("Color%1").arg(n), ColorToHexText(slotColors[n - 1]));
    registry.EndUpdate();
}

void TColorForm::ScreenCaptureButtonClick(QObject*) {
    auto* CaptureForm = new TCaptureForm(nullptr);
    // However the capture ends, also by an error, the capture window and its
    // picture are freed and this window comes back.
    const auto cleanup = qScopeGuard([this, CaptureForm] {
        if (!isVisible()) {
            show();
            activateWindow();
        }
        CaptureForm->unsetCursor();
        delete CaptureForm;
    });
    hide();
    QApplication::processEvents();
    if (CaptureForm->ShowModal() == mrOk) {
        ColorPanel->setColor(CaptureForm->PickedColor);
        ShowColorInHexEdit(ColorPanel->Color());
        ShowColorInRGBEdits(ColorPanel->Color());
        ShowColorInScrollBars(ColorPanel->Color());
    }
    show();
    // With no window manager nothing else would give this window the keys.
    activateWindow();
}

void TColorForm::HelpButtonClick(QObject*) {
    // Freed at once after OK; closed any other way it stays hidden, owned by
    // this window, and the next click makes a new one.
    auto* box = new TAboutBox(this);
    if (box->ShowModal() == mrOk)
        delete box;
}
