#pragma once

#include <QFont>

// The windows' font: 11-pixel "MS Sans Serif", or where that is missing the
// closest in width of the usual sans faces. FreeSans (fonts-freefont-ttf)
// matches the layout's label widths to the pixel; any other face works too,
// the windows grow to fit it.
QFont WindowFont();
