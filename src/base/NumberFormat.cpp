/*
 * Turns a long double into text through a picture-style format string, and strict number text back
 * into a long double. Formatting splits the format into sections, converts the magnitude to
 * decimal digits with an exponent, rounds these for the chosen section, then walks that section's
 * characters to write the result. Rounding must come before writing, since it can carry into a new
 * integer digit or leave zero, which selects another section. Reading rebuilds the text in one
 * plain form for the standard parser and raises EConvertError for whatever does not fit. No state
 * is kept between calls.
 */
#include "base/NumberFormat.h"

#include "base/Exceptions.h"

#include <QCoreApplication>
#include <QStringList>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace {

constexpr int kMaxFormatLength = 224;
constexpr char kDecimalSeparator = '.';
constexpr char kThousandSeparator = ',';

// Significant decimal digits a long double holds reliably: 18 for the 80-bit
// extended type, 15 where long double is a plain double (MSVC).
constexpr int kPrecision = std::numeric_limits<long double>::digits >= 64 ? 18 : 15;

// Fixed-point sections fall back to the general form above this many integer
// digits.
constexpr int kMaxFixedIntegerDigits = 18;
// Serves twice in GeneralForm: as the digits kept, and as the largest decimal exponent still
// written without E notation.
constexpr int kGeneralDigits = 15;
// Caps the zero padding of a written exponent, not its length: six zeros after "E+" pad to four
// digits.
constexpr int kMaxExponentDigits = 4;

// A magnitude as 0.d1d2d3... * 10^exponent: digits '0'-'9' with neither
// leading nor trailing zeros; empty digits (exponent 0) for zero.
struct Decimal {
    std::string digits;
    int exponent = 0;
};

// Restores the Decimal form after digits were cut or changed. The exponent needs no change when
// trailing zeros go, because the point stands before the first digit.
void Normalise(Decimal& d) {
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    if (d.digits.empty())
        d.exponent = 0;
}

// Expects a finite magnitude that is not negative. 1234.5 prints as "1.2345...e+03" and becomes
// digits "12345" with exponent 4, meaning 0.12345 * 10^4.
Decimal ToDecimal(long double magnitude) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                                      std::chars_format::scientific, kPrecision - 1);
    // "d.ddde+XX": the digits, then the exponent of the first digit.
    Decimal d;
    const char* p = buffer;
    for (; p != result.ptr && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            d.digits += *p;
    int exponent = 0;
    // from_chars accepts a minus sign but not a plus, so a '+' is stepped over along with the 'e'.
    if (p != result.ptr)
        std::from_chars(p + (p[1] == '+' ? 2 : 1), result.ptr, exponent);
    while (!d.digits.empty() && d.digits.front() == '0')
        d.digits.erase(0, 1);
    // The printed form has one digit before the point and Decimal has none, hence one more. For
    // zero, Normalise sets the exponent back to 0.
    d.exponent = exponent + 1;
    Normalise(d);
    return d;
}

// Keeps the first `keep` digits, rounding half away from zero (the magnitude
// rounds up on a 5). A negative `keep` rounds to zero.
void RoundToDigits(Decimal& d, int keep) {
    // Besides saving work, this guarantees that the digit at index `keep` read below exists.
    if (keep >= static_cast<int>(d.digits.size()))
        return;
    if (keep < 0) {
        d = Decimal();
        return;
    }
    // With `keep` 0 the first digit decides alone: 0.6 to no places becomes "1" with exponent 1,
    // which is 1, while 0.4 becomes zero.
    const bool up = d.digits[static_cast<size_t>(keep)] >= '5';
    d.digits.resize(static_cast<size_t>(keep));
    if (up) {
        // Nines that carry turn into trailing zeros, which Decimal does not store, so they are
        // dropped: "1296" kept to 3 goes "129", "12", "13".
        while (!d.digits.empty() && d.digits.back() == '9')
            d.digits.pop_back();
        // All kept digits were nines, or none were kept, so the carry makes a new leading digit:
        // 9.96 to two digits becomes "1" with exponent 2, which is 10.
        if (d.digits.empty()) {
            d.digits = "1";
            ++d.exponent;
        } else {
            ++d.digits.back();
        }
    }
    Normalise(d);
}

