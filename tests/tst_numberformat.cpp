/*
 * Runs FormatNumber and TextToNumber over tables of inputs and expected results. A function ending
 * in _data fills the columns, and its namesake without the suffix fetches them and compares once
 * per row. Text that parses is compared as a number, while text that must be refused has a table
 * of its own and has to end in an EConvertError with an exact message. The tests share no state,
 * so they may run alone or in any order.
 */
#include "base/Exceptions.h"
#include "base/NumberFormat.h"

#include <QtTest>
#include <limits>

class TestNumberFormat : public QObject {
    Q_OBJECT
private slots:
    void formatNumber_data();
    void formatNumber();
    void formatTooLong();
    void textToNumber_data();
    void textToNumber();
    void textToNumberFails_data();
    void textToNumberFails();
};

// Column names and types must match the QFETCH calls in formatNumber. Qt Test checks the type of
// each streamed value against its column, hence 7.0 and not 7.
void TestNumberFormat::formatNumber_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");

    // The channel fields and the default of a new field.
    QTest::newRow("000 255") << "000" << 255.0 << "255";
    QTest::newRow("000 7") << "000" << 7.0 << "007";
    QTest::newRow("000 25.5 rounds up") << "000" << 25.5 << "026";
    QTest::newRow("000 0") << "000" << 0.0 << "000";
    // The minus goes in front of the padded digits and uses up none of the three places.
    QTest::newRow("000 -5") << "000" << -5.0 << "-005";
    QTest::newRow("000 1000, extra digit in front") << "000" << 1000.0 << "1000";
    QTest::newRow("default 0") << "0.00;(0.00)" << 0.0 << "0.00";
    QTest::newRow("default 2") << "0.00;(0.00)" << 2.0 << "2.00";
    QTest::newRow("default -1.5") << "0.00;(0.00)" << -1.5 << "(1.50)";
    // The section is chosen after rounding: -0.001 becomes zero at two places, so the parentheses
    // of the negative section must not appear.
    QTest::newRow("default -0.001 is zero") << "0.00;(0.00)" << -0.001 << "0.00";
    QTest::newRow("default -0") << "0.00;(0.00)" << -0.0 << "0.00";

    // Sections.
    QTest::newRow("zero section") << "0;(0);'nil'" << 0.0 << "nil";
    // 0.4 rounds to 0 with the first section's places, which moves it to the third section.
    QTest::newRow("rounds into zero section") << "0;(0);'nil'" << 0.4 << "nil";
    QTest::newRow("negative rounds into zero section") << "0;(0);'nil'" << -0.4 << "nil";
    // An empty negative section falls back to the first one, and the minus is then written.
    QTest::newRow("empty negative section") << "0;;'nil'" << -5.0 << "-5";
    QTest::newRow("empty zero section") << "0;(0);" << 0.0 << "0";
    // The chosen section rounds by its own places: -2.5 has no decimals here and becomes 3. No
    // minus is added, because the section supplies its own wording.
    QTest::newRow("negative section, own digits") << "0.0;'minus' 0" << -2.5 << "minus 3";
    // A semicolon inside quotes does not split sections, so -5 still uses the only section and
    // keeps its minus.
    QTest::newRow("quoted semicolon") << "0' ; '" << -5.0 << "-5 ; ";

    // Digit places.
    QTest::newRow("# zero") << "#" << 0.0 << "";
    QTest::newRow("#.## whole") << "#.##" << 5.0 << "5";
    // A # place writes nothing for a missing digit, so the text starts at the point.
    QTest::newRow("#.## fraction only") << "#.##" << 0.5 << ".5";
    QTest::newRow("0.0# one place") << "0.0#" << 1.0 << "1.0";
    QTest::newRow("0.0# two places") << "0.0#" << 1.25 << "1.25";
    QTest::newRow("#0 zero") << "#0" << 0.0 << "0";
    QTest::newRow("00.# pads") << "00.#" << 5.0 << "05";
    // Integer digits are written even where the format has no place for them.
    QTest::newRow(".00 no integer place") << ".00" << 1.5 << "1.50";
    QTest::newRow("second point ignored") << "0.0.0" << 1.25 << "1.25";
    QTest::newRow("no digit places") << "'x'" << 5.0 << "x";

    // Thousands separators.
    QTest::newRow("#,##0 millions") << "#,##0" << 1234567.0 << "1,234,567";
    QTest::newRow("#,##0 hundreds") << "#,##0" << 999.0 << "999";
    QTest::newRow("#,##0.00 negative") << "#,##0.00" << -1234.5 << "-1,234.50";
    // One comma turns on grouping for the whole number, wherever it stands.
    QTest::newRow("comma anywhere") << "0," << 1000.0 << "1,000";

    // Rounding half away from zero.
    QTest::newRow("0 2.5") << "0" << 2.5 << "3";
    QTest::newRow("0 -2.5") << "0" << -2.5 << "-3";
    QTest::newRow("0 0.5") << "0" << 0.5 << "1";
    QTest::newRow("0 0.49") << "0" << 0.49 << "0";
    // 0.125 is exact in binary and so a true tie; rounding half to even would give 0.12.
    QTest::newRow("0.00 0.125") << "0.00" << 0.125 << "0.13";
    QTest::newRow("0.00 -0.125") << "0.00" << -0.125 << "-0.13";
    QTest::newRow("carry adds a digit") << "0" << 999.5 << "1000";
    QTest::newRow("carry through the point") << "0.00" << 9.999 << "10.00";

    // Scientific notation.
    QTest::newRow("E+ positive exponent") << "0.00E+00" << 1234.5 << "1.23E+03";
    QTest::newRow("E+ negative exponent") << "0.00E+00" << 0.000123 << "1.23E-04";
    // E- writes a sign only for a negative exponent, whereas E+ writes one for both.
    QTest::newRow("E- positive exponent") << "0.00E-00" << 1234.5 << "1.23E03";
    QTest::newRow("E- negative exponent") << "0.00E-0" << 0.05 << "5.00E-2";
    QTest::newRow("e+ lower case") << "0.0e+0" << 5.0 << "5.0e+0";
    // The integer places set the scale: 1234.5 is taken as 12.345 times 10 to the 2nd, then
    // rounded to one decimal.
    QTest::newRow("two integer places") << "00.0E+0" << 1234.5 << "12.3E+2";
    QTest::newRow("# fraction trimmed") << "0.###E+0" << 1.5 << "1.5E+0";
    // 99.96 is 9.996E+01, whose mantissa rounds to 10.0; it has to become 1.0 with the exponent
    // raised to 2.
    QTest::newRow("rounding carries exponent") << "0.0E+00" << 99.96 << "1.0E+02";
    QTest::newRow("scientific zero") << "0.00E+00" << 0.0 << "0.00E+00";
    QTest::newRow("scientific negative") << "0.0E+0" << -250.0 << "-2.5E+2";

    // Quotes and other characters.
    QTest::newRow("quoted #") << "'#'0" << 5.0 << "#5";
    QTest::newRow("double-quoted E+") << "\"E+\"0" << 5.0 << "E+5";
    QTest::newRow("quoted unit") << "0.0' kg'" << 2.25 << "2.3 kg";
    QTest::newRow("unterminated quote") << "0'abc" << 4.0 << "4abc";
    QTest::newRow("other characters") << "$0.00%" << 3.0 << "$3.00%";

    // The general form.
    QTest::newRow("general fraction") << "" << 1.5 << "1.5";
    QTest::newRow("general zero") << "" << 0.0 << "0";
    QTest::newRow("general negative") << "" << -2.0 << "-2";
    QTest::newRow("general 15 digits") << "" << 1.0 / 3 << "0.333333333333333";
    QTest::newRow("general rounds the 15th") << "" << 2.0 / 3 << "0.666666666666667";
    QTest::newRow("general 15 integer digits") << "" << 999999999999999.0 << "999999999999999";
    // Fifteen integer digits are the most that the general form writes out; 1e15 has sixteen.
    QTest::newRow("general 16 integer digits") << "" << 1e15 << "1E15";
    QTest::newRow("general large") << "" << 123456789012345678.0 << "1.23456789012346E17";
    QTest::newRow("general 0.00001") << "" << 0.00001 << "0.00001";
    QTest::newRow("general below 0.00001") << "" << -0.0000015 << "-1.5E-6";
    // An empty first section selects the general form even for a negative value, so the second
    // section is not used.
    QTest::newRow("empty first section") << ";(0)" << -5.0 << "-5";
    QTest::newRow("18 integer digits fixed") << "0" << 1e17 << "100000000000000000";
    // 1e17 above has 18 integer digits and still follows its format; one digit more switches to
    // the general form.
    QTest::newRow("19 integer digits general") << "0" << 1e18 << "1E18";
    // Values that are not finite ignore the format, padding included.
    QTest::newRow("NaN") << "000" << std::numeric_limits<double>::quiet_NaN() << "NAN";
    QTest::newRow("-INF") << "000" << -std::numeric_limits<double>::infinity() << "-INF";
}

