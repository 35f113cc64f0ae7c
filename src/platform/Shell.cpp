/*
 * Turns the text into a QUrl for QDesktopServices to open.
 */
#include "platform/Shell.h"

#include <QDesktopServices>
#include <QUrl>

void ShellOpen(const QString& address) {
    QDesktopServices::openUrl(QUrl(address));
}
