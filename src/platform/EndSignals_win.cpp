// A Windows program with windows and no console gets no console control
// events, and the session's end reaches it as window messages, which Qt turns
// into the session manager's requests: there is nothing to watch here.

#include "platform/EndSignals.h"

void WatchEndSignals(QObject*, std::function<void()>) {}
