#pragma once

class QKeyEvent;
class QWidget;

// Shift+F10 is the desktop's second key for a context menu. Qt turns only the
// menu key into a request for one; a window calls this for each key that no
// control took. For Shift+F10 it sends the window the same request as the menu
// key (a context menu event with reason Keyboard, which the window passes to
// its focused control), accepts the key and returns true. Any other key is
// left alone.
bool OpenContextMenuOnShiftF10(QWidget* window, QKeyEvent* e);
