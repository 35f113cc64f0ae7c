#pragma once

#include "screen/FrozenScreens.h"

#include <QString>

// What the error box says when the screens could not be read for a capture,
// in the user's language; empty where nothing is to be said: the user
// cancelled the desktop's own request, and the main window just comes back.
QString CaptureFailureMessage(GrabFailure failure);
