// TextToColor on any text, and ColorToHexText of any value.
//
// A text that is an integer reads as that integer; any other text that reads
// is a color identifier: ASCII letters and digits whose letter case does not
// matter, naming a basic color (top byte 0), a system color (0x80000000 plus
// an index 0..24) or clNone. The color hex text of any value has the value's
// bytes where they belong and reads back to the value through both readers.

#include "FuzzSupport.h"
#include "base/Exceptions.h"
#include "color/ColorUtils.h"

#include <optional>

namespace {

std::optional<TColor> ReadColor(const QString& text) {
    try {
        return TextToColor(text);
    } catch (const EConvertError& e) {
        const QString message = QStringLiteral("'%1' is not a valid integer value").arg(text);
        FUZZ_CHECK(e.Message() == message, "message '%s'", FUZZ_Q(e.Message()));
        return std::nullopt;
    }
}

std::optional<std::int32_t> ReadInteger(const QString& text) {
    try {
        return TextToInteger(text);
    } catch (const EConvertError&) {
        return std::nullopt;
    }
}

bool IsAsciiAlnum(const QString& text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z')))
            return false;
    }
    return !text.isEmpty();
}

bool IsIdentifierValue(TColor c) {
    const auto u = std::uint32_t(c);
    return (u >> 24) == 0 || (u >= 0x80000000u && u <= 0x80000018u) || c == clNone;
}

int ByteAt(const QString& colorText, int first) {
    return TextToInteger(QLatin1Char('$') + colorText.mid(first - 1, 2));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = FuzzText(data, size);
    const std::optional<TColor> color = ReadColor(text);
    const std::optional<std::int32_t> integer = ReadInteger(text);
    if (integer) {
        FUZZ_CHECK(color && *color == *integer, "'%s' is the integer %d but not that color",
                   FUZZ_Q(text), *integer);
    } else if (color) {
        FUZZ_CHECK(IsAsciiAlnum(text) && text.startsWith(QLatin1String("cl"), Qt::CaseInsensitive),
                   "'%s' read as color %08X", FUZZ_Q(text), unsigned(*color));
        FUZZ_CHECK(IsIdentifierValue(*color), "identifier '%s' gives %08X", FUZZ_Q(text),
                   unsigned(*color));
        const auto upper = ReadColor(text.toUpper());
        const auto lower = ReadColor(text.toLower());
        FUZZ_CHECK(upper == color && lower == color, "identifier '%s': case changes the color",
                   FUZZ_Q(text));
    }

    // Any 32-bit value, taken from the first four bytes.
    FuzzInput in(data, size);
    const auto value = TColor(in.Word());
    const QString hex = ColorToHexText(value);
    FUZZ_CHECK(hex.size() == 9 && hex.front() == QLatin1Char('$') && hex == hex.toUpper(),
               "ColorToHexText(%08X) = '%s'", unsigned(value), FUZZ_Q(hex));
    FUZZ_CHECK(ByteAt(hex, 2) == int(std::uint32_t(value) >> 24) &&
                   ByteAt(hex, 4) == BlueOf(value) && ByteAt(hex, 6) == GreenOf(value) &&
                   ByteAt(hex, 8) == RedOf(value),
               "bytes of %08X misplaced in '%s'", unsigned(value), FUZZ_Q(hex));
    FUZZ_CHECK(ReadColor(hex) == value && ReadInteger(hex) == value,
               "'%s' does not read back to %08X", FUZZ_Q(hex), unsigned(value));
    return 0;
}
