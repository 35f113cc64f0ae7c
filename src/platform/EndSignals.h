#pragma once

#include <functional>

class QObject;

// The signals by which a session, a terminal or the user's `kill` asks a
// program to end: SIGTERM, SIGINT and SIGHUP where the system has them.
//
// From this call on, each arrival calls `onSignal` on the thread that owns
// `receiver`, from its event loop and never from the signal handler itself,
// which only wakes that loop. Signals that come while `onSignal` runs, or
// while no event loop runs (a save in progress), wait for the loop and do not
// cut that work short; several that come together give one call. A signal
// that the program was started with ignored (`nohup`, a background job) stays
// ignored. Call once per process; the calls end with `receiver`.
void WatchEndSignals(QObject* receiver, std::function<void()> onSignal);
