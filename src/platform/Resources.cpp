#include "platform/Resources.h"

#include <QIcon>
#include <QImage>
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

QIcon AppIcon() {
    InitResources();
    // The 32-pixel bitmap alone. The window system scales it where it wants
    // other sizes; desktops take the scalable picture from the installed
    // desktop entry. Adding the SVG here would load Qt's SVG support at start
    // and draw the picture at six sizes for the X window icon before the
    // window shows: about a seventh of the program's start-up work.
    // The format is named: a reader that must guess it asks every image
    // plugin in turn, which loads them all (gif, ico, jpeg, svg with their
    // libraries) for one PNG that Qt reads by itself.
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(QImage(QStringLiteral(":/icons/kromlo-32.png"), "PNG")));
    return icon;
}
