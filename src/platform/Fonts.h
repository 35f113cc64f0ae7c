#pragma once

#include <QFont>

// The windows' font: 11-pixel "MS Sans Serif", or where that is missing the
// closest in width of the usual sans faces, so captions fit their layouts.
QFont WindowFont();
