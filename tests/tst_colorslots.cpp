/*
 * Drives a live form through FormDriver to check the color slots, the popup menus, copying the hex
 * entry and the color dialog. Tests act with simulated presses and keys or trigger a menu action
 * directly, then compare slot colors, field text and focus, and many ask d.disagreement(c) for an
 * empty answer, meaning that no view differs from c. Dialog tests create a DialogScript first,
 * because its hook has to be in place when the form opens the dialog; the script acts inside the
 * dialog and keeps what it was offered for the checks that follow.
 */
#include "FormDriver.h"
#include "TestSupport.h"
#include "controls/PopupMenu.h"
#include "forms/ColorDialog.h"

#include <QClipboard>
#include <QColorDialog>
#include <QContextMenuEvent>
#include <QtTest>

namespace {

// The keyboard's menu key on the focused control: Qt sends it as a context
// menu event with reason Keyboard.
void MenuKey(QWidget* focused) {
    // The position is the control's own top left corner, given in local and in global coordinates.
    // Tests compare the menu's place with that same corner.
    QContextMenuEvent e(QContextMenuEvent::Keyboard, QPoint(0, 0), focused->mapToGlobal(QPoint()));
    // sendEvent delivers at once, so the handler has finished on return and the event can live on
    // the stack.
    QApplication::sendEvent(focused, &e);
}

// Chooses an item of the open menu by its accelerator letter, as a user would.
void Choose(QMenu* menu, Qt::Key letter) {
    // A QVERIFY that fails here returns from this helper alone; the calling test is marked failed
    // but goes on with its next line.
    QVERIFY(QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000));
    QTest::keyClick(menu, letter);
    // Waiting for the menu to close lets the caller check focus and colors, or open the menu
    // again, without the old popup in the way.
    QVERIFY(QTest::qWaitFor([menu] { return !menu->isVisible(); }, 2000));
}

// One visit to the dialog. Left at its defaults it changes nothing and presses OK, which still
// confirms the offered selection.
struct DialogAction {
    QColor choose;        // invalid: leave the selection alone
    int customIndex = -1; // a custom color the user defines, 0-based
    // Read only when customIndex is 0 or more.
    QColor custom;
    bool accept = true;
};

// Runs the color dialog as a user would: looks at what it offers, maybe
// changes the selection and a custom color, then OK or Cancel.
class DialogScript {
public:
    // The hook receives the dialog as it opens and queues the user's part. The lambdas capture
    // this, so the script must stay in scope, at the same address, until the dialog has closed.
    explicit DialogScript(DialogAction action)
        : hook_(TColorDialog::SetOpenHookForTesting, [this, action](QColorDialog* dialog) {
              // The zero timer fires once the event loop runs, after the opening code has had its
              // turn. With the dialog as context, the call is dropped if the dialog is destroyed
              // first.
              QTimer::singleShot(0, dialog, [this, action, dialog] {
                  // The offer is recorded before anything is changed, otherwise the script would
                  // read back its own choices.
                  offeredSelection = dialog->currentColor();
                  for (int i = 0; i < 16; ++i)
                      offeredCustom << QColorDialog::customColor(i);
                  if (action.choose.isValid())
                      dialog->setCurrentColor(action.choose);
                  // Custom colors are static in QColorDialog, shared by the whole process. The
                  // change is made before OK or Cancel, so the form meets it when the dialog
                  // returns.
                  if (action.customIndex >= 0)
                      QColorDialog::setCustomColor(action.customIndex, action.custom);
                  if (action.accept)
                      dialog->accept();
                  else
                      dialog->reject();
              });
          }) {}
    // Stays invalid if the dialog did not open, so a comparison with a real color then fails.
    QColor offeredSelection;
    QList<QColor> offeredCustom;

private:
    // Declared after the two results, so it is set up after them and destroyed before them; the
    // hook has them to write to for as long as the guard exists.
    HookGuard hook_;
};

} // namespace

// Qt Test runs the private slots in order and calls a test once for each row of the _data function
// that shares its name.
class TestColorSlots : public QObject {
    Q_OBJECT
private slots:
    void rightClickSaveAndLoad();
    void routingByLastPress_data();
    void routingByLastPress();
    void shiftF10_data();
    void shiftF10();
    void noSlotServed_data();
    void noSlotServed();
    void doubleClick_data();
    void doubleClick();
    void saveThenLoadEverySlot();
    void copyHexAsTyped_data();
    void copyHexAsTyped();
    void dialogFirstOpening();
    void dialogKeepsLastConfirmedColor();
    void dialogCustomColor2_data();
    void dialogCustomColor2();
    void dialogCustomColor12KeptInRun();
    void dialogOffersLow24BitsOfSystemColor();
};

