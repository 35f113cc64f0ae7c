/*
 * Checks a numeric edit field on three levels: its key filter as a plain function, a lone field's
 * defaults and setters, and a field in an active window that gets keys, pastes and focus changes.
 * The window tests share a field of value 255 and format 000 beside a line edit that can take the
 * focus. Entered text stays apart from the value until the focus leaves, so these tests put text
 * in, attach spies, and then press keys or move the focus. The last test compares pictures,
 * because a field can hold the right text yet draw it wrongly.
 */
#include "TestSupport.h"
#include "base/Exceptions.h"
#include "color/SystemColors.h"
#include "controls/CurrencyEdit.h"
#include "platform/Beep.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

namespace {

// A window holding a numeric field set up like a channel field and a second
// control to move the focus to. It counts the key presses other than modifiers
// that reach it, which are those the focused control left unhandled.
class Form : public QWidget {
public:
    // The value 255 is what later tests find untouched while text is being typed, and what comes
    // back when a text can't be converted.
    Form() {
        field = new TCurrencyEdit(this);
        field->setDisplayFormat(QStringLiteral("000"));
        field->setMaxLength(3);
        field->setValue(255);
        other = new QLineEdit(this);
        other->move(0, 40);
        resize(200, 80);
    }
    bool activate() {
        show();
        QApplication::setActiveWindow(this);
        return QTest::qWaitForWindowActive(this);
    }
    // Focus in the field, with the text typed so far and the caret at its end.
    void typeInto(const QString& text) {
        // The focus comes first because entering the field selects its whole text; taken last, it
        // would undo the caret position. setText leaves Value at 255 and doesn't cut to three
        // characters, so longer texts such as (1.50) can be tried.
        field->setFocus();
        field->setText(text);
        field->setSel(static_cast<int>(text.size()), 0);
    }

    TCurrencyEdit* field;
    QLineEdit* other;
    int keysReachingWindow = 0;

protected:
    // Qt offers a key event to the parent when the focused widget ignores it. QTest::keyClick also
    // sends the presses of the modifiers it is given, which would spoil the count.
    void keyPressEvent(QKeyEvent* event) override {
        const int key = event->key();
        if (key != Qt::Key_Shift && key != Qt::Key_Control && key != Qt::Key_Alt)
            ++keysReachingWindow;
        QWidget::keyPressEvent(event);
    }
};

// Counts system beeps for as long as it lives.
struct BeepCounter {
    // Declared before the hook, so it is ready when the hook is installed and outlives it. The
    // lambda holds this, so a counter must stay where it was built.
    int count = 0;
    const HookGuard hook{SetBeepHookForTesting, [this] { ++count; }};
};

} // namespace

class TestCurrencyEdit : public QObject {
    Q_OBJECT
private slots:
    void keyRules_data();
    void keyRules();
    void newField();
    void setters();
    void typing();
    void refusedKeysStayInField();
    void maxLength();
    void focusInSelectsAll();
    void menuKeepsEntry();
    void leaving_data();
    void leaving();
    void sameValueKeepsTypedText();
    void paintsItsText_data();
    void paintsItsText();
};

