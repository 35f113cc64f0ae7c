#pragma once

#include <QSize>
#include <Qt>

class QWidget;

// What every window of the program starts with: its frame (`flags`), the
// fixed size of its layout in pixels, the program's icon and the windows'
// font. Windows grow from there to fit their text once the controls have it.
void SetUpWindow(QWidget* window, Qt::WindowFlags flags, QSize layoutSize);
