#pragma once

#include "screen/FrozenScreens.h"
#include "screen/PortalScreenshot.h"

// The portal's picture of the desktop without the program's own hidden
// windows in it. Hiding a window only asks the compositor to take it off;
// a Wayland client can neither tell when the screen no longer shows it nor
// learn where it stood. So the request waits a little for the compositor
// (the event loop runs meanwhile, which also sends the hide to it), and the
// answer is checked: while its picture still shows one of the hidden
// windows' last looks anywhere (PictureShowsLook), the portal is asked
// again after a pause, a few times at most. The last answer counts. While
// the first answer is slow to come (the desktop may be asking the user), a
// box says that the capture waits, and Esc in it gives up.
// `maxWaitMs` bounds each request as for RequestPortalScreenshot.
PortalScreenshot RequestPortalScreenshotWithoutOwnWindows(int maxWaitMs);

// What the capture tells the user of a request that gave no picture.
GrabFailure PortalGrabFailure(PortalOutcome outcome);
