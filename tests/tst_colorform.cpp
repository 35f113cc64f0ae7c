/*
 * Drives the color window with synthesized keys, clicks, drags, wheel turns and pastes, and checks
 * that its views end up on one color. Each test builds its own FormDriver, so it starts from a
 * white window with the focus on the Close button. The driver's `disagreement` takes the expected
 * color and returns an empty string when the views match it; its second argument leaves out the
 * field being typed in, whose text may be unfinished or spelled differently. Tests with a `_data`
 * partner run once per row of that table.
 */
#include "FormDriver.h"
#include "TestSupport.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QMimeData>
#include <QtTest>

// Receives what the window hands to the desktop's URL handler.
class UrlSink : public QObject {
    Q_OBJECT
public:
    // Kept in order of arrival, so a test can check both the number of URLs and their text.
    QList<QUrl> opened;
public slots:
    // Has to be a slot: the URL handler is registered by the method name "open" and is called
    // through the meta-object.
    void open(const QUrl& url) { opened << url; }
};

// Qt Test finds the tests as private slots and runs them in the order declared here. A slot named
// like another with `_data` added fills that one's table and does not run as a test itself.
class TestColorForm : public QObject {
    Q_OBJECT
private slots:
    void startsWhite();
    void tabOrder();
    void tabFromPanel_data();
    void tabFromPanel();
    void scrollBarDrag();
    void scrollBarKeys_data();
    void scrollBarKeys();
    void wheelOverScrollBar_data();
    void wheelOverScrollBar();
    void hexTyping();
    void hexInvalidAndLength();
    void hexPasteTakesFirstLine_data();
    void hexPasteTakesFirstLine();
    void decimalTyping();
    void leavingDecimalField_data();
    void leavingDecimalField();
    void outOfRangeChannelIsClamped_data();
    void outOfRangeChannelIsClamped();
    void slotWhileFocused_data();
    void slotWhileFocused();
    void escape_data();
    void escape();
    void accelerators();
    void urlLabel();
};

// Nothing is driven here: this pins the opening state that the other tests take for granted, above
// all white and the focus on the Close button.
void TestColorForm::startsWhite() {
    FormDriver d;
    TColorForm* f = d.form();
    QCOMPARE(f->windowTitle(), QStringLiteral("Kromlo v1.03"));
    QCOMPARE(f->HEXEdit->text(), QStringLiteral("FFFFFF"));
    QCOMPARE(f->R_Edit->Text(), QStringLiteral("255"));
    QCOMPARE(d.disagreement(clWhite), QString());
    QCOMPARE(f->focusWidget(), f->CloseButton);
    // The layout's client size, or wider where the face needs room for a
    // caption (every window's fit is checked in tst_layout).
    QVERIFY2(f->width() >= 235 && f->height() == 320,
             qPrintable(QStringLiteral("%1x%2").arg(f->width()).arg(f->height())));
}

