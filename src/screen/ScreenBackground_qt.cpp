#include "screen/ScreenBackground.h"

// Only the X server keeps a picture as a window's background for us.
void ShowScreenAsBackground(QWidget*, QScreen*, const QImage&) {}
