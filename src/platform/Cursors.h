#pragma once

#include <QCursor>
#include <QIcon>

// The capture window's cursor: a 32 x 32 black-and-white eyedropper whose tip,
// the bottom-left pixel (0, 31), is the hot spot.
QCursor LoadPickCursor();

// The program's icon: scalable, with a 32 x 32 16-color bitmap for small sizes.
QIcon AppIcon();
