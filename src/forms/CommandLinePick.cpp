#include "forms/CommandLinePick.h"

#include "forms/CaptureFormUnit.h"
#include "platform/ErrorBox.h"

#include <QScopeGuard>

#include <cstdio>

namespace {

void PrintLine(std::FILE* stream, const QString& text) {
    std::fputs((text + QLatin1Char('\n')).toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

} // namespace

int RunCommandLinePick(PickFormat format) {
    // A command has no window for an error box to belong to.
    const ErrorBoxHook previous = SetErrorBoxHook([](const QString& caption, const QString& text) {
        PrintLine(stderr, caption.toLower() + QStringLiteral(": ") + text);
    });
    const auto restore = qScopeGuard([&previous] { SetErrorBoxHook(previous); });
    TCaptureForm capture(nullptr);
    // A pick bound to a keyboard shortcut needs no mouse.
    capture.setKeyboardPicking(true);
    try {
        if (capture.ShowModal() != mrOk)
            return 1;
    } catch (...) {
        ShowCurrentException();
        return 1;
    }
    PrintLine(stdout, PickedColorText(capture.PickedColor, format));
    return 0;
}
