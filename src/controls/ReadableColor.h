#pragma once

#include <QColor>

// The contrast of two colors as the accessibility guidelines for the web
// define it: (L1 + 0.05) / (L2 + 0.05) of their relative luminances, the
// lighter one above; 1 for equal colors, 21 for black on white.
double ContrastRatio(const QColor& a, const QColor& b);

// The text contrast that reads for everyone at this size (level AA).
constexpr double kReadableContrast = 4.5;

// `wanted` where it reaches `ratio` against `background`; otherwise the
// first color on the way from `wanted` to white or black (whichever stands
// further from the background) that does, so a blue stays a blue, only
// lighter or darker, and a grey stays a grey.
QColor ReadableOn(const QColor& wanted, const QColor& background, double ratio = kReadableContrast);
