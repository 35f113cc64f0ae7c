#pragma once

#include <QString>

// Whether the window system that Qt will open is there to be reached. Without
// one, Qt ends the process with an abort. `platform` is Qt's -platform option
// from the command line (empty when not given), which goes before the
// environment. Returns an empty text when it is, or else one line that says
// what was tried (no line break at the end).
QString DisplayUnreachableReason(const QString& platform);

// Watches the making of the application object, so that the usual start asks
// the window system nothing twice. While it lives, Qt's messages are held
// back. Where Qt then gives up for want of a window system, the process ends
// with status 1 and "kromlo: " and DisplayUnreachableReason's line on the
// standard error, as the only text; any other end of Qt's goes on as Qt has it,
// after the held messages. release() (or the end of its life) passes the held
// messages on in their order and stops watching.
class DisplayStartGuard {
public:
    explicit DisplayStartGuard(const QString& platform);
    ~DisplayStartGuard();
    DisplayStartGuard(const DisplayStartGuard&) = delete;
    DisplayStartGuard& operator=(const DisplayStartGuard&) = delete;

    void release();

private:
    bool active_ = true;
};
