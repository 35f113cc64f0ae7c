#pragma once

#include <QFont>
#include <QStringList>

// The windows' font: "MS Sans Serif", or where that is missing the closest in
// width of the usual sans faces. FreeSans (fonts-freefont-ttf) matches the
// layout's label widths to the pixel; any other face works too, the windows
// grow to fit it. Its size is the layout's 11 pixels, or the desktop's
// general font size where the user made that larger than usual.
QFont WindowFont();

// The faces the windows' font is chosen from, the first installed one taken.
const QStringList& WindowFontFamilies();

// The windows' text size in pixels for the desktop's general font
// (QGuiApplication::font(), which the platform theme sets): 11 while that is
// no larger than the usual 9 points, else its own size.
int WindowFontPixelSize(const QFont& desktop);