void TestColorForm::tabOrder() {
    // Panels and labels are no tab stops; B_Edit, a child of the window, comes
    // after the Help button.
    FormDriver d;
    TColorForm* f = d.form();
    // The focus starts on CloseButton, the last entry, so the first Tab wraps round to
    // ColorDialogButton and the eleventh comes back to CloseButton.
    const QStringList order = {"ColorDialogButton",
                               "ScreenCaptureButton",
                               "HEXEdit",
                               "RScrollBar",
                               "GScrollBar",
                               "BScrollBar",
                               "R_Edit",
                               "G_Edit",
                               "HelpButton",
                               "B_Edit",
                               "CloseButton"};
    QStringList seen;
    for (int i = 0; i < order.size(); ++i) {
        d.key(Qt::Key_Tab);
        seen << f->focusWidget()->objectName();
    }
    QCOMPARE(seen, order);
    // One step back from CloseButton shows that the chain also runs backward, with B_Edit before
    // it although it stands apart from the other decimal fields.
    d.key(Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(f->focusWidget(), f->B_Edit);
}

void TestColorForm::tabFromPanel_data() {
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QString>("next");
    QTest::addColumn<QString>("previous");
    // The preview gets the focus from "Copy to clipboard as hex", a slot from
    // the accelerator of "C&olor slots". Tab and Shift+Tab go on from there
    // in the layout's order, though the panels are no tab stops themselves.
    QTest::newRow("preview") << "ColorPanel"
                             << "ColorDialogButton"
                             << "CloseButton";
    QTest::newRow("slot") << "SAvedColor1Panel"
                          << "HEXEdit"
                          << "ScreenCaptureButton";
}

void TestColorForm::tabFromPanel() {
    QFETCH(QString, panel);
    QFETCH(QString, next);
    QFETCH(QString, previous);
    // A new window for each direction, because the first Tab already takes the focus off the
    // panel.
    for (const bool forward : {true, false}) {
        FormDriver d;
        TColorForm* f = d.form();
        if (panel == QLatin1String("ColorPanel"))
            f->CopytoclipboardasHTML1->trigger();
        else
            d.key(Qt::Key_O, Qt::AltModifier);
        // Checked before the Tab, so that a panel that never got the focus fails here and not as a
        // wrong tab order.
        QCOMPARE(f->focusWidget()->objectName(), panel);
        d.key(Qt::Key_Tab, forward ? Qt::NoModifier : Qt::ShiftModifier);
        QCOMPARE(f->focusWidget()->objectName(), forward ? next : previous);
    }
}

// Drags the green thumb left one pixel at a time from 255 to 128 or just below, comparing the
// views after each move, then settles on exactly 128 with the arrow keys.
void TestColorForm::scrollBarDrag() {
    FormDriver d;
    TColorForm* f = d.form();
    TScrollBar* bar = f->GScrollBar;
    QWindow* h = f->windowHandle();
    // The point is in the window's coordinates, since the mouse events go to the window's QWindow
    // and not to the bar.
    QPoint at = d.thumbRect(bar).center();
    QTest::mousePress(h, Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(f->focusWidget(), bar);
    QList<int> seen;
    while (bar->value() > 128) {
        at.rx() -= 1;
        // Ends the loop with a failure if the bar stops following the mouse; otherwise `value()`
        // would stay above 128 forever.
        QVERIFY(at.x() > 0);
        QTest::mouseMove(h, at);
        // Read from the preview and not from the bar, one entry per pixel moved.
        seen << GreenOf(f->ColorPanel->Color());
        // Every intermediate position shows in every view.
        QCOMPARE(d.disagreement(RgbColor(255, bar->value(), 255)), QString());
    }
    QTest::mouseRelease(h, Qt::LeftButton, Qt::NoModifier, at);
    QVERIFY2(seen.size() > 10, "the preview follows the drag");
    // The thumb moves by more than one value a pixel; finish with the keys.
    while (bar->value() != 128)
        d.key(bar->value() < 128 ? Qt::Key_Right : Qt::Key_Left);
    // 128 is hex 80, so only the middle pair of the white FFFFFF has changed.
    QCOMPARE(f->HEXEdit->text(), QStringLiteral("FF80FF"));
    QCOMPARE(f->G_Edit->Text(), QStringLiteral("128"));
    QCOMPARE(f->R_Edit->Text(), QStringLiteral("255"));
    QCOMPARE(d.disagreement(RgbColor(255, 128, 255)), QString());
}

void TestColorForm::scrollBarKeys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("expected");
    QTest::newRow("left goes down") << int(Qt::Key_Left) << 100 << 99;
    QTest::newRow("right goes up") << int(Qt::Key_Right) << 100 << 101;
    // Up and Down act on this horizontal bar by value: Up lowers it like Left, Down raises it like
    // Right.
    QTest::newRow("up goes down") << int(Qt::Key_Up) << 100 << 99;
    QTest::newRow("down goes up") << int(Qt::Key_Down) << 100 << 101;
    // A page is 8 values, so 100 becomes 92 here and 108 in the next row.
    QTest::newRow("page up") << int(Qt::Key_PageUp) << 100 << 92;
    QTest::newRow("page down") << int(Qt::Key_PageDown) << 100 << 108;
    QTest::newRow("home") << int(Qt::Key_Home) << 100 << 0;
    QTest::newRow("end") << int(Qt::Key_End) << 100 << 255;
    // Starts on the upper limit, where one more step must neither pass 255 nor wrap to 0.
    QTest::newRow("clamped at top") << int(Qt::Key_Right) << 255 << 255;
}

void TestColorForm::scrollBarKeys() {
    QFETCH(int, key);
    QFETCH(int, start);
    QFETCH(int, expected);
    FormDriver d;
    TColorForm* f = d.form();
    // At 255 the thumb is at the right end, so the middle of the bar lies left of it and the click
    // pages. What the click is needed for is the focus; the value it leaves is overwritten by
    // `setPosition` below.
    d.click(f->BScrollBar, Qt::LeftButton, QPoint(f->BScrollBar->width() / 2, 6)); // page left
    QCOMPARE(f->focusWidget(), f->BScrollBar);
    f->BScrollBar->setPosition(start);
    d.key(Qt::Key(key));
    QCOMPARE(f->BScrollBar->Position(), expected);
    // Only the blue bar was touched, so red and green are still at their opening 255.
    const TColor c = RgbColor(255, 255, expected);
    QCOMPARE(d.disagreement(c), QString());
}

void TestColorForm::wheelOverScrollBar_data() {
    QTest::addColumn<QString>("focused");
    // What is typed into the focused field before the wheel turns; empty for widgets that take no
    // text.
    QTest::addColumn<QString>("typed");
    QTest::newRow("button") << "CloseButton"
                            << "";
    QTest::newRow("another bar") << "GScrollBar"
                                 << "";
    // Typing 12 applies at once, so in this row the red bar stands at 12 and not at 255 when the
    // wheel turns.
    QTest::newRow("decimal field") << "R_Edit"
                                   << "12";
    // Two characters are not yet a color: red stays 255, and the wheel must replace the unfinished
    // text with a full one.
    QTest::newRow("hex field, unfinished") << "HEXEdit"
                                           << "ab";
}

// The wheel over a bar that lacks the focus moves it, and the color with it,
// as a click on the bar would.
void TestColorForm::wheelOverScrollBar() {
    QFETCH(QString, focused);
    QFETCH(QString, typed);
    FormDriver d;
    TColorForm* f = d.form();
    QWidget* w = f->findChild<QWidget*>(focused);
    d.focus(w);
    d.type(typed);
    // Read after the typing, which may itself have moved the bar. In the rows where red is still
    // 255, only a move downward can count as a change.
    const int before = f->RScrollBar->Position();
    d.wheel(f->RScrollBar, 2);
    QCOMPARE(f->focusWidget(), f->RScrollBar);
    const int red = f->RScrollBar->Position();
    QVERIFY2(red != before, "the wheel moved the bar");
    const TColor c = RgbColor(red, 255, 255);
    // No view is left out here: the field that had the focus has lost it and must show the new
    // color as well.
    QCOMPARE(d.disagreement(c), QString());
}

// Types a color digit by digit over the selected text, then moves a bar to see the field
// rewritten.
void TestColorForm::hexTyping() {
    FormDriver d;
    TColorForm* f = d.form();
    d.key(Qt::Key_X, Qt::AltModifier); // no control; HE&X is a bare label
    QCOMPARE(f->focusWidget(), f->CloseButton);
    d.key(Qt::Key_E, Qt::AltModifier); // S&ettings focuses the hex field, text selected
    QCOMPARE(f->focusWidget(), f->HEXEdit);
    QCOMPARE(f->HEXEdit->selectedText(), QStringLiteral("FFFFFF"));
    d.key(Qt::Key_Delete);
    const QString typed = QStringLiteral("ff8000");
    for (int i = 0; i < typed.size(); ++i) {
        d.type(typed.mid(i, 1));
        // After one to five characters the color must still be white; the sixth, at `i == 5`,
        // applies it.
        if (i < 5)
            QCOMPARE(d.disagreement(clWhite, "HEXEdit"), QString());
    }
    const TColor orange = RgbColor(255, 128, 0);
    QCOMPARE(d.disagreement(orange, "HEXEdit"), QString());
    // The field keeps the lower case as typed: applying the color does not rewrite the field it
    // came from.
    QCOMPARE(f->HEXEdit->text(), typed);
    QCOMPARE(f->R_Edit->Text(), QStringLiteral("255"));
    QCOMPARE(f->G_Edit->Text(), QStringLiteral("128"));
    QCOMPARE(f->B_Edit->Text(), QStringLiteral("0"));
    // Moving a scroll bar rewrites the hex field in upper case.
    d.click(f->RScrollBar, Qt::LeftButton, QPoint(f->RScrollBar->width() / 2, 6));
    // The click pages red down by 8, from 255 to 247, which is hex F7.
    QCOMPARE(f->HEXEdit->text(), QStringLiteral("F78000"));
}

// Only a text of exactly six hex digits sets the color. Longer or invalid text stays in the field
// while the color keeps its last value.
void TestColorForm::hexInvalidAndLength() {
    FormDriver d;
    TColorForm* f = d.form();
    d.focus(f->HEXEdit);
    d.type(QStringLiteral("123456"));
    const TColor c = RgbColor(0x12, 0x34, 0x56);
    QCOMPARE(d.disagreement(c, "HEXEdit"), QString());
    d.key(Qt::Key_End);
    d.type(QStringLiteral("7")); // seven characters change nothing
    QCOMPARE(d.disagreement(c, "HEXEdit"), QString());
    f->RScrollBar->setFocus();
    f->RScrollBar->setPosition(0); // the color moves away...
    d.focus(f->HEXEdit);
    d.key(Qt::Key_End);
    // The seven characters left in the field were replaced when the bar moved: red is 00, the rest
    // of 123456 is unchanged.
    QCOMPARE(f->HEXEdit->text(), QStringLiteral("003456"));
    // The seventh character makes the text 0034561, which is ignored; Backspace brings back the
    // valid 003456.
    d.type(QStringLiteral("1"));
    d.key(Qt::Key_Backspace); // ...and six characters apply again
    QCOMPARE(d.disagreement(RgbColor(0, 0x34, 0x56), "HEXEdit"), QString());
    d.key(Qt::Key_A, Qt::ControlModifier);
    // Six characters, but G is no hex digit, so the length alone must not be enough to apply it.
    d.type(QStringLiteral("12345G"));
    QCOMPARE(d.disagreement(RgbColor(0, 0x34, 0x56), "HEXEdit"), QString());
    QCOMPARE(f->HEXEdit->text(), QStringLiteral("12345G"));
}

void TestColorForm::hexPasteTakesFirstLine_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("start");
    // The selection before the paste; with a length of 0 it is only the caret's place.
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("text");
    // Six digits with a break around them are a color form: they land as the
    // field writes them.
    QTest::newRow("Ctrl+V, line break") << "Ctrl+V"
                                        << "123456" << 0 << 6 << "00ff00\n"
                                        << "00FF00";
    QTest::newRow("Shift+Insert, CR LF") << "Shift+Insert"
                                         << "123456" << 0 << 6 << "00ff00\r\n"
                                         << "00FF00";
    QTest::newRow("menu's paste, lines") << "paste"
                                         << "123456" << 0 << 6 << "ABCDEF\n1\n2"
                                         << "ABCDEF";
    // The selected 34 gives way to the first line, ab. The result happens to have six digits, so
    // it sets the color too.
    QTest::newRow("Ctrl+V inside") << "Ctrl+V"
                                   << "123456" << 2 << 2 << "ab\ncd"
                                   << "12ab56";
    // The first line is empty, so the paste only deletes the selected 34 and leaves four
    // characters, which set no color.
    QTest::newRow("Ctrl+V, break first") << "Ctrl+V"
                                         << "123456" << 2 << 2 << "\nab"
                                         << "1256";
    // Nothing is selected and nothing comes in, the one row in which the text stays the same and
    // no change may be signaled.
    QTest::newRow("Ctrl+V, a bare break") << "Ctrl+V"
                                          << "123456" << 6 << 0 << "\n"
                                          << "123456";
    QTest::newRow("drop, lines") << "drop"
                                 << "" << 0 << 0 << "00FF00\r\nxx"
                                 << "00FF00";
    // A color in a common form replaces the whole text, wherever the caret.
    QTest::newRow("Ctrl+V #RRGGBB inside") << "Ctrl+V"
                                           << "123456" << 2 << 2 << "#12ab34"
                                           << "12AB34";
    // Blanks and the break around the digits are dropped before the text is recognized as a color.
    QTest::newRow("Shift+Insert, blanks") << "Shift+Insert"
                                          << "FFFFFF" << 6 << 0 << "  12ab34 \n"
                                          << "12AB34";
    // Each digit of the short form is doubled: 1, a, 3 become 11, AA, 33.
    QTest::newRow("menu, #RGB") << "menu"
                                << "123456" << 0 << 0 << "#1a3"
                                << "11AA33";
    // Decimal channels are rewritten as hex: 18 is 12, 171 is AB, 52 is 34.
    QTest::newRow("drop, rgb()") << "drop"
                                 << "ABCDEF" << 0 << 0 << "rgb(18, 171, 52)"
                                 << "12AB34";
    QTest::newRow("Ctrl+V, RGB() into nothing") << "Ctrl+V"
                                                << "" << 0 << 0 << "RGB(0,255 , 9)"
                                                << "00FF09";
    // Anything else comes in as pasted.
    QTest::newRow("Ctrl+V, channel over 255") << "Ctrl+V"
                                              << "" << 0 << 0 << "rgb(256, 0, 0)"
                                              << "rgb(256, 0, 0)";
    QTest::newRow("menu, seven digits") << "menu"
                                        << "" << 0 << 0 << "#12ab345"
                                        << "#12ab345";
    // The blank after # means this is no color form, so the text is inserted at the drop point,
    // behind AB, and nothing is replaced.
    QTest::newRow("drop, blank inside") << "drop"
                                        << "AB" << 0 << 0 << "# 12ab34"
                                        << "AB# 12ab34";
}

