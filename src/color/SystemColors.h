#pragma once

#include "color/TColor.h"

#include <QColor>

class QWidget;

// The RGB value a color is drawn with: a plain color as it is (low 24 bits),
// a system color (top bit set) by its index in the low byte, resolved through
// the application palette at the moment of drawing. clNone draws as white.
QColor ResolveColor(TColor color);

// The same, as a plain 0x00BBGGRR value.
TColor ColorToRGB(TColor color);
