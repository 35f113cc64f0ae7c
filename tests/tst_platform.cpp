/*
 * Checks how failures reach the user and how named values and system colors are looked up. An
 * exception is caught by the test or escapes an event handler into TApplication, and
 * ErrorBoxRecorder collects the text and caption that result. The other tests call TStringList and
 * the color functions directly. The color test replaces the application's palette and leaves it
 * changed; it is declared last, and Qt Test runs slots in that order, so no other test sees it.
 */
#include "TestSupport.h"
#include "base/Exceptions.h"
#include "base/StringList.h"
#include "color/ColorUtils.h"
#include "color/SystemColors.h"
#include "platform/ErrorBox.h"

#include <QPalette>
#include <QtTest>

namespace {

// Throws from its event handler, as a failing window handler would.
class Thrower : public QObject {
public:
    // The two event types throw different exception classes, so one run shows that both are
    // handled.
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User)
            throw EConvertError(QStringLiteral("'x' is not a valid integer value"));
        if (e->type() == QEvent::User + 1)
            throw ERegistryException(QStringLiteral("Failed to set data for 'Top'"));
        return QObject::event(e);
    }
};

} // namespace

class TestPlatform : public QObject {
    Q_OBJECT
private slots:
    void errorBoxText_data();
    void errorBoxText();
    void longMessageShortenedOnlyInTheBox();
    void handlerExceptionsReachTheBox();
    void stringListValues();
    void systemColorsResolveWhenDrawn();
};

// The rows fit one rule: a full stop is added when the last character's code is above that of the
// full stop, 0x2E. A digit (0x35 for 5) gets one; a quote (0x27) or a bang (0x21) does not.
void TestPlatform::errorBoxText_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter gets a full stop") << "Out of memory"
                                             << "Out of memory.";
    QTest::newRow("quote gets none") << "Invalid data type for 'Top'"
                                     << "Invalid data type for 'Top'";
    QTest::newRow("full stop stays single") << "Done."
                                            << "Done.";
    QTest::newRow("digit sorts after") << "Error 5"
                                       << "Error 5.";
    QTest::newRow("bang sorts before") << "Stop!"
                                       << "Stop!";
    QTest::newRow("empty") << ""
                           << "";

    const QString digits = QStringLiteral("0123456789").repeated(10);
    // Of 100 quoted characters, 40 from the front and 39 from the end remain; with the ellipsis
    // that makes 80.
    QTest::newRow("long quoted text shortened in the middle")
        << "'" + digits + "' is not a valid integer value"
        << "'" + digits.left(40) + QChar(0x2026) + digits.right(39) +
               "' is not a valid integer value.";
    QTest::newRow("80 characters shown whole")
        << "Failed to set data for '" + digits.left(80) + "'"
        << "Failed to set data for '" + digits.left(80) + "'";
    // The quoted text runs from the first quote to the last, so inner quotes count as content. The
    // 39 kept at the end are 36 digits and the three characters ''x.
    QTest::newRow("quotes inside the quoted text")
        << "'" + digits + "''x'"
        << "'" + digits.left(40) + QChar(0x2026) + digits.right(36) + "''x'";
    const QString pair = QStringLiteral("\U0001F600"); // two UTF-16 units
    // The 40th unit is the first half of a pair, so the front part stops at 39 units. The end part
    // holds 37 letters and one whole pair, again 39 units.
    QTest::newRow("a character outside the BMP is not cut")
        << "'" + QString(39, 'a') + pair + QString(60, 'b') + pair + "'"
        << "'" + QString(39, 'a') + QChar(0x2026) + QString(37, 'b') + pair + "'";
    // A single quote encloses nothing, so the message is not shortened however long it is.
    QTest::newRow("one quote only") << "It's " + digits << "It's " + digits + ".";
}

void TestPlatform::errorBoxText() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(ErrorBoxText(message), shown);
}

// The box shows a shortened text; the exception that it shows keeps the
// whole message.
void TestPlatform::longMessageShortenedOnlyInTheBox() {
    const QString value(640000, QLatin1Char('7'));
    const QString message = "'" + value + "x' is not a valid integer value";
    ErrorBoxRecorder box;
    try {
        throw EConvertError(message);
    } catch (const Exception& e) {
        // Takes no argument and works on the exception being handled, so it must be called inside
        // the catch block.
        ShowCurrentException();
        QCOMPARE(e.Message(), message);
    }
    QCOMPARE(box.messages, QStringList("'" + value.left(40) + QChar(0x2026) + value.right(38) +
                                       "x' is not a valid integer value."));
}

void TestPlatform::handlerExceptionsReachTheBox() {
    ErrorBoxRecorder box;
    Thrower thrower;
    // The event queue owns posted events and deletes them, so they must come from the heap.
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::Type(QEvent::User + 1)));
    QCoreApplication::processEvents();
    // The loop went on after the first failure and delivered the second.
    QCOMPARE(box.messages, QStringList({QStringLiteral("'x' is not a valid integer value."),
                                        QStringLiteral("Failed to set data for 'Top'")}));
    // The caption is the application name that main sets before the tests run.
    QCOMPARE(box.captions, QStringList({QStringLiteral("Kromlo"), QStringLiteral("Kromlo")}));
}

void TestPlatform::stringListValues() {
    TStringList list;
    list.Lines << QStringLiteral("colora=00FF00") << QStringLiteral("junk")
               << QStringLiteral("X=1=2");
    // Names match without regard to case, and a line splits at its first equals sign, so X=1=2
    // holds 1=2. A missing name gives an empty string.
    QCOMPARE(list.value(QStringLiteral("ColorA")), QStringLiteral("00FF00"));
    QCOMPARE(list.value(QStringLiteral("x")), QStringLiteral("1=2"));
    QCOMPARE(list.value(QStringLiteral("ColorB")), QString());
    // Setting a known name replaces its line in place, with the new spelling of the name; an
    // unknown name is appended. Lines without an equals sign stay untouched.
    list.setValue(QStringLiteral("COLORA"), QStringLiteral("123456"));
    list.setValue(QStringLiteral("ColorB"), QStringLiteral("ABCDEF"));
    QCOMPARE(list.Lines, QStringList({QStringLiteral("COLORA=123456"), QStringLiteral("junk"),
                                      QStringLiteral("X=1=2"), QStringLiteral("ColorB=ABCDEF")}));
}

void TestPlatform::systemColorsResolveWhenDrawn() {
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Active, QPalette::Button, QColor(1, 2, 3));
    QApplication::setPalette(palette);
    QCOMPARE(ResolveColor(clBtnFace), QColor(1, 2, 3));
    // TColor keeps red in the lowest byte, so 1, 2, 3 reads as 0x030201.
    QCOMPARE(ColorToRGB(clBtnFace), TColor(0x00030201));
    palette.setColor(QPalette::Active, QPalette::Button, QColor(4, 5, 6));
    QApplication::setPalette(palette);
    QCOMPARE(ResolveColor(clBtnFace), QColor(4, 5, 6)); // resolved anew each time
    QCOMPARE(ResolveColor(RgbColor(0x12, 0x34, 0x56)), QColor(0x12, 0x34, 0x56));
    QCOMPARE(ColorToRGB(TColor(0x7F123456)), TColor(0x00123456)); // other top bytes drop
}

// Written out because the QTEST macros would create a plain Qt application, and
// handlerExceptionsReachTheBox needs TApplication to catch what escapes a handler.
int main(int argc, char** argv) {
    TApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kromlo"));
    TestPlatform test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_platform.moc"
