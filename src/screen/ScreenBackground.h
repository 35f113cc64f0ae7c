#pragma once

class QScreen;
class QWidget;

// Lets `window`, a top-level window laid over `screen` with its top-left
// corner on the screen's and not yet shown, show the screen as it is now
// from the moment it appears: the display server keeps a copy of the screen
// as the window's background and paints it at once, before the program has
// drawn anything. The server frees the copy with the window. Only X11 offers
// this; elsewhere, and where it fails, the window just appears when drawn.
void ShowScreenAsBackground(QWidget* window, QScreen* screen);
