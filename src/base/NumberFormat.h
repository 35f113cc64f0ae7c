#pragma once

#include <QString>

// Number text in a fixed notation: the decimal separator is '.' and the
// thousands separator ',' whatever the user's locale, so a number reads and
// writes the same everywhere.

// Formats a number by a format string.
//
// The format holds up to three sections separated by ';': for positive values,
// negative values and zero. A negative value uses the second section and gets
// no minus sign of its own; when the second section is missing or empty, the
// first section is used with a '-' in front. A value that is zero after rounding
// to the section's digits uses the third section (the first when there is none
// or it is empty) and never shows a minus sign.
//
// In a section:
//   0      digit place, always shows a digit (a zero where the number has none)
//   #      digit place, shows a digit only when it is significant
//   .      the decimal point (the first one; later ones are ignored), printed
//          only when a fraction digit follows
//   ,      asks for thousands separators in the integer part
//   E+ E-  scientific notation (also e+ e-); up to four '0' after it give the
//          least number of exponent digits. E+ shows the sign of the exponent
//          always, E- only when negative
//   '..' ".." quoted text, copied without the quotes
//   other characters are copied.
// The value is rounded half away from zero to the shown digits. Integer digits
// beyond the digit places come out at the first digit place.
//
// An empty format or an empty first section gives the general form: the
// shortest text with up to 15 significant digits, in scientific notation when
// the value is below 0.00001 or has more than 15 integer digits. The general
// form is also used when a fixed-point section would need more than 18
// integer digits. NaN and infinities give "NAN", "INF" and "-INF".
//
// Throws EConvertError "Format string too long" for a format of more than 224
// characters.
QString FormatNumber(const QString& format, long double value);

// Converts text to a number: optional blanks, an optional sign, digits with an
// optional '.', an optional exponent (E or e, optional sign, digits), optional
// blanks. Digits on either side of the '.' may be missing, so "5.", ".5" and "."
// (zero) are numbers. Throws EConvertError "'text' is not a valid floating point
// value" for anything else, and for a number out of range.
long double TextToNumber(const QString& text);

// The value (0..15) of one hex digit: 0-9, A-F or a-f, ASCII only; -1 for any
// other character.
int HexDigitValue(QChar c);