// Saves a typed color into slot 3 through the menu, moves the current color away, then loads the
// slot back.
void TestColorSlots::rightClickSaveAndLoad() {
    FormDriver d;
    TColorForm* f = d.form();
    d.focus(f->HEXEdit);
    d.type(QStringLiteral("123456"));
    const TColor c = RgbColor(0x12, 0x34, 0x56);
    d.rightClick(f->SAvedColor3Panel);
    Choose(f->PopupMenu, Qt::Key_S);
    QCOMPARE(f->SAvedColor3Panel->Color(), c);
    // A neighboring slot must stay at its starting white, so a save that hit more than the pressed
    // slot shows.
    QCOMPARE(f->SAvedColor2Panel->Color(), clWhite);
    QCOMPARE(f->HEXEdit->text(), QStringLiteral("123456")); // no view rewritten
    QCOMPARE(f->focusWidget(), f->HEXEdit);

    f->RScrollBar->setFocus();
    // Red goes from 0x12 to 0, making the current color differ from the slot. Without this step a
    // Load that did nothing would pass.
    f->RScrollBar->setPosition(0);
    d.rightClick(f->SAvedColor3Panel);
    Choose(f->PopupMenu, Qt::Key_L);
    QCOMPARE(d.disagreement(c), QString());
    QCOMPARE(f->SAvedColor3Panel->Color(), c);
}

void TestColorSlots::routingByLastPress_data() {
    QTest::addColumn<int>("button");
    QTest::newRow("left") << int(Qt::LeftButton);
    QTest::newRow("middle") << int(Qt::MiddleButton);
    QTest::newRow("right") << int(Qt::RightButton);
}

// Presses slot 2 with each button, gives slot 1 the focus, then saves through the keyboard's menu.
void TestColorSlots::routingByLastPress() {
    // The menu serves the slot pressed last, not the one that has the focus.
    QFETCH(int, button);
    FormDriver d;
    TColorForm* f = d.form();
    f->RScrollBar->setFocus();
    // Starting from white, red 7 gives (7, 255, 255), a color that can't be confused with an
    // untouched slot.
    f->RScrollBar->setPosition(7);
    d.click(f->SAvedColor2Panel, Qt::MouseButton(button));
    // The press may have opened the menu, and an open popup would take the Alt+O that follows.
    if (f->PopupMenu->isVisible())
        f->PopupMenu->close();
    d.key(Qt::Key_O, Qt::AltModifier); // C&olor slots focuses slot 1
    QCOMPARE(f->focusWidget(), f->SAvedColor1Panel);
    MenuKey(f->SAvedColor1Panel);
    QVERIFY(f->PopupMenu->isVisible());
    QCOMPARE(f->PopupMenu->pos(), f->SAvedColor1Panel->mapToGlobal(QPoint(0, 0)));
    Choose(f->PopupMenu, Qt::Key_S);
    QCOMPARE(f->SAvedColor2Panel->Color(), RgbColor(7, 255, 255));
    QCOMPARE(f->SAvedColor1Panel->Color(), clWhite);
}

void TestColorSlots::shiftF10_data() {
    QTest::addColumn<QString>("focused");
    QTest::addColumn<QString>("menu"); // the menu that opens, "field" for the field's own, "" none
    QTest::newRow("preview") << "ColorPanel"
                             << "MainPopupMenu";
    QTest::newRow("slot") << "SAvedColor1Panel"
                          << "PopupMenu";
    QTest::newRow("hex field") << "HEXEdit"
                               << "field";
    QTest::newRow("button, no menu") << "HelpButton"
                                     << "";
}

