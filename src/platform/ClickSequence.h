#pragma once

#include <Qt>

// A press that takes away the window it went to (a pick ends the capture and
// brings the main window back) leaves the rest of its click behind: the
// release, and in a double click a second press, its double-click event and
// release. Those would land on whatever window shows there now, a button of
// the main window for instance. After this call the program's windows get
// none of them: every mouse button event is swallowed, and every move while a
// button of the swallowed sequence is held, until the buttons are up and the
// double-click interval has passed since the press. The first press after
// that reaches its window, and nothing is swallowed any more.
//
// `pressTimestamp` is the press's QInputEvent::timestamp() (milliseconds, the
// clock of the desktop's input events) and `button` its button. The decision
// rests on the time stamps of the events that follow, so no timer is needed:
// events that never come need not be waited for.
void SwallowRestOfClick(quint64 pressTimestamp, Qt::MouseButton button);
