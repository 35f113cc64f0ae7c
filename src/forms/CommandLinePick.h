#pragma once

#include "platform/CommandLine.h"

// The screen pick of the command line: the same capture as the main window's
// "&Screencolor" (every screen frozen, one window per screen, the exact device
// pixel of the press), without the main window, and with the keyboard's
// aiming and picking (arrows, Enter or Space, Z). A pick writes the color in
// `format` and a line break to standard output and returns 0; Esc, or a screen
// that cannot be read, writes nothing there and returns 1. Error boxes become
// lines on standard error for the run. Nothing is saved.
int RunCommandLinePick(PickFormat format);
