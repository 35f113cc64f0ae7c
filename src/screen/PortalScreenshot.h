#pragma once

#include <QImage>

#include <functional>

class QDialog;

// A picture of the whole desktop from the desktop portal: the method
// Screenshot of org.freedesktop.portal.Screenshot on the session bus. On
// Wayland it is the one way a program may read the screen; the portal hands
// the request to the desktop's own backend, which writes the picture to a
// file and answers with the file's URI in the Response signal of the
// request object.

// How a request ended.
enum class PortalOutcome {
    Picture,    // answered with a picture, which has been read
    NoPortal,   // no session bus, no portal on it, or the call was refused
    Cancelled,  // answered 1: the user cancelled
    Ended,      // answered 2 (or another code): the request ended otherwise; a
                // desktop whose screenshot permission for programs is denied
                // answers so
    NoAnswer,   // no answer within the wait
    Unreadable, // answered 0, but with no file that reads as a picture
    GaveUp,     // the user gave up waiting for the answer (PortalWaiting)
};

struct PortalScreenshot {
    PortalOutcome outcome = PortalOutcome::NoPortal;
    // The desktop as the portal gives it, Format_RGB32, devicePixelRatio 1;
    // null unless the outcome is Picture.
    QImage picture;
};

// Asks the portal for the whole desktop without any dialog (`interactive`
// false) and waits for the answer, at most `maxWaitMs` milliseconds. The
// event loop runs meanwhile, all but user input: no window of the program
// takes a key or a click during the wait. The file that the portal wrote for
// this request is removed once read as a picture, so a capture leaves no
// file behind: a regular file (no link) in a folder where portals write their
// pictures (the user's Pictures folder, /tmp), named by a plain path and
// modified between the request and the answer. Any other file is never
// touched: one that was there before, a user's file saved meanwhile or named
// by a path that leads elsewhere, one that is no picture.
//
// A desktop may ask the user first, which takes a while. Where `waiting` has
// a `show` and no answer has come after `afterMs`, `show` is called once: it
// shows a window that says the capture waits and returns it (it stays the
// caller's). From then on the wait takes user input, and when that window is
// rejected (Esc) the request is given up: the outcome is GaveUp.
struct PortalWaiting {
    int afterMs = 0;
    std::function<QDialog*()> show;
};
PortalScreenshot RequestPortalScreenshot(int maxWaitMs, const PortalWaiting& waiting = {});
