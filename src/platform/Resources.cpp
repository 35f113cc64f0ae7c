#include "platform/Resources.h"

#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QtGlobal>

// Q_INIT_RESOURCE declares the registration function at the call site, so it
// must be used outside any namespace.
static void RegisterKromloResources() {
    Q_INIT_RESOURCE(kromlo);
}

void InitResources() {
    static const bool registered = (RegisterKromloResources(), true);
    Q_UNUSED(registered);
}

QImage ReadBuiltInPicture(const QString& path, const char* format) {
    InitResources();
    // Qt reads PNG and XPM itself. A reader left to detect the format, even
    // one told the format, first asks every image plugin whether it can read
    // it, which loads them all (gif, ico, jpeg with their libraries); one
    // that does not detect goes straight to the handler for the named format.
    QImageReader reader(path, format);
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

QIcon AppIcon() {
    InitResources();
    // The 32-pixel bitmap alone. The window system scales it where it wants
    // other sizes; desktops take the scalable picture from the installed
    // desktop entry. Adding the SVG here would load Qt's SVG support at start
    // and draw the picture at six sizes for the X window icon before the
    // window shows: about a seventh of the program's start-up work.
    QIcon icon;
    icon.addPixmap(
        QPixmap::fromImage(ReadBuiltInPicture(QStringLiteral(":/icons/kromlo-32.png"), "png")));
    return icon;
}
