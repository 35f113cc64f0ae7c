#pragma once

#include <functional>

class QWidget;

// Makes the end of the session end the program as closing `window` would.
// - A signal asking the program to end (see EndSignals.h) closes it through
//   CloseForSessionEnd.
// - The session manager's request to commit data (a logout begins; the
//   program may be ended without a close after it) calls `saveNow`.
// Call once, with the program's main window, before its event loop runs.
void EndWithSession(QWidget* window, std::function<void()> saveNow);

// Closes the open menus and modal windows as their close box would, never
// through their OK path, innermost first, and then `window`. When that close
// goes through (the window's own close handler may refuse it), every event
// loop ends and the program's loop returns 0; true then. A call while an
// earlier one is still at work (its close showing an error) does nothing.
bool CloseForSessionEnd(QWidget* window);