// Shift+F10 asks for the focused control's context menu as the menu key does.
// Esc then closes the menu, and the next Esc closes the window: none is lost.
void TestColorSlots::shiftF10() {
    QFETCH(QString, focused);
    QFETCH(QString, menu);
    FormDriver d;
    TColorForm* f = d.form();
    if (focused == QLatin1String("ColorPanel"))
        f->CopytoclipboardasHTML1->trigger(); // the way the preview takes the focus
    else if (focused == QLatin1String("SAvedColor1Panel"))
        d.key(Qt::Key_O, Qt::AltModifier); // C&olor slots focuses slot 1
    else
        d.focus(f->findChild<QWidget*>(focused));
    // Kept so that the test can check that the focus returns to the same control after the menu
    // closes.
    QWidget* w = f->focusWidget();
    QCOMPARE(w->objectName(), focused);

    d.key(Qt::Key_F10, Qt::ShiftModifier);
    // Asks the application, not the form, so that the edit field's own menu is found as well.
    QWidget* popup = QApplication::activePopupWidget();
    if (menu.isEmpty()) {
        QCOMPARE(popup, nullptr);
    } else {
        QVERIFY2(popup, "no menu opened");
        // For the field's own menu only its opening is checked, not its name or place.
        if (menu != QLatin1String("field")) {
            QCOMPARE(popup->objectName(), menu);
            QCOMPARE(popup->pos(), w->mapToGlobal(QPoint(0, 0)));
        }
        d.key(Qt::Key_Escape);
        QVERIFY(QTest::qWaitFor([] { return !QApplication::activePopupWidget(); }, 2000));
        QVERIFY2(f->isVisible(), "the Esc that closed the menu closed the window too");
        QCOMPARE(f->focusWidget(), w);
    }
    // The second Esc where a menu was open, the first where none was; in both cases it has to
    // reach the window.
    d.key(Qt::Key_Escape);
    QVERIFY2(!f->isVisible(), "Esc did not close the window");
}

// Tags outside 1 to 7, set directly instead of by a press. In the last one the low bits alone
// would read as slot 1, so the tag has to be judged as a whole.
void TestColorSlots::noSlotServed_data() {
    QTest::addColumn<int>("tag");
    QTest::newRow("never pressed") << 0;
    QTest::newRow("negative") << -1;
    QTest::newRow("above seven") << 8;
    QTest::newRow("top bit") << int(0x80000001u);
}

void TestColorSlots::noSlotServed() {
    // Save does nothing; Load keeps the preview but still rewrites every view
    // from it, so a hex entry typed in lower case comes back in upper case.
    QFETCH(int, tag);
    FormDriver d;
    TColorForm* f = d.form();
    f->PopupMenu->setTag(tag);
    d.focus(f->HEXEdit);
    d.type(QStringLiteral("ff8000"));
    f->Savecurrenttothisslot->trigger();
    for (int n = 1; n <= 7; ++n)
        QCOMPARE(f->SlotPanel(n)->Color(), clWhite);
    f->Loadslotascurrent->trigger();
    QCOMPARE(f->ColorPanel->Color(), RgbColor(255, 128, 0));
    QCOMPARE(f->HEXEdit->text(), QStringLiteral("FF8000"));
}

void TestColorSlots::doubleClick_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("loads");
    QTest::newRow("left loads") << int(Qt::LeftButton) << true;
    QTest::newRow("right does not") << int(Qt::RightButton) << false;
    QTest::newRow("middle does not") << int(Qt::MiddleButton) << false;
}

// Only the left button loads the slot; with the others the current color must remain the starting
// white.
void TestColorSlots::doubleClick() {
    QFETCH(int, button);
    QFETCH(bool, loads);
    FormDriver d;
    TColorForm* f = d.form();
    const TColor slot = RgbColor(1, 2, 3);
    f->SAvedColor6Panel->setColor(slot);
    d.doubleClick(f->SAvedColor6Panel, Qt::MouseButton(button));
    // The right button may leave the menu open, and it is closed before the views are compared.
    if (f->PopupMenu->isVisible())
        f->PopupMenu->close();
    const TColor expected = loads ? slot : clWhite;
    QCOMPARE(d.disagreement(expected), QString());
    QCOMPARE(f->PopupMenu->Tag(), 6); // the press is recorded whatever the button
}

void TestColorSlots::saveThenLoadEverySlot() {
    FormDriver d;
    TColorForm* f = d.form();
    // Seven different colors, so a slot saved or loaded under the wrong number shows up.
    const TColor colors[7] = {RgbColor(0, 0, 0),   RgbColor(255, 0, 0),   RgbColor(0, 255, 0),
                              RgbColor(0, 0, 255), RgbColor(1, 128, 254), RgbColor(127, 127, 127),
                              RgbColor(254, 1, 17)};
    for (int n = 1; n <= 7; ++n) {
        f->ColorPanel->setColor(colors[n - 1]);
        f->ColorChangedActionExecute(f);
        d.rightClick(f->SlotPanel(n));
        Choose(f->PopupMenu, Qt::Key_S);
    }
    // Loading begins after all seven saves, so a later save that overwrote an earlier slot is
    // noticed.
    for (int n = 7; n >= 1; --n) {
        d.rightClick(f->SlotPanel(n));
        Choose(f->PopupMenu, Qt::Key_L);
        QCOMPARE(f->SlotPanel(n)->Color(), colors[n - 1]);
        QCOMPARE(d.disagreement(colors[n - 1]), QString());
    }
}

