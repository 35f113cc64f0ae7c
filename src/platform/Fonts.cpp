/*
 * Builds the windows' font from a family list in order of preference; Qt takes the first one
 * installed.
 */
#include "platform/Fonts.h"

#include <QStringList>

QFont WindowFont() {
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                      QStringLiteral("Tahoma"), QStringLiteral("FreeSans"),
                      QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                      QStringLiteral("Arial"), QStringLiteral("Nimbus Sans"),
                      QStringLiteral("Helvetica"), QStringLiteral("DejaVu Sans")});
    // Pixels, not points, keep the size independent of the screen's DPI.
    font.setPixelSize(11);
    return font;
}
