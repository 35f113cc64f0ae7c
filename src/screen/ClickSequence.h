#pragma once

#include <QPointF>
#include <Qt>

// A press that takes away the window it went to (a pick ends the capture and
// brings the main window back) leaves the rest of its click behind: the
// release, and in a double click a second press, its double-click event and
// release. Those would land on whatever window shows there now, a button of
// the main window for instance. After this call the program's windows get
// none of them: every release of a button of the sequence is swallowed, every
// move while one is held, and every press that could make a double click with
// the first (the same button, within the desktop's double-click interval and
// distance of it).
// The first press past that reaches its window, and nothing is swallowed any
// more: a press elsewhere soon after is a click of its own.
//
// `pressTimestamp` is the press's QInputEvent::timestamp() (milliseconds, the
// clock of the desktop's input events), `globalPosition` where it went and
// `button` its button. The decision rests on the time stamps of the events
// that follow, so no timer is needed: events that never come need not be
// waited for.
void SwallowRestOfClick(quint64 pressTimestamp, QPointF globalPosition, Qt::MouseButton button);