void TestColorSlots::copyHexAsTyped_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("leave"); // Tab away from the field before the copy
    QTest::newRow("lower case") << "ff8000" << false;
    QTest::newRow("incomplete") << "FF0" << false;
    QTest::newRow("not hex") << "12345G" << false;
    QTest::newRow("lower case, left") << "ff8000" << true;
    QTest::newRow("incomplete, left") << "ab" << true;
    QTest::newRow("not hex, left") << "12345G" << true;
}

// The clipboard must receive the characters in the field, not a color formatted anew: "ff8000"
// stays in lower case and "FF0" stays incomplete.
void TestColorSlots::copyHexAsTyped() {
    QFETCH(QString, typed);
    QFETCH(bool, leave);
    FormDriver d;
    TColorForm* f = d.form();
    // Known text beforehand, so a copy that does nothing cannot pass on what an earlier row left
    // there.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    d.focus(f->HEXEdit);
    d.type(typed);
    // Taken after typing, since a complete entry such as ff8000 has already changed the preview;
    // leaving the field must not change it further.
    const TColor color = f->ColorPanel->Color();
    if (leave) {
        d.key(Qt::Key_Tab);
        QCOMPARE(f->focusWidget(), f->RScrollBar);
        // The field keeps the text as typed; an entry that never made a color
        // changes nothing.
        QCOMPARE(f->HEXEdit->text(), typed);
        QCOMPARE(f->ColorPanel->Color(), color);
    }
    d.rightClick(f->ColorPanel);
    QVERIFY(QTest::qWaitFor([f] { return f->MainPopupMenu->isVisible(); }, 2000));
    QCOMPARE(f->MainPopupMenu->pos(), f->ColorPanel->mapToGlobal(f->ColorPanel->rect().center()));
    // With nothing highlighted, Down goes to the first item and Return runs it.
    QTest::keyClick(f->MainPopupMenu, Qt::Key_Down);
    QTest::keyClick(f->MainPopupMenu, Qt::Key_Return);
    QCOMPARE(QGuiApplication::clipboard()->text(), typed);
    QCOMPARE(f->focusWidget(), f->ColorPanel);
    QCOMPARE(f->HEXEdit->text(), typed);
}

// The first opening offers black although the form shows white, so a plain OK turns the form
// black. Custom entries are stored as hex with blue first: slot 4 holds (10, 20, 30), which
// becomes 1E 14 0A.
void TestColorSlots::dialogFirstOpening() {
    FormDriver d;
    TColorForm* f = d.form();
    f->SAvedColor4Panel->setColor(RgbColor(10, 20, 30));
    DialogScript script({QColor(), -1, QColor(), true});
    d.key(Qt::Key_D, Qt::AltModifier); // Color &dialog
    QCOMPARE(script.offeredSelection, QColor(Qt::black));
    QCOMPARE(script.offeredCustom.size(), 16);
    // Entries count from 0 and slots from 1, so slot 4 is entry 3.
    QCOMPARE(script.offeredCustom.at(3), QColor(10, 20, 30));
    QCOMPARE(script.offeredCustom.at(0), QColor(Qt::white));
    QCOMPARE(d.disagreement(clBlack), QString());
    QCOMPARE(f->SAvedColor4Panel->Color(), RgbColor(10, 20, 30));
    // All sixteen entries come back; the unset ones as FFFFFFFF.
    QCOMPARE(f->ColorDialog->CustomColors.value(QStringLiteral("ColorD")),
             QStringLiteral("1E140A"));
    // P is the sixteenth letter and so names the last entry; the lower case key must find it too.
    QCOMPARE(f->ColorDialog->CustomColors.value(QStringLiteral("colorp")),
             QStringLiteral("FFFFFFFF"));
    QCOMPARE(f->ColorDialog->CustomColors.Lines.size(), 16);
}

