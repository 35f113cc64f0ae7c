/*
 * Checks the conversions between colors, integers and text, the reading of a pixel from an image,
 * and the recognition of pasted color notations. Mostly a _data function lists inputs with their
 * expected results and the test of the same name makes one call per row. The expectations rest on
 * a color layout with red in the lowest byte and blue in the third, so pure red reads $000000FF.
 * Text that can't be converted must raise EConvertError with the text quoted in its message,
 * whereas an unrecognized paste gives an empty result.
 */
#include "base/Exceptions.h"
#include "color/ColorUtils.h"

#include <QImage>
#include <QtTest>

class TestColorUtils : public QObject {
    Q_OBJECT
private slots:
    void colorToHexText_data();
    void colorToHexText();
    void textToInteger_data();
    void textToInteger();
    void textToIntegerFails_data();
    void textToIntegerFails();
    void integerToHex_data();
    void integerToHex();
    void textToColor_data();
    void textToColor();
    void hexTextRoundTrip();
    void pickPixelColor();
    void pastedColorHexText_data();
    void pastedColorHexText();
};

// The text is a dollar sign and eight upper case digits, padded with zeros. Negative values show
// their 32 bits, so -1 becomes $FFFFFFFF.
void TestColorUtils::colorToHexText_data() {
    QTest::addColumn<qint32>("color");
    QTest::addColumn<QString>("text");
    QTest::newRow("black") << qint32(0) << "$00000000";
    QTest::newRow("upper case") << qint32(0x00ABCDEF) << "$00ABCDEF";
    QTest::newRow("system color") << qint32(clBtnFace) << "$8000000F";
    QTest::newRow("minus one") << qint32(-1) << "$FFFFFFFF";
    QTest::newRow("pure red, blue first") << qint32(clRed) << "$000000FF";
}

void TestColorUtils::colorToHexText() {
    QFETCH(qint32, color);
    QFETCH(QString, text);
    QCOMPARE(ColorToHexText(color), text);
}

// Accepted forms: decimal with an optional sign, and hex after $, 0x or x in either case.
void TestColorUtils::textToInteger_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint32>("value");
    QTest::newRow("$ff") << "$ff" << 255;
    QTest::newRow("$FF") << "$FF" << 255;
    QTest::newRow("0xFF") << "0xFF" << 255;
    QTest::newRow("0Xff") << "0Xff" << 255;
    QTest::newRow("x1F") << "x1F" << 31;
    QTest::newRow("X1F") << "X1F" << 31;
    QTest::newRow("color hex text") << "$00FFFFFF" << 16777215;
    // The limit is on the value, not on the digit count: nine digits pass because the first is
    // zero.
    QTest::newRow("nine digits, leading zero") << "$000000001" << 1;
    QTest::newRow("two blanks") << "  12" << 12;
    QTest::newRow("plus") << "+7" << 7;
    QTest::newRow("leading zeros") << "007" << 7;
    QTest::newRow("zero") << "0" << 0;
    // Written as a subtraction because 2147483648 does not fit an int literal.
    QTest::newRow("lowest") << "-2147483648" << qint32(-2147483647 - 1);
    QTest::newRow("highest") << "2147483647" << 2147483647;
    // Hex may fill all 32 bits and is then read as signed, so $FFFFFFFF is -1, while decimal stops
    // at 2147483647.
    QTest::newRow("all bits") << "$FFFFFFFF" << -1;
    QTest::newRow("top bit") << "$80000000" << qint32(-2147483647 - 1);
}

void TestColorUtils::textToInteger() {
    QFETCH(QString, text);
    QFETCH(qint32, value);
    QCOMPARE(TextToInteger(text), value);
}

// Rejected forms: no digits at all, a sign next to a hex prefix, a blank after the number or
// inside it, a tab in front, and values past 32 bits. Leading blanks alone don't help, since
// digits must follow them.
void TestColorUtils::textToIntegerFails_data() {
    QTest::addColumn<QString>("text");
    for (const char* t :
         {"", "  ", "$", "0x", "-", "+", "-$10", "+0x10", "12 ", "1.5", "2147483648", "-2147483649",
          "$100000000", "$12G4", "\t12", "12x", "0x-1", "$ 1", "99999999999999999999"})
        QTest::newRow(t[0] ? t : "empty") << QString::fromLatin1(t);
}

