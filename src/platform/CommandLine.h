#pragma once

#include "color/TColor.h"

#include <QString>
#include <QStringList>

// The program's name and version as the About box and the main window's
// caption show them.
inline constexpr const char* kProgramName = "Kromlo";
inline constexpr const char* kProgramVersion = "1.03";

// How --pick writes the picked color.
enum class PickFormat {
    Hex,  // 12AB34: the hex field's form
    Html, // #12ab34
    Rgb,  // rgb(18, 171, 52)
};

// What the command line asks for. Read before any window system is opened, so
// help, version and errors need no display.
struct CommandLineRequest {
    enum Action {
        Start, // no arguments: the main window, as ever
        Pick,  // one screen pick without the main window
        Print, // help, version or an error: print `text` and end with `exitCode`
    };
    Action action = Start;
    PickFormat format = PickFormat::Html;
    QString text;          // for Print: the whole output, ending in a line break
    bool toStderr = false; // for Print: errors go to standard error
    int exitCode = 0;      // for Print: 0 for help and version, 2 for a usage error
    QString platform;      // Qt's -platform value, empty when not given
};

// Reads the arguments, the program's own path first (as argv has them). Qt's
// own platform options (-platform, -display, -style and their values, with
// one or two dashes) are accepted and left for the application object.
// An unknown option, a stray argument, a missing or wrong value gives a
// Print request of one error line naming it and the usage line, exit code 2.
CommandLineRequest ParseCommandLine(const QStringList& arguments);

// The arguments of main() as text, in the locale's encoding as the system
// hands them over.
QStringList ArgumentsOf(int argc, char** argv);

// A picked color in the chosen form (top byte ignored).
QString PickedColorText(TColor color, PickFormat format);

// Writes a Print request's text to its stream and returns its exit code.
int PrintRequest(const CommandLineRequest& request);
