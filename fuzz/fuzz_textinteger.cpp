// TextToInteger on any text. A text it reads must read the same by the
// documented grammar (checked here independently), and the value printed back
// in every form the program prints integers in (decimal, hex digits, color hex
// text) must read back to the same value. A text it refuses must be refused by
// the grammar too, with EConvertError naming the text, and nothing else.

#include "FuzzSupport.h"
#include "base/Exceptions.h"
#include "color/ColorUtils.h"

#include <QRegularExpression>
#include <optional>

namespace {

// Leading spaces, then "$", "x", "X", "0x" or "0X" with hex digits of at most
// 8 significant digits, or an optional sign and decimal digits within the
// signed 32-bit range. Nothing after the number.
std::optional<std::int32_t> ReadByGrammar(const QString& text) {
    static const QRegularExpression hex(
        QRegularExpression::anchoredPattern(QStringLiteral(" *(?:\\$|[xX]|0[xX])([0-9A-Fa-f]+)")));
    static const QRegularExpression dec(
        QRegularExpression::anchoredPattern(QStringLiteral(" *([+-]?)([0-9]+)")));
    if (const auto m = hex.match(text); m.hasMatch()) {
        QString digits = m.captured(1);
        while (digits.size() > 1 && digits.startsWith(QLatin1Char('0')))
            digits.remove(0, 1);
        if (digits.size() > 8)
            return std::nullopt;
        return std::int32_t(digits.toUInt(nullptr, 16));
    }
    if (const auto m = dec.match(text); m.hasMatch()) {
        QString digits = m.captured(2);
        while (digits.size() > 1 && digits.startsWith(QLatin1Char('0')))
            digits.remove(0, 1);
        if (digits.size() > 10)
            return std::nullopt;
        qint64 v = digits.toLongLong();
        if (m.captured(1) == QLatin1String("-"))
            v = -v;
        if (v < INT32_MIN || v > INT32_MAX)
            return std::nullopt;
        return std::int32_t(v);
    }
    return std::nullopt;
}

void CheckReadsBack(const QString& printed, std::int32_t value, const char* form) {
    try {
        const std::int32_t again = TextToInteger(printed);
        FUZZ_CHECK(again == value, "%s form '%s' reads %d, not %d", form, FUZZ_Q(printed), again,
                   value);
    } catch (const EConvertError&) {
        FUZZ_CHECK(false, "%s form '%s' of %d does not read", form, FUZZ_Q(printed), value);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = FuzzText(data, size);
    const std::optional<std::int32_t> expected = ReadByGrammar(text);
    std::int32_t value = 0;
    try {
        value = TextToInteger(text);
    } catch (const EConvertError& e) {
        FUZZ_CHECK(!expected, "'%s' refused, but it reads as %d", FUZZ_Q(text), *expected);
        const QString message = QStringLiteral("'%1' is not a valid integer value").arg(text);
        FUZZ_CHECK(e.Message() == message, "message '%s'", FUZZ_Q(e.Message()));
        return 0;
    }
    FUZZ_CHECK(expected && *expected == value, "'%s' read as %d, the grammar says %s", FUZZ_Q(text),
               value, expected ? qPrintable(QString::number(*expected)) : "no number");

    CheckReadsBack(IntegerToText(value), value, "decimal");
    CheckReadsBack(QStringLiteral("   ") + IntegerToText(value), value, "indented decimal");
    for (const int digits : {0, 2, 6, 8}) {
        const QString hexDigits = IntegerToHex(value, digits);
        FUZZ_CHECK(hexDigits.size() >= digits && hexDigits.size() <= qMax(8, digits),
                   "IntegerToHex(%d, %d) = '%s'", value, digits, FUZZ_Q(hexDigits));
        FUZZ_CHECK(hexDigits == hexDigits.toUpper(), "lower case in '%s'", FUZZ_Q(hexDigits));
        CheckReadsBack(QLatin1Char('$') + hexDigits, value, "hex");
        CheckReadsBack(QStringLiteral("0x") + hexDigits, value, "0x hex");
    }
    const QString colorText = ColorToHexText(value);
    FUZZ_CHECK(colorText.size() == 9, "ColorToHexText(%d) = '%s'", value, FUZZ_Q(colorText));
    CheckReadsBack(colorText, value, "color hex text");
    return 0;
}