void TestNumberFormat::formatNumber() {
    QFETCH(QString, format);
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(FormatNumber(format, value), text);
}

void TestNumberFormat::formatTooLong() {
    // 223 + 1 = 224 characters is the greatest length accepted. The # places add nothing to the
    // text, so the result is just 7.
    const QString longest = QString(223, QLatin1Char('#')) + QLatin1Char('0');
    QCOMPARE(FormatNumber(longest, 7), QStringLiteral("7"));
    try {
        FormatNumber(longest + QLatin1Char('#'), 7);
        // Reached only if the 225th character was accepted; without it a call that returns quietly
        // would pass.
        QFAIL("no error");
    } catch (const EConvertError& e) {
        QCOMPARE(e.Message(), QStringLiteral("Format string too long"));
    }
}

void TestNumberFormat::textToNumber_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("integer") << "255" << 255.0;
    QTest::newRow("leading zeros") << "007" << 7.0;
    QTest::newRow("fraction") << "1.5" << 1.5;
    QTest::newRow("minus") << "-2.25" << -2.25;
    QTest::newRow("plus") << "+3" << 3.0;
    QTest::newRow("no integer digits") << ".5" << 0.5;
    QTest::newRow("no fraction digits") << "5." << 5.0;
    // A point with no digits at all counts as zero, though a sign alone is refused below.
    QTest::newRow("lone point") << "." << 0.0;
    QTest::newRow("blanks") << "  7  " << 7.0;
    QTest::newRow("exponent") << "1e3" << 1000.0;
    QTest::newRow("negative exponent") << "2.5E-1" << 0.25;
    // Eighteen digits are more than a double can hold, so both sides are rounded to a double
    // before they are compared.
    QTest::newRow("many digits") << "123456789012345678" << 123456789012345678.0;
}

