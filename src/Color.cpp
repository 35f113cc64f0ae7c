#include "forms/ColorDialog.h"
#include "forms/ColorFormUnit.h"
#include "platform/ErrorBox.h"
#include "platform/Resources.h"
#include "platform/Translations.h"

int main(int argc, char** argv) {
    TApplication app(argc, argv);
    // The user's language, before any window or message is made.
    LoadTranslations(QLocale());
    // The title names the running program (on X11 its window class) and
    // captions the error boxes; the main window keeps its own caption.
    QApplication::setApplicationName(QStringLiteral("Kromlo"));
    QApplication::setApplicationVersion(QStringLiteral("1.03"));
    // Lets a desktop tie the window to its launcher and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.vellmark.Kromlo"));
    QApplication::setWindowIcon(AppIcon());
    TColorDialog::KeepCustomColorsPrivate();

    TColorForm form;
    form.show();
    // With no window manager nothing else activates the window.
    form.activateWindow();
    return QApplication::exec();
}