// A one-line field takes the first line of a text that comes in whole; the
// hex field then applies six digits at once, with one change.
void TestColorForm::hexPasteTakesFirstLine() {
    QFETCH(QString, how);
    QFETCH(QString, start);
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(QString, pasted);
    QFETCH(QString, text);
    FormDriver d;
    TColorForm* f = d.form();
    TEdit* hex = f->HEXEdit;
    d.focus(hex);
    // Focusing the field selects its text, so one Delete empties it.
    d.key(Qt::Key_Delete);
    d.type(start);
    // Taken after `start` was typed: six digits there have already set the color, so this is often
    // not white.
    const TColor before = f->ColorPanel->Color();
    hex->setSelection(selStart, selLength);
    QGuiApplication::clipboard()->setText(pasted);
    // Created after the typing, so it counts only the signals that the paste causes.
    QSignalSpy changes(hex, &TEdit::OnChange);
    if (how == QLatin1String("Ctrl+V")) {
        d.key(Qt::Key_V, Qt::ControlModifier);
    } else if (how == QLatin1String("Shift+Insert")) {
        d.key(Qt::Key_Insert, Qt::ShiftModifier);
    } else if (how == QLatin1String("paste")) {
        hex->paste(); // what the field's own context menu calls
    } else if (how == QLatin1String("menu")) {
        QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, QPoint(1, 1),
                                    hex->mapToGlobal(QPoint(1, 1)));
        QApplication::sendEvent(hex, &menuEvent);
        QWidget* popup = QApplication::activePopupWidget();
        QVERIFY(popup);
        QAction* pasteAction = nullptr;
        for (QAction* action : popup->actions()) {
            // Compared by its beginning, because a menu text may carry the shortcut after the
            // caption.
            if (action->text().startsWith(QLatin1String("&Paste")))
                pasteAction = action;
        }
        QVERIFY(pasteAction);
        pasteAction->trigger();
        // Triggering an action from code does not close its menu, and an open popup would take the
        // keys and clicks that follow.
        popup->close();
    } else {
        QMimeData mime;
        mime.setText(pasted);
        // At the field's right edge, so dropped text lands behind what is already there.
        const QPoint at(hex->width() - 1, hex->height() / 2);
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(hex, &enter);
        QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(hex, &drop);
    }
    QCOMPARE(hex->text(), text);
    // Exactly one signal even when a color replaces the whole text: clearing and inserting as two
    // steps would give two.
    QCOMPARE(changes.count(), text == start ? 0 : 1);
    // A TColor has red in its lowest byte, so the pairs are read in reverse: 12ab56 becomes
    // $56ab12. A text of any other length leaves the color as it was.
    const TColor c =
        text.size() == 6
            ? TextToInteger(QStringLiteral("$") + text.mid(4, 2) + text.mid(2, 2) + text.mid(0, 2))
            : before;
    QCOMPARE(d.disagreement(c, "HEXEdit"), QString());
}