void TestColorUtils::textToIntegerFails() {
    QFETCH(QString, text);
    try {
        // Reaching the next line means nothing was thrown. QFAIL records the failure and returns,
        // so it does not end up in the catch below.
        TextToInteger(text);
        QFAIL("no error");
    } catch (const EConvertError& e) {
        // The message quotes the input unchanged, blanks included.
        QCOMPARE(e.Message(), QStringLiteral("'%1' is not a valid integer value").arg(text));
    }
}

// The digit count is a minimum width: 10 with two digits gives 0A, but 256 needs three and gives
// 100 uncut. A negative value takes all eight digits.
void TestColorUtils::integerToHex_data() {
    QTest::addColumn<qint32>("value");
    QTest::addColumn<int>("digits");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << 2 << "00";
    QTest::newRow("10") << 10 << 2 << "0A";
    QTest::newRow("255") << 255 << 2 << "FF";
    QTest::newRow("256 is longer") << 256 << 2 << "100";
    QTest::newRow("999") << 999 << 2 << "3E7";
    QTest::newRow("-1") << -1 << 2 << "FFFFFFFF";
    QTest::newRow("padded") << 0xABC << 8 << "00000ABC";
}

void TestColorUtils::integerToHex() {
    QFETCH(qint32, value);
    QFETCH(int, digits);
    QFETCH(QString, text);
    QCOMPARE(IntegerToHex(value, digits), text);
    // The decimal form is checked on the same rows and ignores the digit count.
    QCOMPARE(IntegerToText(value), QString::number(value));
}

// Names match in any case. System colors carry the top bit, as in 0x8000000F; text that is no
// known name is tried as a number.
void TestColorUtils::textToColor_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint32>("color");
    QTest::addColumn<bool>("fails");
    QTest::newRow("clRed") << "clRed" << qint32(0xFF) << false;
    QTest::newRow("CLRED") << "CLRED" << qint32(0xFF) << false;
    QTest::newRow("clred") << "clred" << qint32(0xFF) << false;
    QTest::newRow("clBtnFace") << "clBtnFace" << qint32(0x8000000F) << false;
    QTest::newRow("clWindowText") << "clWindowText" << qint32(0x80000008) << false;
    QTest::newRow("clInfoBk") << "clinfobk" << qint32(0x80000018) << false;
    QTest::newRow("cl3DDkShadow") << "CL3DDKSHADOW" << qint32(0x80000015) << false;
    QTest::newRow("clNone") << "clNone" << qint32(0x1FFFFFFF) << false;
    QTest::newRow("hex") << "$00FF0000" << qint32(0x00FF0000) << false;
    QTest::newRow("decimal") << "255" << qint32(255) << false;
    QTest::newRow("clDefault") << "clDefault" << 0 << true;
    // A blank in front is allowed for a number, as in "  12", but not for a name.
    QTest::newRow("padded name") << " clRed" << 0 << true;
    QTest::newRow("empty") << "" << 0 << true;
}

// One body serves both outcomes: the fails column decides whether returning or throwing is the
// error.
void TestColorUtils::textToColor() {
    QFETCH(QString, text);
    QFETCH(qint32, color);
    QFETCH(bool, fails);
    try {
        const TColor c = TextToColor(text);
        QVERIFY(!fails);
        QCOMPARE(c, color);
    } catch (const EConvertError& e) {
        QVERIFY2(fails, qPrintable(e.Message()));
        QCOMPARE(e.Message(), QStringLiteral("'%1' is not a valid integer value").arg(text));
    }
}

void TestColorUtils::hexTextRoundTrip() {
    // Every value's hex text reads back to the same value; sweep the bytes.
    for (quint32 hi = 0; hi < 256; hi += 17) {
        // The step is 0x07070A, so all three low bytes change from one value to the next. That
        // gives 37 values for each of the 16 top bytes, 592 in total.
        for (quint32 lo = 0; lo < 0x1000000; lo += 0x10101 * 7 + 3) {
            // From hi = 136 on, the top bit is set and the color is negative, which covers the
            // system color range too.
            const TColor c = TColor(hi << 24 | lo);
            const QString t = ColorToHexText(c);
            QVERIFY2(TextToColor(t) == c, qPrintable(t));
            // A dollar sign and eight digits.
            QCOMPARE(t.size(), 9);
        }
    }
}

