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

// The click that picks, held: the capture's windows stay up until its
// button is let go, and through the desktop's double-click interval from
// its press, so that neither the release nor a second press of a double
// click lands on what lies beneath (the main window coming back, or the
// desktop's own panel under a capture of the whole screen). Fed with the
// presses and releases that the capture's windows get while it holds; the
// decision rests on their time stamps (QInputEvent::timestamp()).
class PickClickHold {
public:
    // Returned by Release while a button of the click is still down.
    static constexpr int kStillDown = -1;

    // The press that picked; starts the hold.
    void Pick(quint64 timestamp, Qt::MouseButton button);
    // Another press while the hold lasts: the second of a double click, or a
    // press of another button.
    void Press(Qt::MouseButton button);
    // A release while the hold lasts: kStillDown while another button of
    // the click is held, otherwise how many milliseconds the windows stay up
    // still (0: the hold is over). A double click ends with its second
    // release.
    int Release(quint64 timestamp, Qt::MouseButton button, int doubleClickIntervalMs);

    bool Active() const { return active_; }
    // Buttons of the click still down.
    Qt::MouseButtons Held() const { return held_; }
    void End() { active_ = false; }

private:
    bool active_ = false;
    bool pressedAgain_ = false;
    quint64 picked_ = 0;
    Qt::MouseButtons held_;
};