// A row gives the state before the key: the text, the selection as start and length, and the
// decimal places. A length of 0 means a bare caret.
void TestCurrencyEdit::keyRules_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<int>("decimalPlaces");
    QTest::addColumn<QChar>("key");
    QTest::addColumn<bool>("accepted");

    const QChar backspace(0x08), enter(0x0D), escape(0x1B), ctrlV(0x16), tab(0x09);
    QTest::newRow("empty, digit") << "" << 0 << 0 << 2 << QChar('5') << true;
    QTest::newRow("second decimal") << "12.3" << 4 << 0 << 2 << QChar('4') << true;
    QTest::newRow("third decimal") << "12.34" << 5 << 0 << 2 << QChar('5') << false;
    // Enter is weighed like a digit: 12.34 has both places filled and refuses it, while 1.5 has
    // one left and takes it.
    QTest::newRow("Enter as third decimal") << "12.34" << 5 << 0 << 2 << enter << false;
    QTest::newRow("Enter as second decimal") << "1.5" << 3 << 0 << 2 << enter << true;
    // The selected character is about to go, so it isn't counted: one decimal of 12.34 stays,
    // which leaves room for the 9.
    QTest::newRow("replace last decimal") << "12.34" << 4 << 1 << 2 << QChar('9') << true;
    // A point turns the digits behind it into decimals. At position 1 of 1234 three would follow,
    // one more than the two places; at position 2 it is two.
    QTest::newRow("point, three behind") << "1234" << 1 << 0 << 2 << QChar('.') << false;
    QTest::newRow("point, two behind") << "1234" << 2 << 0 << 2 << QChar('.') << true;
    QTest::newRow("second point") << "12.5" << 0 << 0 << 2 << QChar('.') << false;
    // The checks for a second point or minus look at the text as it stands, selected part
    // included. So a point typed over the sole point is refused, and so is a minus typed over the
    // whole of -25.
    QTest::newRow("point over the point") << "12.5" << 2 << 1 << 2 << QChar('.') << false;
    QTest::newRow("minus at start") << "25" << 0 << 0 << 2 << QChar('-') << true;
    QTest::newRow("minus inside") << "25" << 1 << 0 << 2 << QChar('-') << false;
    QTest::newRow("second minus over all") << "-25" << 0 << 3 << 2 << QChar('-') << false;
    QTest::newRow("digit before minus") << "-25" << 0 << 0 << 2 << QChar('1') << false;
    QTest::newRow("digit over minus") << "-25" << 0 << 1 << 2 << QChar('1') << true;
    QTest::newRow("digit after minus") << "-25" << 1 << 0 << 2 << QChar('1') << true;
    // Backspace would delete nothing here, yet it is refused like a digit: the rule that nothing
    // goes in front of a minus holds for it too.
    QTest::newRow("Backspace before minus") << "-25" << 0 << 0 << 2 << backspace << false;
    QTest::newRow("Backspace of minus") << "-25" << 1 << 0 << 2 << backspace << true;
    // With a minus inside, a digit is refused but Backspace still works, as it does in 1.234 with
    // its surplus decimal, so such an entry can be corrected by hand.
    QTest::newRow("pasted minus inside") << "1-2" << 3 << 0 << 2 << QChar('3') << false;
    QTest::newRow("Backspace skips the text checks") << "1-2" << 3 << 0 << 2 << backspace << true;
    QTest::newRow("Backspace after three decimals") << "1.234" << 5 << 0 << 2 << backspace << true;
    QTest::newRow("no places, point at end") << "12" << 2 << 0 << 0 << QChar('.') << true;
    QTest::newRow("no places, digit after point") << "12." << 3 << 0 << 0 << QChar('5') << false;
    QTest::newRow("Enter over all") << "255" << 0 << 3 << 2 << enter << true;
    // 12 with the caret at its end would take a digit, so these are refused for the character
    // alone. U+0665 is a digit to Unicode, and QChar::isDigit would let it in.
    for (const QChar c : {QChar('a'), QChar('+'), QChar(','), QChar(' '), QChar('('), escape, tab,
                          ctrlV, QChar(0x0665)})
        QTest::addRow("refused U+%04X", c.unicode()) << "12" << 2 << 0 << 2 << c << false;
}

void TestCurrencyEdit::keyRules() {
    QFETCH(QString, text);
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(int, decimalPlaces);
    QFETCH(QChar, key);
    QFETCH(bool, accepted);
    QCOMPARE(CurrencyKeyAccepted(key, text, selStart, selLength, decimalPlaces), accepted);
}