void TestColorForm::decimalTyping() {
    FormDriver d;
    TColorForm* f = d.form();
    d.key(Qt::Key_Tab, Qt::ShiftModifier); // Close -> B_Edit -> Help -> G_Edit -> R_Edit
    d.key(Qt::Key_Tab, Qt::ShiftModifier);
    d.key(Qt::Key_Tab, Qt::ShiftModifier);
    d.key(Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(f->focusWidget(), f->R_Edit);
    // All of 255 is selected, so the first digit typed replaces it and is not added to it.
    QCOMPARE(f->R_Edit->SelLength(), 3); // selected on entry
    // The value of the field after each key: 1, then 12, then 128. Each applies at once, without
    // waiting for the field to be left.
    const int steps[] = {1, 12, 128};
    const char* keys[] = {"1", "2", "8"};
    for (int i = 0; i < 3; ++i) {
        d.type(QString::fromLatin1(keys[i]));
        const TColor c = RgbColor(steps[i], 255, 255);
        QCOMPARE(d.disagreement(c, "RGB"), QString());
    }
    QCOMPARE(f->R_Edit->Text(), QStringLiteral("128"));
    // Not a number: nothing changes and the field keeps the text.
    f->R_Edit->setSel(0, 3);
    d.type(QStringLiteral("-"));
    QCOMPARE(f->R_Edit->Text(), QStringLiteral("-"));
    QCOMPARE(d.disagreement(RgbColor(128, 255, 255), "RGB"), QString());
}

void TestColorForm::leavingDecimalField_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("focusAfter");
    QTest::addColumn<int>("red");
    // The emptied field shows 000 either way. Only another decimal field
    // applies it; anywhere else the color and the other views stay.
    QTest::newRow("tab") << int(Qt::Key_Tab) << "G_Edit" << 0;
    QTest::newRow("shift+tab") << int(Qt::Key_Backtab) << "BScrollBar" << 255;
}

