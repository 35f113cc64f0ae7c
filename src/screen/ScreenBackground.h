#pragma once

class QImage;
class QScreen;
class QWidget;

// Lets `window`, a top-level window laid over `screen` with its top-left
// corner on the screen's and not yet shown, show `picture`, the screen's
// frozen picture taken just now (one pixel per device pixel), from the moment
// it appears: the display server keeps it as the window's background and
// paints it at once, before the program has drawn anything. Where the
// picture's pixels lie in memory that the program shares with the server,
// the server draws them from there (no pixel is copied); otherwise it keeps
// a copy of the screen as it is now. The server lets go of it with the
// window. Only X11 offers this; elsewhere, and where it fails, the window
// just appears when drawn.
void ShowScreenAsBackground(QWidget* window, QScreen* screen, const QImage& picture);
