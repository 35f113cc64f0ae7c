// FormatNumber with any format and any value.
//
// Every format of up to 224 characters formats every value, the same way each
// time; a longer one is refused with EConvertError. NaN and the infinities
// have fixed texts. A format made only of digit places, one decimal point and
// thousands separators gives a plain number: it reads back to the value within
// half a unit of the last place shown (or within the general form's 15
// significant digits), shows at least the places its '0's ask for and no more
// fraction digits than it has places, groups the integer digits by three only
// when asked, and never shows a minus sign on a number that is zero as shown.

#include "FuzzSupport.h"
#include "base/Exceptions.h"
#include "base/NumberFormat.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace {

// A value from the input: any double bit pattern, a decimal fraction (to hit
// rounding halves exactly), or a long double across the whole exponent range.
long double TakeValue(FuzzInput& in) {
    const std::uint8_t kind = in.Byte() % 3;
    const std::uint64_t bits = (std::uint64_t(in.Word()) << 32) | in.Word();
    if (kind == 0) {
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    const auto mantissa = static_cast<std::int64_t>(bits);
    if (kind == 1)
        return static_cast<long double>(mantissa) / std::pow(10.0L, in.Byte() % 24);
    const int exponent = int(std::int16_t(in.Word() & 0xFFFF)) / 2; // -16384..16383
    return std::ldexp(static_cast<long double>(mantissa), exponent);
}

struct Places {
    bool plain = false; // only '0', '#', one '.', ','
    bool thousands = false;
    int intMin = 0;  // integer digits always shown
    int fracMin = 0; // fraction digits always shown
    int fracMax = 0; // fraction digit places
};

Places Analyse(const QString& format) {
    static const QRegularExpression plain(
        QRegularExpression::anchoredPattern(QStringLiteral("[0#,]*(?:\\.[0#,]*)?")));
    Places p;
    p.plain = !format.isEmpty() && plain.match(format).hasMatch() &&
              (format.contains(QLatin1Char('0')) || format.contains(QLatin1Char('#')));
    if (!p.plain)
        return p;
    p.thousands = format.contains(QLatin1Char(','));
    QString intPart = format.section(QLatin1Char('.'), 0, 0).remove(QLatin1Char(','));
    QString fracPart = format.section(QLatin1Char('.'), 1).remove(QLatin1Char(','));
    const qsizetype firstZero = intPart.indexOf(QLatin1Char('0'));
    p.intMin = firstZero < 0 ? 0 : int(intPart.size() - firstZero);
    p.fracMin = int(fracPart.lastIndexOf(QLatin1Char('0')) + 1);
    p.fracMax = int(fracPart.size());
    return p;
}

void CheckPlain(const QString& format, const Places& p, long double value, const QString& out) {
    static const QRegularExpression general(QRegularExpression::anchoredPattern(
        QStringLiteral("-?[0-9]+(?:\\.[0-9]+)?(?:E-?[0-9]+)?")));
    static const QRegularExpression fixed(
        QRegularExpression::anchoredPattern(QStringLiteral("(-?)([0-9,]*)(?:\\.([0-9]+))?")));
    const auto m = fixed.match(out);
    if (!m.hasMatch()) {
        // Too many integer digits for fixed point: the general form.
        FUZZ_CHECK(general.match(out).hasMatch() && std::fabs(value) >= 1e18L,
                   "format '%s', value %.21Lg: '%s'", FUZZ_Q(format), value, FUZZ_Q(out));
        const long double back = TextToNumber(out);
        FUZZ_CHECK(std::fabs(back - value) <= std::fabs(value) * 1e-14L,
                   "format '%s', value %.21Lg: '%s'", FUZZ_Q(format), value, FUZZ_Q(out));
        return;
    }
    const QString intDigits = m.captured(2);
    const QString fracDigits = m.captured(3);
    const QString bare = QString(intDigits).remove(QLatin1Char(','));
    FUZZ_CHECK(bare.size() >= p.intMin, "format '%s', value %.21Lg: '%s' shows too few digits",
               FUZZ_Q(format), value, FUZZ_Q(out));
    FUZZ_CHECK(fracDigits.size() >= p.fracMin && fracDigits.size() <= p.fracMax,
               "format '%s', value %.21Lg: '%s' has %d fraction digits", FUZZ_Q(format), value,
               FUZZ_Q(out), int(fracDigits.size()));
    if (p.thousands) {
        static const QRegularExpression grouped(
            QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{1,3}(?:,[0-9]{3})*|")));
        FUZZ_CHECK(grouped.match(intDigits).hasMatch(), "format '%s', value %.21Lg: '%s' grouping",
                   FUZZ_Q(format), value, FUZZ_Q(out));
    } else {
        FUZZ_CHECK(!intDigits.contains(QLatin1Char(',')), "format '%s': '%s' has separators",
                   FUZZ_Q(format), FUZZ_Q(out));
    }

    const QString number = (bare.isEmpty() ? QStringLiteral("0") : bare) +
                           (fracDigits.isEmpty() ? QString() : QLatin1Char('.') + fracDigits);
    const long double shown = TextToNumber(number);
    const bool minus = !m.captured(1).isEmpty();
    FUZZ_CHECK(!(minus && shown == 0), "format '%s', value %.21Lg: negative zero '%s'",
               FUZZ_Q(format), value, FUZZ_Q(out));
    FUZZ_CHECK(minus == (value < 0 && shown != 0), "format '%s', value %.21Lg: sign of '%s'",
               FUZZ_Q(format), value, FUZZ_Q(out));
    const long double back = minus ? -shown : shown;
    // Half a unit of the last place shown, and the 18 significant digits the
    // conversion works with.
    const long double half = 0.5L * std::pow(10.0L, -fracDigits.size());
    const long double tolerance = half * (1 + 1e-9L) + std::fabs(value) * 1e-17L;
    FUZZ_CHECK(std::fabs(back - value) <= tolerance,
               "format '%s', value %.21Lg: '%s' is %.21Lg off", FUZZ_Q(format), value, FUZZ_Q(out),
               std::fabs(back - value));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    const long double value = TakeValue(in);
    const QString format = QString::fromUtf8(in.Rest());

    QString out;
    try {
        out = FormatNumber(format, value);
    } catch (const EConvertError& e) {
        FUZZ_CHECK(format.size() > 224 && e.Message() == QLatin1String("Format string too long"),
                   "format of %d characters refused: '%s'", int(format.size()),
                   FUZZ_Q(e.Message()));
        return 0;
    }
    FUZZ_CHECK(format.size() <= 224, "format of %d characters taken", int(format.size()));
    FUZZ_CHECK(out == FormatNumber(format, value), "format '%s' differs from run to run",
               FUZZ_Q(format));
    if (std::isnan(value)) {
        FUZZ_CHECK(out == QLatin1String("NAN"), "NaN gives '%s'", FUZZ_Q(out));
        return 0;
    }
    if (std::isinf(value)) {
        FUZZ_CHECK(out == QLatin1String(value < 0 ? "-INF" : "INF"), "infinity gives '%s'",
                   FUZZ_Q(out));
        return 0;
    }
    FUZZ_CHECK(out.size() <= 2 * format.size() + 64, "format '%s' gave %d characters",
               FUZZ_Q(format), int(out.size()));
    const Places places = Analyse(format);
    if (places.plain)
        CheckPlain(format, places, value, out);
    return 0;
}