void TestColorForm::leavingDecimalField() {
    QFETCH(int, key);
    QFETCH(QString, focusAfter);
    QFETCH(int, red);
    FormDriver d;
    TColorForm* f = d.form();
    d.focus(f->R_Edit);
    d.key(Qt::Key_Delete);
    QCOMPARE(f->R_Edit->Text(), QString());
    QCOMPARE(d.disagreement(clWhite, "RGB"), QString());
    // Qt reports Shift+Tab as Key_Backtab with Shift still held, so both are sent.
    d.key(Qt::Key(key), key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
    QCOMPARE(f->focusWidget()->objectName(), focusAfter);
    QCOMPARE(f->R_Edit->Value(), 0.0L);
    QCOMPARE(f->R_Edit->Text(), QStringLiteral("000"));
    // The views are compared one by one because after Shift+Tab they differ on purpose: the field
    // shows 000 while the color keeps red at 255.
    QCOMPARE(f->ColorPanel->Color(), RgbColor(red, 255, 255));
    QCOMPARE(f->RScrollBar->Position(), red);
    QCOMPARE(f->GScrollBar->Position(), 255);
    QCOMPARE(f->HEXEdit->text(), WebHexText(RgbColor(red, 255, 255)));
}

void TestColorForm::outOfRangeChannelIsClamped_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("channel");
    // The field's text once it has lost the focus, which is where the correction becomes visible.
    QTest::addColumn<QString>("shown");
    QTest::newRow("999") << "999" << 255 << "255";
    QTest::newRow("256") << "256" << 255 << "255";
    QTest::newRow("-5") << "-5" << 0 << "000";
    QTest::newRow("-99") << "-99" << 0 << "000";
}