QString GeneralForm(long double value) {
    Decimal d = ToDecimal(std::fabs(value));
    RoundToDigits(d, kGeneralDigits);
    if (d.digits.empty())
        return QStringLiteral("0");
    const QString digits = QString::fromLatin1(d.digits.c_str());
    QString body;
    // Decimal's exponent is one above the written one: 1e14 (exponent 15) is still written in full
    // and 1e15 becomes "1E15"; 0.00001 (exponent -4) stays fixed and 0.000001 becomes "1E-6".
    if (d.exponent > kGeneralDigits || d.exponent < -4) {
        body = digits.left(1);
        if (digits.size() > 1)
            body += kDecimalSeparator + digits.mid(1);
        body += QLatin1Char('E') + QString::number(d.exponent - 1);
    } else if (d.exponent <= 0) {
        body = QStringLiteral("0") + kDecimalSeparator + QString(-d.exponent, QLatin1Char('0')) +
               digits;
    } else {
        // Digits lost their trailing zeros, so the integer part is padded back: "12" with exponent
        // 4 gives "1200".
        body = digits.left(d.exponent).leftJustified(d.exponent, QLatin1Char('0'));
        if (digits.size() > d.exponent)
            body += kDecimalSeparator + digits.mid(d.exponent);
    }
    return value < 0 ? QLatin1Char('-') + body : body;
}

// The end of quoted text that opens at `open`: the index of the closing quote,
// or the end of the text when there is none.
qsizetype QuoteEnd(const QString& text, qsizetype open) {
    // Searches for the same kind of quote that opened, so an apostrophe inside double quotes is
    // plain text.
    const qsizetype close = text.indexOf(text[open], open + 1);
    return close < 0 ? text.size() : close;
}

// An E without a sign after it is not an exponent: in "E0" the letter is literal and the 0 is a
// digit place.
bool IsExponentAt(const QString& text, qsizetype i) {
    return (text[i] == QLatin1Char('E') || text[i] == QLatin1Char('e')) && i + 1 < text.size() &&
           (text[i + 1] == QLatin1Char('+') || text[i + 1] == QLatin1Char('-'));
}

// The index after the exponent's '0' places that start at `i`.
qsizetype ExponentZerosEnd(const QString& text, qsizetype i) {
    while (i < text.size() && text[i] == QLatin1Char('0'))
        ++i;
    return i;
}

// Returns at least one section, even for an empty format, so callers may read sections[0]
// unchecked. A semicolon inside quotes does not split, and an unclosed quote takes in the rest of
// the format.
QStringList SplitSections(const QString& format) {
    QStringList sections;
    qsizetype start = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] == QLatin1Char('\'') || format[i] == QLatin1Char('"')) {
            i = QuoteEnd(format, i);
        } else if (format[i] == QLatin1Char(';')) {
            sections << format.mid(start, i - start);
            start = i + 1;
        }
    }
    sections << format.mid(start);
    return sections;
}

// What one section asks for, counted over its digit places ('0' and '#').
struct Section {
    QString text;
    int intPlaces = 0;  // digit places before the decimal point
    int fracPlaces = 0; // digit places after it
    int intMin = 0;     // integer digits always shown: from the first '0' on
    int fracMin = 0;    // fraction digits always shown: up to the last '0'
    bool thousands = false;
    bool scientific = false;
};

// Must recognise quotes, places and exponents just as Render does, or the counts would not match
// the places written. "#,##0.0#" gives intPlaces 4, fracPlaces 2, intMin 1 and fracMin 1.
Section AnalyseSection(const QString& text) {
    Section s;
    s.text = text;
    int places = 0;
    int point = -1;
    int firstZero = -1;
    int lastZero = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            i = QuoteEnd(text, i);
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (c == QLatin1Char('0')) {
                if (firstZero < 0)
                    firstZero = places;
                lastZero = places;
            }
            ++places;
        } else if (c == QLatin1Char('.')) {
            if (point < 0)
                point = places;
        } else if (c == QLatin1Char(',')) {
            s.thousands = true;
        } else if (IsExponentAt(text, i)) {
            s.scientific = true;
            // Exponent zeros are skipped so that they do not count as digit places; the loop's own
            // step moves past the last one.
            i = ExponentZerosEnd(text, i + 2) - 1;
        }
    }
    s.intPlaces = point < 0 ? places : point;
    s.fracPlaces = places - s.intPlaces;
    s.intMin = firstZero >= 0 && firstZero < s.intPlaces ? s.intPlaces - firstZero : 0;
    s.fracMin = lastZero >= s.intPlaces ? lastZero - s.intPlaces + 1 : 0;
    // Decided after the loop because the comma may stand before or after the exponent.
    if (s.scientific)
        s.thousands = false;
    return s;
}

