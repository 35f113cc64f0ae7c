#pragma once

#include <QCursor>

// The capture window's cursor: a 32 x 32 black-and-white eyedropper whose tip,
// the bottom-left pixel (0, 31), is the hot spot.
QCursor LoadPickCursor();