void TestColorForm::outOfRangeChannelIsClamped() {
    QFETCH(QString, typed);
    QFETCH(int, channel);
    QFETCH(QString, shown);
    FormDriver d;
    TColorForm* f = d.form();
    f->RScrollBar->setFocus();
    // Green starts at 100, neither of the two limits, so 255 or 0 can only come from the typing.
    f->GScrollBar->setPosition(100);
    d.focus(f->G_Edit);
    d.type(typed);
    const TColor c = RgbColor(255, channel, 255);
    QCOMPARE(d.disagreement(c, "RGB"), QString());
    // A negative channel shifted in unclamped would reach the top byte: -5 << 8 is 0xFFFFFB00.
    QCOMPARE(f->ColorPanel->Color() >> 24, 0);
    d.key(Qt::Key_Tab); // to the Help button
    QCOMPARE(f->G_Edit->Text(), shown);
    QCOMPARE(d.disagreement(c), QString());
}

void TestColorForm::slotWhileFocused_data() {
    QTest::addColumn<QString>("focused");
    QTest::newRow("decimal field") << "R_Edit";
    QTest::newRow("scroll bar") << "GScrollBar";
    QTest::newRow("hex field") << "HEXEdit";
}

void TestColorForm::slotWhileFocused() {
    // A slot does not take the focus, so the refresh meets a focused view of
    // the kind it rewrites; every view must still end on the slot's color.
    QFETCH(QString, focused);
    FormDriver d;
    TColorForm* f = d.form();
    // 18, 154 and 7: two channels below 100, so that zeros put in front of them would show.
    const TColor slot = RgbColor(0x12, 0x9A, 0x07);
    // Fills the slot only; the window's own color changes with the double-click below.
    f->SAvedColor6Panel->setColor(slot);
    QWidget* w = f->findChild<QWidget*>(focused);
    d.click(w);
    QCOMPARE(f->focusWidget(), w);
    d.doubleClick(f->SAvedColor6Panel);
    QCOMPARE(f->focusWidget(), w);
    QCOMPARE(d.disagreement(slot), QString());
    QCOMPARE(f->R_Edit->Text(), QStringLiteral("18")); // plain, not 018
    QCOMPARE(f->B_Edit->Text(), QStringLiteral("7"));
}

