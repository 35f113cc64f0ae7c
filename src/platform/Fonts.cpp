#include "platform/Fonts.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QStringList>

namespace {

// The layout's 11-pixel face stands for a desktop's general font at the size
// desktops give it unless the user asks for more: 9 points (Qt's own default
// on X11, and Windows').
constexpr qreal kUsualDesktopPoints = 9;
constexpr int kLayoutPixels = 11;

} // namespace

int WindowFontPixelSize(const QFont& desktop) {
    QFont usual = desktop;
    usual.setPointSizeF(kUsualDesktopPoints);
    const int pixels = QFontInfo(desktop).pixelSize();
    return pixels > QFontInfo(usual).pixelSize() ? pixels : kLayoutPixels;
}

QFont WindowFont() {
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                      QStringLiteral("Tahoma"), QStringLiteral("FreeSans"),
                      QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                      QStringLiteral("Arial"), QStringLiteral("Nimbus Sans"),
                      QStringLiteral("Helvetica"), QStringLiteral("DejaVu Sans")});
    font.setPixelSize(WindowFontPixelSize(QGuiApplication::font()));
    return font;
}
