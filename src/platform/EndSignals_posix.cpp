// The self-pipe way of taking signals into the event loop: the handler writes
// one byte to a socket pair and returns; a socket notifier on the other end
// runs the real work in the event loop, where anything may be done. write(2)
// is async-signal-safe; the handler touches nothing else but errno, which it
// restores.

#include "platform/EndSignals.h"

#include <QObject>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// [0] is read by the event loop, [1] written by the handler. Never closed: a
// signal may come while the program's objects are being destroyed, and a
// closed descriptor's number may by then name another file.
int wakeUp[2] = {-1, -1};

constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};

extern "C" void OnEndSignal(int) {
    const int savedErrno = errno;
    const char byte = 1;
    // Non-blocking: with the buffer full a wake-up is pending anyway.
    [[maybe_unused]] const ssize_t written = ::write(wakeUp[1], &byte, 1);
    errno = savedErrno;
}

bool StartedIgnored(int signo) {
    struct sigaction current {};
    return ::sigaction(signo, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

} // namespace

void WatchEndSignals(QObject* receiver, std::function<void()> onSignal) {
    if (wakeUp[0] >= 0 ||
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, wakeUp) != 0)
        return;
    auto* notifier = new QSocketNotifier(wakeUp[0], QSocketNotifier::Read, receiver);
    QObject::connect(notifier, &QSocketNotifier::activated, receiver,
                     [onSignal = std::move(onSignal)] {
                         char bytes[64];
                         while (::read(wakeUp[0], bytes, sizeof bytes) > 0) {
                         }
                         onSignal();
                     });

    struct sigaction action {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    // Restarting keeps the save's file calls from failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (const int signo : kEndSignals) {
        if (!StartedIgnored(signo))
            ::sigaction(signo, &action, nullptr);
    }
}