// Rounds the magnitude to what the section shows: its fraction places in
// fixed point, its digit places as significant digits in scientific notation.
void RoundForSection(Decimal& d, const Section& s) {
    if (s.scientific)
        RoundToDigits(d, qBound(1, s.intPlaces + s.fracPlaces, kPrecision));
    else
        RoundToDigits(d, d.exponent + s.fracPlaces);
}

// Writes a rounded magnitude through a section.
QString Render(const Section& s, const Decimal& d) {
    const QString digits = QString::fromLatin1(d.digits.c_str());
    QString intDigits;
    QString fracDigits;
    int exponent = 0;
    if (s.scientific) {
        // The mantissa fills all integer places, '#' included, and the exponent makes up for them:
        // 1234 through "00.0E+0" has mantissa "123" and exponent 4 - 2, giving "12.3E+2".
        const QString mantissa = digits.leftJustified(s.intPlaces + s.fracPlaces, QLatin1Char('0'));
        intDigits = mantissa.left(s.intPlaces);
        fracDigits = mantissa.mid(s.intPlaces);
        while (fracDigits.size() > s.fracMin && fracDigits.endsWith(QLatin1Char('0')))
            fracDigits.chop(1);
        exponent = d.digits.empty() ? 0 : d.exponent - s.intPlaces;
    } else {
        if (d.exponent > 0)
            intDigits = digits.left(d.exponent).leftJustified(d.exponent, QLatin1Char('0'));
        intDigits = intDigits.rightJustified(s.intMin, QLatin1Char('0'));
        // A negative exponent stands for zeros after the point that the digits do not hold: 0.05
        // is "5" with exponent -1, so the fraction is "05".
        fracDigits = d.exponent < 0 ? QString(-d.exponent, QLatin1Char('0')) + digits
                                    : digits.mid(d.exponent);
        fracDigits = fracDigits.leftJustified(s.fracMin, QLatin1Char('0'));
    }

    QString out;
    // Integer digit at position p, counted from the units digit (0).
    const auto putIntDigit = [&](qsizetype p) {
        out += intDigits[intDigits.size() - 1 - p];
        // The separator follows a digit that has a multiple of three digits after it, so 1234567
        // gets one after the 1 and one after the 4.
        if (s.thousands && p > 0 && p % 3 == 0)
            out += QLatin1Char(kThousandSeparator);
    };
    const auto putIntDigitsFrom = [&](qsizetype lowest) {
        for (qsizetype p = intDigits.size() - 1; p >= lowest; --p)
            putIntDigit(p);
    };

    const QString& text = s.text;
    int place = 0;
    bool pointDone = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype end = QuoteEnd(text, i);
            out += text.mid(i + 1, end - i - 1);
            i = end;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (place < s.intPlaces) {
                const qsizetype p = s.intPlaces - 1 - place;
                // Integer digits beyond the places all go out at the first place, so none are
                // lost: 1234 through "0-00" gives "12-34".
                if (place == 0)
                    putIntDigitsFrom(s.intPlaces);
                if (p < intDigits.size())
                    putIntDigit(p);
            } else if (place - s.intPlaces < fracDigits.size()) {
                out += fracDigits[place - s.intPlaces];
            }
            ++place;
        } else if (c == QLatin1Char('.')) {
            if (!pointDone) {
                pointDone = true;
                // With no integer place before the point, the integer part is written here: 12.5
                // through ".00" gives "12.50", and 0.5 gives ".50".
                if (s.intPlaces == 0)
                    putIntDigitsFrom(0);
                // The point is left out when no fraction digit follows, so 3 through "0.##" is
                // "3".
                if (!fracDigits.isEmpty())
                    out += QLatin1Char(kDecimalSeparator);
            }
        } else if (c == QLatin1Char(',')) {
            // Only asks for separators; they go where the digits need them.
        } else if (IsExponentAt(text, i)) {
            const qsizetype end = ExponentZerosEnd(text, i + 2);
            const int minDigits =
                static_cast<int>(qMin<qsizetype>(end - (i + 2), kMaxExponentDigits));
            out += c;
            // A minus is written for "E+" and "E-" alike; a plus needs "E+" in the format.
            if (exponent < 0)
                out += QLatin1Char('-');
            else if (text[i + 1] == QLatin1Char('+'))
                out += QLatin1Char('+');
            out += QString::number(std::abs(exponent)).rightJustified(minDigits, QLatin1Char('0'));
            i = end - 1;
        } else {
            out += c;
        }
    }
    return out;
}

