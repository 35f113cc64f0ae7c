#include "platform/DisplayCheck.h"

#include <QList>
#include <QMutex>
#include <QMutexLocker>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

// One message Qt wrote, to be passed on later. The context's texts are the
// source's own literals and the categories' names, which outlive it.
struct HeldMessage {
    QtMsgType type;
    int line;
    const char* file;
    const char* function;
    const char* category;
    QString text;
};

QMutex heldLock;
bool holding = false;
QList<HeldMessage> held;
QString watchedPlatform;
QtMessageHandler previous = nullptr;

void PassOn(const HeldMessage& m) {
    const QMessageLogContext context(m.file, m.line, m.function, m.category);
    if (previous)
        previous(m.type, context, m.text);
}

void PassOnHeld() {
    const QList<HeldMessage> messages = std::exchange(held, {});
    for (const HeldMessage& m : messages)
        PassOn(m);
}

void Hold(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    QMutexLocker lock(&heldLock);
    const HeldMessage message{type, context.line, context.file, context.function, context.category,
                              text};
    // One that comes from another thread as the guard lets go goes on after
    // the held ones.
    if (!holding) {
        PassOn(message);
        return;
    }
    if (type != QtFatalMsg) {
        held.append(message);
        return;
    }
    // Qt aborts once this returns. Where the window system is missing, say so
    // as the program does, and end without the abort.
    const QString reason = DisplayUnreachableReason(watchedPlatform);
    if (!reason.isEmpty()) {
        std::fflush(stdout);
        std::fprintf(stderr, "kromlo: %s\n", reason.toLocal8Bit().constData());
        std::fflush(stderr);
        std::_Exit(1);
    }
    PassOnHeld();
    PassOn(message);
}

} // namespace

DisplayStartGuard::DisplayStartGuard(const QString& platform) {
    QMutexLocker lock(&heldLock);
    watchedPlatform = platform;
    holding = true;
    previous = qInstallMessageHandler(Hold);
}

DisplayStartGuard::~DisplayStartGuard() {
    release();
}

void DisplayStartGuard::release() {
    if (!active_)
        return;
    active_ = false;
    QMutexLocker lock(&heldLock);
    holding = false;
    qInstallMessageHandler(previous);
    PassOnHeld();
}
