#pragma once

#include "color/TColor.h"

#include <QString>

class QColor;
class QImage;

// Color hex text: "$" and the color's 32 bits as eight upper-case hex digits,
// most significant first. Characters (1-based) 2-3 hold the top byte, 4-5 blue,
// 6-7 green, 8-9 red. Never fails.
QString ColorToHexText(TColor color);

// Web hex text: RRGGBB in upper case, red first (characters 8-9, 6-7 and 4-5
// of the color hex text); the top byte is ignored.
QString WebHexText(TColor color);

// A plain color (top byte ignored) as Qt's opaque RGB color, and back: Qt's
// color in RGB, alpha dropped, as a plain 0x00BBGGRR color. System colors are
// resolved by ResolveColor (color/SystemColors.h) instead.
QColor ColorToQColor(TColor color);
TColor ColorFromQColor(const QColor& color);

// The pixel (x, y) of the picture with its top byte cleared. No picture gives
// white, and so does a point outside it.
TColor PickPixelColor(const QImage* canvas, int x, int y);

// Reads a signed 32-bit integer: leading spaces, then either "$", "x", "X",
// "0x" or "0X" and 1 to 8 significant hex digits (the bit pattern, so
// $FFFFFFFF is -1), or an optional sign and decimal digits within the 32-bit
// range. Nothing may follow the number. Throws EConvertError otherwise.
std::int32_t TextToInteger(const QString& text);

// The value's 32 bits as upper-case hex digits, zero-padded to at least
// `digits`, longer where the value needs more.
QString IntegerToHex(std::int32_t value, int digits);

// The value in plain decimal, "-" in front when negative.
QString IntegerToText(std::int32_t value);

// One of the 42 color identifiers (case of A-Z ignored), otherwise
// TextToInteger of the text. Throws EConvertError.
TColor TextToColor(const QString& text);

// A color in one of the forms people copy from elsewhere, as the hex field's
// six upper-case digits RRGGBB: "#RRGGBB", "RRGGBB", "#RGB" (each digit
// doubled) or "rgb(r, g, b)" with decimal channels 0..255 (blanks around the
// numbers allowed, "rgb" in any case). Blanks and line breaks around the whole
// text are ignored. Anything else gives an empty text.
QString PastedColorHexText(const QString& text);

// The channels of a color as 0..255 (top byte ignored).
constexpr int RedOf(TColor c) {
    return c & 0xFF;
}
constexpr int GreenOf(TColor c) {
    return (c >> 8) & 0xFF;
}
constexpr int BlueOf(TColor c) {
    return (c >> 16) & 0xFF;
}
constexpr TColor RgbColor(int r, int g, int b) {
    return TColor(r | (g << 8) | (b << 16));
}
