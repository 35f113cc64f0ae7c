/*
 * Maps each reason for a failed desktop freeze to one translated sentence for the error box. Every
 * reason but one returns from inside the switch; Refused leaves it and takes the text at the end.
 */
#include "screen/CaptureFailure.h"

#include <QCoreApplication>

QString CaptureFailureMessage(GrabFailure failure) {
    switch (failure) {
    case GrabFailure::Cancelled:
        // A null QString is also empty, so a caller can test isEmpty() to skip the box.
        return QString();
    case GrabFailure::NoPortal:
        // Qt looks a translation up by context and source text together, so rewording either one
        // shows the untranslated text until the catalogs follow.
        return QCoreApplication::translate(
            "TCaptureForm",
            "The screen could not be captured: a Wayland program can read the screen only "
            "through the desktop portal, and none answers on this desktop. Install "
            "xdg-desktop-portal with the backend of this desktop (such as "
            "xdg-desktop-portal-gnome, -kde or -wlr) and try again");
    case GrabFailure::Denied:
        // The commands go in through %1 and %2, which keeps them out of the translators' text. The
        // two-argument arg() fills both in one pass, so a translation may swap their order.
        return QCoreApplication::translate(
                   "TCaptureForm",
                   "The screen could not be captured: the desktop refused to give its "
                   "picture, so no color can be picked from it. Its screenshot permission for "
                   "programs has been denied. To be asked again, remove that permission from "
                   "the permission store:\n%1\nor, without flatpak:\n%2")
            .arg(QStringLiteral("flatpak permission-remove screenshot screenshot"),
                 QStringLiteral("gdbus call --session --dest "
                                "org.freedesktop.impl.portal.PermissionStore --object-path "
                                "/org/freedesktop/impl/portal/PermissionStore --method "
                                "org.freedesktop.impl.portal.PermissionStore.DeletePermission "
                                "screenshot screenshot \"\""));
    case GrabFailure::Unreadable:
        return QCoreApplication::translate(
            "TCaptureForm", "The screen could not be captured: the desktop's picture of it "
                            "could not be read, so no color can be picked from it");
    case GrabFailure::NoAnswer:
        return QCoreApplication::translate(
            "TCaptureForm", "The screen could not be captured: the desktop did not send its "
                            "picture in time, so no color can be picked from it");
    // Ends at the return below the switch, which also answers for a value outside the enumerators.
    case GrabFailure::Refused:
        break;
    }
    return QCoreApplication::translate(
        "TCaptureForm", "The screen could not be captured: this desktop does not let "
                        "programs read its pixels, so no color can be picked from it");
}
