/*
 * Converts colors between the packed TColor value, Qt's color types and the text forms a user
 * reads, types or pastes. Output text rests on IntegerToHex: ColorToHexText puts the '$' in front
 * and WebHexText reorders slices of that result. TextToColor tries the identifier table first and
 * hands any other text to TextToInteger, which throws on bad input. Pasted text takes a separate
 * path through PastedColorHexText, which reports a mismatch by an empty text instead of an
 * exception.
 */
#include "color/ColorUtils.h"

#include "base/Exceptions.h"
#include "base/NumberFormat.h"

#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QRegularExpression>

namespace {

struct ColorIdent {
    const char* name;
    TColor value;
};

// The color identifiers in the order they are matched.
const ColorIdent kColorIdents[] = {
    {"clBlack", clBlack},
    {"clMaroon", clMaroon},
    {"clGreen", clGreen},
    {"clOlive", clOlive},
    {"clNavy", clNavy},
    {"clPurple", clPurple},
    {"clTeal", clTeal},
    {"clGray", clGray},
    {"clSilver", clSilver},
    {"clRed", clRed},
    {"clLime", clLime},
    {"clYellow", clYellow},
    {"clBlue", clBlue},
    {"clFuchsia", clFuchsia},
    {"clAqua", clAqua},
    {"clWhite", clWhite},
    {"clScrollBar", clScrollBar},
    {"clBackground", clBackground},
    {"clActiveCaption", clActiveCaption},
    {"clInactiveCaption", clInactiveCaption},
    {"clMenu", clMenu},
    {"clWindow", clWindow},
    {"clWindowFrame", clWindowFrame},
    {"clMenuText", clMenuText},
    {"clWindowText", clWindowText},
    {"clCaptionText", clCaptionText},
    {"clActiveBorder", clActiveBorder},
    {"clInactiveBorder", clInactiveBorder},
    {"clAppWorkSpace", clAppWorkSpace},
    {"clHighlight", clHighlight},
    {"clHighlightText", clHighlightText},
    {"clBtnFace", clBtnFace},
    {"clBtnShadow", clBtnShadow},
    {"clGrayText", clGrayText},
    {"clBtnText", clBtnText},
    {"clInactiveCaptionText", clInactiveCaptionText},
    {"clBtnHighlight", clBtnHighlight},
    {"cl3DDkShadow", cl3DDkShadow},
    {"cl3DLight", cl3DLight},
    {"clInfoText", clInfoText},
    {"clInfoBk", clInfoBk},
    {"clNone", clNone},
};

// Only A-Z fold; every other character must match exactly.
bool SameIdent(const QString& text, const char* name) {
    const int n = int(qstrlen(name));
    // Equal lengths keep text.at(i) in range below and stop a mere prefix such as "clBtn" from
    // matching.
    if (text.size() != n)
        return false;
    for (int i = 0; i < n; ++i) {
        ushort a = text.at(i).unicode();
        ushort b = static_cast<unsigned char>(name[i]);
        if (a >= 'a' && a <= 'z')
            a = ushort(a - 'a' + 'A');
        if (b >= 'a' && b <= 'z')
            b = ushort(b - 'a' + 'A');
        if (a != b)
            return false;
    }
    return true;
}

// Callers rely on this not returning: in TextToInteger a digit value of -1 would otherwise run on
// into the shift and OR.
[[noreturn]] void ConvertFailed(const QString& text) {
    throw EConvertError(
        QCoreApplication::translate("ColorUtils", "'%1' is not a valid integer value").arg(text));
}

} // namespace

QString ColorToHexText(TColor color) {
    return QLatin1Char('$') + IntegerToHex(color, 8);
}

QString WebHexText(TColor color) {
    const QString t = ColorToHexText(color);
    // The offsets are 0-based: clRed is "$000000FF", whose slices at 7, 5 and 3 give "FF", "00"
    // and "00".
    return t.mid(7, 2) + t.mid(5, 2) + t.mid(3, 2);
}

TColor PickPixelColor(const QImage* canvas, int x, int y) {
    // The null test has to come first, since valid() is called through the pointer; pixel() has no
    // defined result outside the image.
    if (!canvas || !canvas->valid(x, y))
        return clWhite;
    const QRgb p = canvas->pixel(x, y);
    return RgbColor(qRed(p), qGreen(p), qBlue(p));
}