// The dialog starts from the color last confirmed in it, not from the form's current one.
void TestColorSlots::dialogKeepsLastConfirmedColor() {
    FormDriver d;
    TColorForm* f = d.form();
    {
        // The inner block destroys this script before the second one is created.
        DialogScript script({QColor(0x11, 0x22, 0x33), -1, QColor(), true});
        f->ColorDialogButton->click();
    }
    QCOMPARE(d.disagreement(RgbColor(0x11, 0x22, 0x33)), QString());
    d.focus(f->HEXEdit);
    d.type(QStringLiteral("FF0000"));
    DialogScript script({QColor(), -1, QColor(), true});
    f->ColorDialogButton->click();
    QCOMPARE(script.offeredSelection, QColor(0x11, 0x22, 0x33));
    // The typed FF0000 is gone: OK without a new choice applies the offered 112233 to the form.
    QCOMPARE(d.disagreement(RgbColor(0x11, 0x22, 0x33)), QString());
}

void TestColorSlots::dialogCustomColor2_data() {
    QTest::addColumn<bool>("accept");
    QTest::newRow("OK") << true;
    QTest::newRow("Cancel") << false;
}

// Entry 1 belongs to slot 2. OK writes the new custom color into the slot, while Cancel leaves
// both the slot and the current color as they were.
void TestColorSlots::dialogCustomColor2() {
    QFETCH(bool, accept);
    FormDriver d;
    TColorForm* f = d.form();
    const TColor old = RgbColor(5, 6, 7);
    f->SAvedColor2Panel->setColor(old);
    {
        DialogScript script({QColor(9, 9, 9), 1, QColor(200, 100, 50), accept});
        f->ColorDialogButton->click();
    }
    QCOMPARE(f->SAvedColor2Panel->Color(), accept ? RgbColor(200, 100, 50) : old);
    const TColor current = accept ? RgbColor(9, 9, 9) : clWhite;
    QCOMPARE(d.disagreement(current), QString());
    DialogScript again({QColor(), -1, QColor(), false});
    f->ColorDialogButton->click();
    // After Cancel, Qt's shared entry had been set to (200, 100, 50). Getting (5, 6, 7) here means
    // the entries are filled from the slots again at each opening.
    QCOMPARE(again.offeredCustom.at(1), accept ? QColor(200, 100, 50) : QColor(5, 6, 7));
}

// Entry 11 is beyond the seven slots, so its color is kept by the form's dialog object alone. L is
// the twelfth letter, and (1, 2, 3) is stored blue first as 030201.
void TestColorSlots::dialogCustomColor12KeptInRun() {
    FormDriver d;
    TColorForm* f = d.form();
    {
        DialogScript script({QColor(), 11, QColor(1, 2, 3), true});
        f->ColorDialogButton->click();
    }
    QCOMPARE(f->ColorDialog->CustomColors.value(QStringLiteral("ColorL")),
             QStringLiteral("030201"));
    // Another program's custom colors must not leak in: scribble over Qt's
    // shared ones, as a second dialog in the process would.
    QColorDialog::setCustomColor(11, QColor(Qt::red));
    DialogScript again({QColor(), -1, QColor(), false});
    f->ColorDialogButton->click();
    QCOMPARE(again.offeredCustom.at(11), QColor(1, 2, 3));
    // Entries 0 to 6 mirror slots; from 7 on, those nobody defined must be offered as white.
    for (int i = 7; i < 16; ++i) {
        if (i != 11)
            QCOMPARE(again.offeredCustom.at(i), QColor(Qt::white));
    }
    // A window of a new run offers nothing there.
    FormDriver next;
    DialogScript fresh({QColor(), -1, QColor(), false});
    next.form()->ColorDialogButton->click();
    QCOMPARE(fresh.offeredCustom.at(11), QColor(Qt::white));
}

void TestColorSlots::dialogOffersLow24BitsOfSystemColor() {
    FormDriver d;
    TColorForm* f = d.form();
    f->SAvedColor5Panel->setColor(clBtnFace); // $8000000F, as a hand-edited setting can hold
    DialogScript script({QColor(), -1, QColor(), true});
    f->ColorDialogButton->click();
    // Dropping the top byte of $8000000F leaves 00000F. Red is the lowest byte, so the dialog
    // shows (15, 0, 0), and OK stores that plain color in place of the system color.
    QCOMPARE(script.offeredCustom.at(4), QColor(0x0F, 0, 0));
    QCOMPARE(f->SAvedColor5Panel->Color(), TColor(0x0000000F));
}

// Widgets need a full QApplication, which this main creates. The moc include is required because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestColorSlots)
#include "tst_colorslots.moc"