void TestColorForm::escape_data() {
    QTest::addColumn<QString>("focused");
    QTest::addColumn<bool>("closes");
    QTest::newRow("hex field") << "HEXEdit" << true;
    QTest::newRow("scroll bar") << "RScrollBar" << true;
    QTest::newRow("button") << "HelpButton" << true;
    // Esc in a decimal field is the exception and leaves the window open.
    QTest::newRow("decimal field") << "B_Edit" << false;
}

void TestColorForm::escape() {
    QFETCH(QString, focused);
    QFETCH(bool, closes);
    FormDriver d;
    TColorForm* f = d.form();
    f->findChild<QWidget*>(focused)->setFocus();
    d.key(Qt::Key_Escape);
    QCOMPARE(f->isVisible(), !closes);
}

void TestColorForm::accelerators() {
    // A button's accelerator clicks it at once and leaves the focus alone.
    FormDriver d;
    TColorForm* f = d.form();
    d.click(f->G_Edit);
    int clicks = 0;
    connect(f->HelpButton, &QPushButton::clicked, [&] { ++clicks; });
    // Cuts the button off from the window's own handler, so the click is only counted. The counter
    // above stays connected, as it is not bound to the window.
    f->HelpButton->disconnect(f);
    d.key(Qt::Key_H, Qt::AltModifier);
    QCOMPARE(clicks, 1);
    QCOMPARE(f->focusWidget(), f->G_Edit);
    d.key(Qt::Key_C, Qt::AltModifier); // &Close
    QVERIFY(!f->isVisible());
}

void TestColorForm::urlLabel() {
    UrlSink sink;
    // Set before the click, so that the URL reaches the sink and no browser is started.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &sink, "open");
    FormDriver d;
    TColorForm* f = d.form();
    d.click(f->UrlLabel);
    QCOMPARE(sink.opened.size(), 1);
    QCOMPARE(sink.opened.first().toString(), QStringLiteral(KROMLO_DOWNLOAD_URL_FOR_TESTS));
    // Clicking the label must leave both the color and the focus alone.
    QCOMPARE(d.disagreement(clWhite), QString());
    QCOMPARE(f->focusWidget(), f->CloseButton);
    // The handler applies to the whole application, so it is removed while the local sink still
    // exists.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

// Supplies a `main` that creates the QApplication and runs the tests. The .moc file is included
// because the Q_OBJECT classes are declared in this source and not in a header.
QTEST_MAIN(TestColorForm)
#include "tst_colorform.moc"
