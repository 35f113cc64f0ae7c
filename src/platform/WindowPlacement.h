#pragma once

#include <optional>

// Whether the program may place its windows on the desktop and read back
// where they are. A Wayland client can do neither: the compositor places
// every window and never tells a client where one is, so a position read
// there means nothing. Decided at run time, since one build serves X11 and
// Wayland alike.
bool CanPlaceWindows();

// Tests pretend to run on either kind of desktop; no value goes back to the
// real answer.
void SetCanPlaceWindowsForTesting(std::optional<bool> can);
