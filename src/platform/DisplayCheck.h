#pragma once

#include <QString>

// Whether the window system that Qt will open is there to be reached, asked
// before the application object is made: without one, Qt ends the process
// with an abort. `platform` is Qt's -platform option from the command line
// (empty when not given), which goes before the environment. Returns an empty
// text when it is, or else one line that says what was tried (no line break
// at the end).
QString DisplayUnreachableReason(const QString& platform);
