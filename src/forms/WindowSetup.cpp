/*
 * Sets up a window before it is first shown, since setWindowFlags hides one already visible.
 */
#include "forms/WindowSetup.h"

#include "platform/Fonts.h"
#include "platform/Resources.h"

#include <QWidget>

void SetUpWindow(QWidget* window, Qt::WindowFlags flags, QSize layoutSize) {
    window->setWindowFlags(flags);
    window->setFixedSize(layoutSize);
    window->setWindowIcon(AppIcon());
    window->setFont(WindowFont());
}
