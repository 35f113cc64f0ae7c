#pragma once

#include "platform/ErrorBox.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

// Puts a test hook in place for as long as it lives, then the one it
// replaced back: `set` is one of the program's Set…HookForTesting functions,
// each of which returns the hook it replaces.
class HookGuard {
public:
    template <typename Set, typename Hook>
    HookGuard(Set set, Hook hook)
        : restore_([set, previous = set(std::move(hook))] { set(previous); }) {}
    ~HookGuard() { restore_(); }
    HookGuard(const HookGuard&) = delete;
    HookGuard& operator=(const HookGuard&) = delete;

private:
    std::function<void()> restore_;
};

// Collects what the error box would have shown, instead of showing it, for as
// long as it lives.
class ErrorBoxRecorder {
public:
    ErrorBoxRecorder();
    QStringList messages;
    QStringList captions;

private:
    HookGuard hook_;
};