std::int32_t TextToInteger(const QString& text) {
    const int n = int(text.size());
    int i = 0;
    while (i < n && text.at(i) == QLatin1Char(' '))
        ++i;
    if (i < n) {
        int prefix = 0;
        const QChar c = text.at(i);
        if (c == QLatin1Char('$') || c == QLatin1Char('x') || c == QLatin1Char('X'))
            prefix = 1;
        else if (c == QLatin1Char('0') && i + 1 < n &&
                 (text.at(i + 1) == QLatin1Char('x') || text.at(i + 1) == QLatin1Char('X')))
            prefix = 2;
        if (prefix) {
            i += prefix;
            // A prefix alone, such as "$" or "0x", has no digits and fails.
            if (i >= n)
                ConvertFailed(text);
            std::uint32_t value = 0;
            int significant = 0;
            for (; i < n; ++i) {
                const int d = HexDigitValue(text.at(i));
                if (d < 0)
                    ConvertFailed(text);
                // Leading zeros are not counted, so "$0000000012" is accepted as 18. With at most
                // eight counted digits the shift below never drops a set bit.
                if (significant || d) {
                    if (++significant > 8)
                        ConvertFailed(text);
                }
                value = (value << 4) | std::uint32_t(d);
            }
            return static_cast<std::int32_t>(value);
        }
    }
    // A sign is looked for only when no hex prefix was found, so "-$10" gets here and fails at the
    // '$'.
    bool negative = false;
    if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    // Reached by an empty text, by spaces alone and by a lone sign.
    if (i >= n)
        ConvertFailed(text);
    // Accumulate in 64 bits; the limit is one larger on the negative side.
    const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
    std::int64_t value = 0;
    for (; i < n; ++i) {
        const ushort u = text.at(i).unicode();
        if (u < '0' || u > '9')
            ConvertFailed(text);
        value = value * 10 + (u - '0');
        // Testing after each digit keeps the value within ten times the limit plus nine, so the
        // 64-bit sum cannot overflow however long the text is.
        if (value > limit)
            ConvertFailed(text);
    }
    // The negation happens in 64 bits, because 2147483648 itself does not fit the 32-bit result
    // while -2147483648 does.
    return static_cast<std::int32_t>(negative ? -value : value);
}

QColor ColorToQColor(TColor color) {
    return QColor(RedOf(color), GreenOf(color), BlueOf(color));
}

TColor ColorFromQColor(const QColor& color) {
    const QRgb rgb = color.rgb();
    return RgbColor(qRed(rgb), qGreen(rgb), qBlue(rgb));
}

QString IntegerToHex(std::int32_t value, int digits) {
    // Going through unsigned makes -1 come out as "FFFFFFFF" instead of a minus sign and a
    // magnitude.
    return QString::number(static_cast<std::uint32_t>(value), 16)
        .toUpper()
        .rightJustified(digits, QLatin1Char('0'));
}

QString IntegerToText(std::int32_t value) {
    return QString::number(value);
}

TColor TextToColor(const QString& text) {
    for (const ColorIdent& ident : kColorIdents) {
        if (SameIdent(text, ident.name))
            return ident.value;
    }
    // Leading spaces are skipped only in this call: " 255" converts, while " clRed" matches no
    // identifier and throws.
    return TextToInteger(text);
}

QString PastedColorHexText(const QString& text) {
    static const QRegularExpression sixDigits(QStringLiteral("^#?([0-9A-Fa-f]{6})$"));
    // The '#' is required here but optional for six digits, so a bare "123" is not taken for a
    // color.
    static const QRegularExpression threeDigits(QStringLiteral("^#([0-9A-Fa-f]{3})$"));
    static const QRegularExpression rgb(
        QStringLiteral("^rgb\\(\\s*([0-9]{1,3})\\s*,\\s*([0-9]{1,3})\\s*,\\s*([0-9]{1,3})\\s*\\)$"),
        QRegularExpression::CaseInsensitiveOption);
    const QString trimmed = text.trimmed();
    QRegularExpressionMatch m = sixDigits.match(trimmed);
    if (m.hasMatch())
        return m.captured(1).toUpper();
    m = threeDigits.match(trimmed);
    if (m.hasMatch()) {
        QString six;
        // Doubling each digit turns "#f80" into "FF8800".
        for (const QChar c : m.capturedView(1))
            six += QString(2, c.toUpper());
        return six;
    }
    m = rgb.match(trimmed);
    if (!m.hasMatch())
        return QString();
    int channel[3];
    for (int i = 0; i < 3; ++i) {
        channel[i] = m.capturedView(i + 1).toInt();
        // The pattern lets through 256 to 999; such a channel would spill into its neighbour's
        // bits in RgbColor. No sign can match, so there is no lower test.
        if (channel[i] > 255)
            return QString();
    }
    // For rgb(255, 128, 0) the packed value is 0x000080FF, which WebHexText turns into "FF8000".
    return WebHexText(RgbColor(channel[0], channel[1], channel[2]));
}
