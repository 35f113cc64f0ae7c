#pragma once

#include "color/TColor.h"
#include "ui_ColorFormUnit.h"

#include <QWidget>
#include <array>
#include <optional>

class QAction;
class TColorDialog;
class TPopupMenu;
class TRegistry;

// The main window: the current color in a large preview, three scroll bars,
// three decimal fields and a hex field kept in step with it, seven color slots,
// and the ways out to the screen pick, the color dialog and the About box.
//
// The current color lives in ColorPanel's Color alone. Every way in sets it and
// then rewrites the other views from it. Rewriting a view raises its change
// event like a user edit, so each change handler acts only while the focused
// control (ActiveControl) is of its own kind.
// As in all our windows: a T before the class; handlers named control + event, given the Sender.
class TColorForm : public QWidget, public Ui::TColorForm {
    Q_OBJECT
public:
    explicit TColorForm(QWidget* parent = nullptr);
    ~TColorForm() override;

    // The control that holds the keyboard focus within this window; it keeps
    // naming it while another window is active.
    QWidget* ActiveControl() const { return focusWidget(); }

    TPopupMenu* PopupMenu = nullptr;     // the slot menu; its Tag is the slot it serves
    TPopupMenu* MainPopupMenu = nullptr; // the preview's menu
    QAction* Savecurrenttothisslot = nullptr;
    QAction* Loadslotascurrent = nullptr;
    QAction* CopytoclipboardasHTML1 = nullptr;
    TColorDialog* ColorDialog = nullptr;

    // Slot n (1..7), or null for any other n.
    TPanel* SlotPanel(int n) const;

public slots:
    void GScrollBarChange(QObject* Sender);
    void REditChange(QObject* Sender);
    void HEXEditChange(QObject* Sender);
    // Rewrites the views from the preview color, except the one the user is
    // typing in: Sender's name decides ("HEXEdit", "R_Edit", "G_Edit",
    // "B_Edit"); with the window itself every view is rewritten.
    void ColorChangedActionExecute(QObject* Sender);
    void CloseButtonClick(QObject* Sender);
    void UrlLabelClick(QObject* Sender);

    void SavedColorMouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift,
                             int X, int Y);
    void SavecurrenttothisslotClick(QObject* Sender);
    void LoadslotascurrentClick(QObject* Sender);
    void SavedColorDblClick(QObject* Sender);
    void CopytoclipboardasHTML1Click(QObject* Sender);

    void ColorDialogButtonClick(QObject* Sender);
    void ScreenCaptureButtonClick(QObject* Sender);
    void HelpButtonClick(QObject* Sender);

    void FormCreate(QObject* Sender);
    // Returns false when the close is abandoned (the settings could not be
    // written).
    bool FormClose(QObject* Sender);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void ShowColorInHexEdit(TColor color);
    void ShowColorInRGBEdits(TColor color);
    void ShowColorInScrollBars(TColor color);
    void LoadSettings();
    void SaveSettings();
    // The color a save writes for slot n (1..7).
    TColor SlotColorToSave(TRegistry& registry, int n) const;
    void DecimalFieldExit(TCurrencyEdit* field);
    void KeepOnSomeScreen();
    void FitToFont();
    void CreateMenus();
    void ConnectHandlers();

    // Each slot's color once the load has read its value (or found none);
    // empty for a slot the load did not reach. A close leaves a slot that
    // still shows this color to whatever the file holds then, so two
    // windows open at once do not undo each other's slots.
    std::array<std::optional<TColor>, 7> startSlots_;
};

// The program's main window: set by its constructor, cleared by its
// destructor.
extern TColorForm* ColorForm;