// The image is 3 by 2, so x runs from 0 to 2 and y from 0 to 1. Anything outside, or no image at
// all, gives white.
void TestColorUtils::pickPixelColor() {
    QImage image(3, 2, QImage::Format_ARGB32);
    // Black inside and white outside keep a real pixel apart from the fallback.
    image.fill(Qt::black);
    // Red 0x56, green 0x34 and blue 0x12 come back as 0x00123456; the alpha of 0x80 is dropped.
    image.setPixel(2, 1, qRgba(0x56, 0x34, 0x12, 0x80));
    QCOMPARE(PickPixelColor(nullptr, 0, 0), clWhite);
    QCOMPARE(PickPixelColor(&image, 2, 1), TColor(0x00123456));
    QCOMPARE(PickPixelColor(&image, 0, 0), clBlack);
    QCOMPARE(PickPixelColor(&image, 3, 1), clWhite);
    QCOMPARE(PickPixelColor(&image, -1, 0), clWhite);
    QCOMPARE(PickPixelColor(&image, 0, 2), clWhite);
}

void TestColorUtils::pastedColorHexText_data() {
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("hex"); // empty: not a color form, kept as pasted
    QTest::newRow("#RRGGBB") << "#12ab34"
                             << "12AB34";
    // Blanks, tabs and line breaks around the color are ignored, and six digits need no # sign.
    QTest::newRow("RRGGBB, blanks and break") << " \t12aB34 \r\n"
                                              << "12AB34";
    // In the short form each digit is doubled: 1, a, F become 11, AA, FF.
    QTest::newRow("#RGB") << "#1aF"
                          << "11AAFF";
    // 18 is 0x12, 171 is 0xAB and 52 is 0x34.
    QTest::newRow("rgb()") << "rgb(18, 171, 52)"
                           << "12AB34";
    QTest::newRow("RGB(), tight and loose") << "  RGB(0,255 , 9 )\n"
                                            << "00FF09";
    QTest::newRow("rgb() 0 and 255") << "rgb(000, 0, 255)"
                                     << "0000FF";
    QTest::newRow("channel over 255") << "rgb(256, 0, 0)" << QString();
    // A channel has at most three digits, so 0255 is refused although its value would fit.
    QTest::newRow("four digits") << "rgb(0255, 0, 0)" << QString();
    QTest::newRow("negative channel") << "rgb(-1, 0, 0)" << QString();
    QTest::newRow("two channels") << "rgb(1, 2)" << QString();
    QTest::newRow("rgba") << "rgba(1, 2, 3, 4)" << QString();
    QTest::newRow("percent") << "rgb(10%, 0%, 0%)" << QString();
    QTest::newRow("seven digits") << "#12ab345" << QString();
    QTest::newRow("five digits") << "#12ab3" << QString();
    // Three digits count as a color only after #, unlike six.
    QTest::newRow("bare RGB") << "1aF" << QString();
    QTest::newRow("0x prefix") << "0x12ab34" << QString();
    QTest::newRow("blank inside") << "# 12ab34" << QString();
    QTest::newRow("not hex") << "#12ab3g" << QString();
    QTest::newRow("two colors") << "#123456 #654321" << QString();
    // U+0661 is a digit in Unicode, so a test for digits in general would let it through; only 0
    // to 9 may count.
    QTest::newRow("Arabic-Indic digits") << QString::fromUtf8("rgb(\u0661, 0, 0)") << QString();
    QTest::newRow("empty") << "" << QString();
}

void TestColorUtils::pastedColorHexText() {
    QFETCH(QString, pasted);
    QFETCH(QString, hex);
    QCOMPARE(PastedColorHexText(pasted), hex);
}

// No GUI application is created, so the tests run without a display; QImage doesn't need one.
QTEST_GUILESS_MAIN(TestColorUtils)
#include "tst_colorutils.moc"