// The message quotes the whole text as given, blanks included. The marker is filled after
// translation, so a translated message must keep its %1.
[[noreturn]] void ThrowNotANumber(const QString& text) {
    throw EConvertError(
        QCoreApplication::translate("NumberFormat", "'%1' is not a valid floating point value")
            .arg(text));
}

} // namespace

QString FormatNumber(const QString& format, long double value) {
    if (format.size() > kMaxFormatLength)
        throw EConvertError(QCoreApplication::translate("NumberFormat", "Format string too long"));
    // These must leave before ToDecimal, which would find no digits in their printed form and
    // treat them as zero.
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");

    const QStringList sections = SplitSections(format);
    if (sections[0].isEmpty())
        return GeneralForm(value);

    // Negative zero is not negative.
    const bool negative = value < 0;
    // An own negative section gets no automatic minus and must show the sign itself: -1.5 gives
    // "(1.50)" through "0.00;(0.00)" but "-1.50" through "0.00".
    const bool ownNegativeSection = negative && sections.size() > 1 && !sections[1].isEmpty();
    const Section section = AnalyseSection(sections[ownNegativeSection ? 1 : 0]);
    Decimal d = ToDecimal(std::fabs(value));
    RoundForSection(d, section);

    // Tests the rounded value, so -0.004 through "0.00" gives "0.00" without a minus. A third
    // section, if not empty, takes over here even when the negative section did the rounding.
    if (d.digits.empty()) {
        const bool ownZeroSection = sections.size() > 2 && !sections[2].isEmpty();
        return Render(AnalyseSection(sections[ownZeroSection ? 2 : 0]), Decimal());
    }
    if (!section.scientific && d.exponent > kMaxFixedIntegerDigits)
        return GeneralForm(value);
    const QString text = Render(section, d);
    return negative && !ownNegativeSection ? QLatin1Char('-') + text : text;
}

long double TextToNumber(const QString& text) {
    // Rebuilt as "[-]int.frac[e[-]exp]" for the locale-independent parser,
    // with a 0 for a missing side of the point.
    std::string number;
    qsizetype i = 0;
    const qsizetype n = text.size();
    // Tests the ASCII digits alone, which keeps other scripts' digits out and makes the narrowing
    // to char below lossless.
    const auto isDigit = [&](qsizetype k) {
        return k < n && text[k] >= QLatin1Char('0') && text[k] <= QLatin1Char('9');
    };
    const auto takeDigits = [&]() {
        std::string digits;
        for (; isDigit(i); ++i)
            digits += static_cast<char>(text[i].unicode());
        return digits;
    };
    // Steps over either sign but reports just the minus, because from_chars refuses a leading
    // plus.
    const auto takeSign = [&]() {
        if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
            return text[i++] == QLatin1Char('-');
        return false;
    };

    while (i < n && text[i] == QLatin1Char(' '))
        ++i;
    if (takeSign())
        number += '-';
    const std::string intDigits = takeDigits();
    bool point = false;
    std::string fracDigits;
    if (i < n && text[i] == QLatin1Char(kDecimalSeparator)) {
        point = true;
        ++i;
        fracDigits = takeDigits();
    }
    // One side of the point may be missing, or even both: "5.", ".5" and "." pass, the last as 0,
    // while an empty text or a lone sign fails here.
    if (intDigits.empty() && !point)
        ThrowNotANumber(text);
    number += (intDigits.empty() ? "0" : intDigits) + '.' + (fracDigits.empty() ? "0" : fracDigits);
    if (i < n && (text[i] == QLatin1Char('E') || text[i] == QLatin1Char('e'))) {
        ++i;
        number += 'e';
        if (takeSign())
            number += '-';
        const std::string expDigits = takeDigits();
        // An exponent mark needs digits, so "1e" and "1e+" are refused.
        if (expDigits.empty())
            ThrowNotANumber(text);
        number += expDigits;
    }
    while (i < n && text[i] == QLatin1Char(' '))
        ++i;
    if (i != n)
        ThrowNotANumber(text);

    long double value = 0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    // A magnitude outside the range of long double, such as 1e99999, sets an error code and gets
    // the same message as malformed text.
    if (result.ec != std::errc() || result.ptr != number.data() + number.size())
        ThrowNotANumber(text);
    return value;
}

// Takes both letter cases, so 'B' and 'b' give 11. Any other character gives -1, which a caller
// must test for before using the result as a digit.
int HexDigitValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}
