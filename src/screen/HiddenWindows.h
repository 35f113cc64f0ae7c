#pragma once

class QImage;

// Returns once the program's hidden windows have left the screen and what
// lay beneath them shows again, or after `maxMs` milliseconds at the latest.
// Hiding a window only asks the desktop to remove it; the screen shows the
// change a little later. Without a compositor the X server takes the window
// off at once, but the windows beneath repaint the place they get back when
// they get to it, and until then it still shows the hidden window. A
// compositor shows the change a frame later, or after a fade-out.
void WaitUntilHiddenWindowsGone(int maxMs);

// Whether `now`, the screen where a window stood, still shows `look`, the
// window's own drawing: both one pixel per device pixel from the window's
// top-left corner; only where they overlap counts, and alpha does not. The
// window shows while some square tile of `look` (16 device pixels a side,
// smaller at its right and bottom edges) that holds more than one color is
// on `now` unchanged. A tile of one color proves nothing, since what lay
// beneath may have that plain color there too; text and edges do.
bool AreaStillShows(const QImage& look, const QImage& now);

// Whether `picture`, a picture of the whole desktop whose place for the
// window is not known (a Wayland client cannot learn where its window is),
// shows `look`, the window's own drawing, anywhere: both one pixel per device
// pixel, alpha aside. A window partly off the picture counts by the part on
// it. The window shows where some of its tiles of more than one color (as
// AreaStillShows cuts them) are found unchanged, and then at least half of
// its tiles of more than one color that lie on the picture at that place.
bool PictureShowsLook(const QImage& picture, const QImage& look);