void TestNumberFormat::textToNumber() {
    QFETCH(QString, text);
    QFETCH(double, value);
    // QCOMPARE needs both sides of one type, hence the cast. It compares doubles with a small
    // relative tolerance, so a difference in the last bit passes.
    QCOMPARE(static_cast<double>(TextToNumber(text)), value);
}

void TestNumberFormat::textToNumberFails_data() {
    QTest::addColumn<QString>("text");
    // The text doubles as the row's name, except that the empty one needs a name of its own.
    // Spaces around a number are accepted above, but a tab is not, and 1e99999 fails because it is
    // out of range.
    for (const char* t : {"", "   ", "-", "+", "1.2.3", "1,5", "abc", "12a", "e5", "1e", "1e+",
                          "--1", "1 2", "0x10", "inf", "nan", "\t1", "1e99999"})
        QTest::newRow(t[0] ? t : "empty") << QString::fromLatin1(t);
    // This character is a digit to Unicode, yet only ASCII digits may count. It is outside
    // Latin-1, so it cannot join the list above.
    QTest::newRow("arabic-indic digit") << QStringLiteral("\u0661");
}

void TestNumberFormat::textToNumberFails() {
    QFETCH(QString, text);
    try {
        TextToNumber(text);
        QFAIL("no error");
    } catch (const EConvertError& e) {
        // The message quotes the input as given: the row of three blanks expects all three between
        // the quotes.
        QCOMPARE(e.Message(), QStringLiteral("'%1' is not a valid floating point value").arg(text));
    }
}

// No application object is created, as nothing here needs an event loop.
QTEST_APPLESS_MAIN(TestNumberFormat)
#include "tst_numberformat.moc"
