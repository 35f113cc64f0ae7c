#include "forms/ColorDialog.h"
#include "forms/ColorFormUnit.h"
#include "forms/CommandLinePick.h"
#include "platform/CommandLine.h"
#include "platform/DisplayCheck.h"
#include "platform/ErrorBox.h"
#include "platform/Resources.h"
#include "platform/SessionEnd.h"
#include "platform/Translations.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    // Help, version and usage errors need no display, so they come first.
    const CommandLineRequest request = ParseCommandLine(ArgumentsOf(argc, argv));
    if (request.action == CommandLineRequest::Print)
        return PrintRequest(request);
    // Without a window system Qt would abort: the guard ends the program with
    // its own message instead. Asked only then, the usual start opens one
    // connection to the window system, Qt's.
    DisplayStartGuard displayGuard(request.platform);
    TApplication app(argc, argv);
    displayGuard.release();
    // The user's language, before any window or message is made.
    LoadTranslations(QLocale());
    // The title names the running program (on X11 its window class) and
    // captions the error boxes; the main window keeps its own caption.
    QApplication::setApplicationName(QLatin1String(kProgramName));
    QApplication::setApplicationVersion(QLatin1String(kProgramVersion));
    // Lets a desktop tie the window to its launcher and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.vellmark.kromlo"));
    QApplication::setWindowIcon(AppIcon());
    TColorDialog::KeepCustomColorsPrivate();
    if (request.action == CommandLineRequest::Pick) {
        const int status = RunCommandLinePick(request.format);
        // A command ends with its answer: nothing is left to save or close,
        // and the teardown of Qt 6.4's Wayland client can wait for ever on
        // its own event thread, which would hold up the script that asked.
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(status);
    }

    TColorForm form;
    EndWithSession(&form, [&form] { form.FormClose(&form); });
    form.show();
    // With no window manager nothing else activates the window.
    form.activateWindow();
    return QApplication::exec();
}