void TestCurrencyEdit::newField() {
    TCurrencyEdit field;
    QCOMPARE(field.Text(), QStringLiteral("0.00"));
    QCOMPARE(static_cast<double>(field.Value()), 0.0);
    QCOMPARE(field.DisplayFormat(), QStringLiteral("0.00;(0.00)"));
    QCOMPARE(field.DecimalPlaces(), 2);
    QCOMPARE(field.PosColor(), clWindowText);
    QCOMPARE(field.NegColor(), clRed);
    QCOMPARE(field.FontColor(), clWindowText);
    QCOMPARE(field.palette().color(QPalette::Text), ResolveColor(clWindowText));
    QCOMPARE(field.MaxLength(), 0);
    QCOMPARE(field.Alignment(), Qt::Alignment(Qt::AlignRight));
    // QPlainTextEdit has no alignment property of its own, so the setting has to reach the
    // document's default text option to show.
    QCOMPARE(field.document()->defaultTextOption().alignment(), Qt::Alignment(Qt::AlignRight));
    QCOMPARE(field.size(), QSize(121, 25));
    QCOMPARE(field.lineWrapMode(), QPlainTextEdit::NoWrap);
    QCOMPARE(field.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(field.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QVERIFY(field.tabChangesFocus());
    QCOMPARE(field.document()->documentMargin(), 0.0);

    // The properties a window layout sets by name.
    QVERIFY(field.setProperty("Value", 2.0));
    // setProperty returns true for a declared property and false when it merely adds a dynamic
    // one, so a renamed or dropped property fails here.
    QVERIFY(field.setProperty("DisplayFormat", QStringLiteral("0.0")));
    QCOMPARE(field.Text(), QStringLiteral("2.0"));
    QCOMPARE(field.document()->documentMargin(), 0.0);
    QCOMPARE(field.document()->defaultTextOption().alignment(), Qt::Alignment(Qt::AlignRight));
}

void TestCurrencyEdit::setters() {
    TCurrencyEdit field;
    QSignalSpy changes(&field, &TCurrencyEdit::OnChange);

    field.setValue(-1.5);
    QCOMPARE(field.Text(), QStringLiteral("(1.50)"));
    QCOMPARE(field.FontColor(), clRed);
    QCOMPARE(field.palette().color(QPalette::Text), QColor(Qt::red));
    QCOMPARE(changes.count(), 1);

    // The value is still -1.5, so the new color applies at once; the text is the same, so OnChange
    // stays silent.
    field.setNegColor(clBlue);
    QCOMPARE(field.FontColor(), clBlue);
    QCOMPARE(field.palette().color(QPalette::Text), QColor(Qt::blue));
    QCOMPARE(changes.count(), 1);

    field.setText(QStringLiteral("(1.50)"));
    field.setValue(-1.5);
    field.setDisplayFormat(QStringLiteral("0.00;(0.00)"));
    QCOMPARE(changes.count(), 1);

    // Rounds to zero: the zero text, but the color of the sign.
    field.setValue(-0.001);
    QCOMPARE(field.Text(), QStringLiteral("0.00"));
    QCOMPARE(field.FontColor(), clBlue);
    QCOMPARE(changes.count(), 2);

    field.setText(QStringLiteral("1\n2"));
    QCOMPARE(field.Text(), QStringLiteral("1\n2"));
    QCOMPARE(changes.count(), 3);

    QVERIFY_THROWS_EXCEPTION(EConvertError, field.setDisplayFormat(QString(225, '0')));
}

void TestCurrencyEdit::typing() {
    Form form;
    QVERIFY(form.activate());
    TCurrencyEdit* field = form.field;
    form.typeInto(QString());
    QSignalSpy keys(field, &TCurrencyEdit::OnKeyPress);
    QSignalSpy changes(field, &TCurrencyEdit::OnChange);

    // The a, the plus and the space are refused, and OnKeyPress reports just the two accepted
    // keys.
    QTest::keyClicks(field, QStringLiteral("1a+2 "));
    QCOMPARE(field->Text(), QStringLiteral("12"));
    QCOMPARE(keys.count(), 2);
    QCOMPARE(keys.at(0).at(0).value<QChar>(), QChar('1'));
    QCOMPARE(keys.at(1).at(0).value<QChar>(), QChar('2'));
    QCOMPARE(changes.count(), 2);

    // 12 becomes 1, the caret goes to the start, the minus gives -1, and Delete takes the 1 away.
    // The value is still 255 because nothing is converted before the focus leaves.
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClick(field, Qt::Key_Home);
    QTest::keyClick(field, Qt::Key_Minus);
    QTest::keyClick(field, Qt::Key_Delete);
    QCOMPARE(field->Text(), QStringLiteral("-"));
    QCOMPARE(static_cast<double>(field->Value()), 255.0);
}

// A refused key must be swallowed, not ignored: an ignored one would travel on to the window.
void TestCurrencyEdit::refusedKeysStayInField() {
    Form form;
    QVERIFY(form.activate());
    TCurrencyEdit* field = form.field;
    form.typeInto(QStringLiteral("12"));
    QSignalSpy keys(field, &TCurrencyEdit::OnKeyPress);
    // A digit that would fit behind 12, so an unchanged text shows that Ctrl+V itself was refused,
    // not the content.
    QGuiApplication::clipboard()->setText(QStringLiteral("9"));

    QTest::keyClick(field, Qt::Key_Escape);
    QTest::keyClick(field, Qt::Key_A);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_X, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_3, Qt::AltModifier);
    QCOMPARE(field->Text(), QStringLiteral("12"));
    QCOMPARE(field->SelStart(), 2);
    QCOMPARE(field->SelLength(), 0);
    QCOMPARE(keys.count(), 0);
    QCOMPARE(form.keysReachingWindow, 0);
    QCOMPARE(form.focusWidget(), field);
}

void TestCurrencyEdit::maxLength() {
    Form form;
    QVERIFY(form.activate());
    TCurrencyEdit* field = form.field;
    form.typeInto(QStringLiteral("12"));

    QTest::keyClicks(field, QStringLiteral("34"));
    QCOMPARE(field->Text(), QStringLiteral("123"));

    // Paste (context menu, Shift+Insert) fills what room is left.
    field->setSel(1, 1);
    // The 2 is selected, so 123 has room for one character: the 9 goes in and 8765 is dropped. The
    // second paste finds three characters and no selection, and inserts nothing.
    QGuiApplication::clipboard()->setText(QStringLiteral("98765"));
    field->paste();
    QCOMPARE(field->Text(), QStringLiteral("193"));
    field->paste();
    QCOMPARE(field->Text(), QStringLiteral("193"));

    // Enter right after entering replaces everything with a line break.
    form.other->setFocus();
    // Coming back selects the whole 193, so Return replaces three characters with one and stays
    // within the limit.
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(field->Text(), QStringLiteral("\n"));
    QCOMPARE(form.keysReachingWindow, 0);
}

void TestCurrencyEdit::focusInSelectsAll() {
    Form form;
    QVERIFY(form.activate());
    TCurrencyEdit* field = form.field;
    form.other->setFocus();
    QSignalSpy enters(field, &TCurrencyEdit::OnEnter);
    QSignalSpy exits(field, &TCurrencyEdit::OnExit);

    QTest::keyClick(form.other, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(form.focusWidget(), field);
    QCOMPARE(enters.count(), 1);
    QCOMPARE(field->SelStart(), 0);
    QCOMPARE(field->SelLength(), 3);

    // The field is full at three characters, but they are selected, so the 7 replaces them instead
    // of being refused.
    QTest::keyClick(field, Qt::Key_7);
    QCOMPARE(field->Text(), QStringLiteral("7"));
    QTest::keyClick(field, Qt::Key_Tab);
    QCOMPARE(form.focusWidget(), form.other);
    QCOMPARE(exits.count(), 1);
    QCOMPARE(field->Text(), QStringLiteral("007"));
}

// A context menu or another window takes the focus for a while without the
// field being left: nothing is converted, and the selection stays for a paste.
void TestCurrencyEdit::menuKeepsEntry() {
    Form form;
    QVERIFY(form.activate());
    TCurrencyEdit* field = form.field;
    form.typeInto(QStringLiteral("12"));
    field->setSel(0, 1);
    QSignalSpy enters(field, &TCurrencyEdit::OnEnter);
    QSignalSpy exits(field, &TCurrencyEdit::OnExit);

    for (const Qt::FocusReason reason : {Qt::PopupFocusReason, Qt::ActiveWindowFocusReason}) {
        // Sent by hand, these events carry a reason without moving the focus, so the reason is
        // what tells the field that it isn't being left.
        QFocusEvent out(QEvent::FocusOut, reason);
        QApplication::sendEvent(field, &out);
        QFocusEvent in(QEvent::FocusIn, reason);
        QApplication::sendEvent(field, &in);
    }
    QCOMPARE(field->Text(), QStringLiteral("12"));
    QCOMPARE(field->SelStart(), 0);
    QCOMPARE(field->SelLength(), 1);
    QCOMPARE(enters.count(), 0);
    QCOMPARE(exits.count(), 0);

    form.other->setFocus();
    QCOMPARE(field->Text(), QStringLiteral("012"));
    QCOMPARE(exits.count(), 1);
}

void TestCurrencyEdit::leaving_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("color");
    QTest::addColumn<int>("changes");
    QTest::addColumn<int>("beeps");

    QTest::newRow("7") << "7" << 7.0 << "007" << clWindowText << 1 << 0;
    QTest::newRow("255") << "255" << 255.0 << "255" << clWindowText << 0 << 0;
    // Texts without a digit, from here to the line break, read as 0 and cause no beep.
    QTest::newRow("empty") << "" << 0.0 << "000" << clWindowText << 1 << 0;
    QTest::newRow("minus") << "-" << 0.0 << "000" << clWindowText << 1 << 0;
    QTest::newRow("point") << "." << 0.0 << "000" << clWindowText << 1 << 0;
    QTest::newRow("letters") << "abc" << 0.0 << "000" << clWindowText << 1 << 0;
    QTest::newRow("line break") << "\n" << 0.0 << "000" << clWindowText << 1 << 0;
    QTest::newRow("-5") << "-5" << -5.0 << "-005" << clRed << 1 << 0;
    // Parentheses mean negative. The value keeps its fraction while the text is rounded to the
    // format, which has no section for negatives and so gets a minus in front. In the next row a
    // minus inside also makes the number negative, and the digits join to 12.
    QTest::newRow("(1.50)") << "(1.50)" << -1.5 << "-002" << clRed << 1 << 0;
    QTest::newRow("1-2") << "1-2" << -12.0 << "-012" << clRed << 1 << 0;
    // Two points can't be converted: the field beeps once and goes back to 255. The one change is
    // the text going from 1.2.3 to 255.
    QTest::newRow("1.2.3") << "1.2.3" << 255.0 << "255" << clWindowText << 1 << 1;
}

void TestCurrencyEdit::leaving() {
    QFETCH(QString, text);
    QFETCH(double, value);
    QFETCH(QString, shown);
    QFETCH(int, color);
    QFETCH(int, changes);
    QFETCH(int, beeps);

    Form form;
    QVERIFY(form.activate());
    TCurrencyEdit* field = form.field;
    form.typeInto(text);
    BeepCounter beep;
    // The window's handlers look at its focused control when the text changes.
    QList<QWidget*> focusAtChange;
    // Connected after typeInto, whose setText would otherwise add an entry. The list gets one
    // entry per signal, so its size is the number of changes.
    connect(field, &TCurrencyEdit::OnChange, field, [&] { focusAtChange << form.focusWidget(); });

    // Qt moves the focus before it delivers FocusOut, so handlers called during the conversion
    // already find the other control focused.
    form.other->setFocus();
    QCOMPARE(static_cast<double>(field->Value()), value);
    QCOMPARE(field->Text(), shown);
    QCOMPARE(field->FontColor(), color);
    QCOMPARE(focusAtChange.size(), changes);
    for (QWidget* w : focusAtChange)
        QCOMPARE(w, form.other);
    QCOMPARE(beep.count, beeps);
}

void TestCurrencyEdit::sameValueKeepsTypedText() {
    Form form;
    QVERIFY(form.activate());
    TCurrencyEdit* field = form.field;
    form.typeInto(QStringLiteral("12"));
    QSignalSpy changes(field, &TCurrencyEdit::OnChange);

    // The field holds 255 already, so writing it again leaves the half-typed 12 alone. 12 is a new
    // value and replaces the text.
    field->setValue(255);
    QCOMPARE(field->Text(), QStringLiteral("12"));
    field->setValue(12);
    QCOMPARE(field->Text(), QStringLiteral("012"));
    QCOMPARE(changes.count(), 1);
}

void TestCurrencyEdit::paintsItsText_data() {
    // Keys typed into the focused field ('\r' Enter, '\b' Backspace, '>'
    // the focus moves on), then the value written, if any, and the text
    // the field must then show.
    QTest::addColumn<QString>("keys");
    QTest::addColumn<double>("written");
    QTest::addColumn<QString>("shown");
    // Enter replaces the selected 255 with a line break, which reads as 0 on leaving.
    QTest::newRow("Enter over all, left") << "\r>" << -1.0 << "000";
    QTest::newRow("Enter over all, left, value written") << "\r>" << 7.0 << "007";
    QTest::newRow("digits, Enter, left") << "12\r>" << -1.0 << "012";
    QTest::newRow("digit, Enter, Backspace") << "1\r\b" << -1.0 << "1";
    QTest::newRow("Enter over all, Backspace, digit") << "\r\b5" << -1.0 << "5";
}

// What the field draws, not only what it holds: after each script it must
// paint exactly as a field that was given the same text directly.
void TestCurrencyEdit::paintsItsText() {
    QFETCH(QString, keys);
    QFETCH(double, written);
    QFETCH(QString, shown);

    Form form;
    TCurrencyEdit* field = form.field;
    auto* reference = new TCurrencyEdit(&form);
    auto* blank = new TCurrencyEdit(&form);
    // Lower than one line of the font, as the main window's 13-pixel channel
    // fields are under most fonts: no line fits in full.
    const QFontMetrics metrics = field->fontMetrics();
    // Four digits wide and two pixels short of a full line. A line break puts the caret on a
    // second line, so the view may scroll; once the break is gone, the text must be back in its
    // place.
    const QSize size(metrics.horizontalAdvance(QStringLiteral("0000")) + 2 * field->frameWidth(),
                     metrics.lineSpacing() + 2 * field->frameWidth() - 2);
    int top = 0;
    for (TCurrencyEdit* f : {field, reference, blank}) {
        f->setDisplayFormat(QStringLiteral("000"));
        f->resize(size);
        f->move(0, top);
        top += size.height() + 4;
    }
    form.other->move(0, top);
    field->setCursorWidth(0); // the blinking caret is no part of the text
    reference->setText(shown);
    blank->setText(QString());
    QVERIFY(form.activate());

    field->setFocus();
    for (const QChar c : keys) {
        if (c == QLatin1Char('>'))
            form.other->setFocus();
        else if (c == QLatin1Char('\r'))
            QTest::keyClick(field, Qt::Key_Return);
        else if (c == QLatin1Char('\b'))
            QTest::keyClick(field, Qt::Key_Backspace);
        else
            QTest::keyClick(field, c.toLatin1());
    }
    if (written >= 0)
        field->setValue(written);
    QCOMPARE(field->Text(), shown);

    const QImage drawn = field->grab().toImage();
    const QImage expected = reference->grab().toImage();
    // Were the digits invisible, the comparison below would succeed without proving a thing.
    QVERIFY2(expected != blank->grab().toImage(), "the font draws no digits");
    if (drawn != expected) {
        drawn.save(QDir::temp().filePath(QStringLiteral("paintsItsText-drawn.png")));
        expected.save(QDir::temp().filePath(QStringLiteral("paintsItsText-expected.png")));
        QFAIL(qPrintable(QStringLiteral("the field does not draw '%1' (images in %2)")
                             .arg(shown, QDir::tempPath())));
    }
}

// The macro supplies main with the QApplication that widgets need. The moc output is included
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestCurrencyEdit)
#include "tst_currencyedit.moc"
