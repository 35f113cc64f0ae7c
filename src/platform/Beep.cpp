/*
 * Routes the beep through one replaceable hook kept in a function-local static, empty until one is
 * set.
 */
#include "platform/Beep.h"

#include <QApplication>
#include <utility>

namespace {

BeepHook& Hook() {
    static BeepHook hook;
    return hook;
}

} // namespace

void MessageBeep() {
    if (Hook())
        Hook()();
    else
        QApplication::beep();
}

BeepHook SetBeepHookForTesting(BeepHook hook) {
    return std::exchange(Hook(), std::move(hook));
}
