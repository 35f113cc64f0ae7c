#include "platform/Fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QStringList>

namespace {

// The layout's 11-pixel face stands for a desktop's general font at the size
// desktops give it unless the user asks for more: 9 points (Qt's own default
// on X11, and Windows').
constexpr qreal kUsualDesktopPoints = 9;
constexpr int kLayoutPixels = 11;

// The first of the families that is installed, by the name the font database
// lists it under ("Name" or "Name [foundry]"); empty when none is.
QString FirstInstalled(const QStringList& wanted) {
    const QStringList installed = QFontDatabase::families();
    for (const QString& family : wanted) {
        for (const QString& name : installed) {
            if (name.startsWith(family, Qt::CaseInsensitive) &&
                (name.size() == family.size() ||
                 QStringView(name).mid(family.size()).startsWith(u" [")))
                return family;
        }
    }
    return {};
}

} // namespace

int WindowFontPixelSize(const QFont& desktop) {
    QFont usual = desktop;
    usual.setPointSizeF(kUsualDesktopPoints);
    const int pixels = QFontInfo(desktop).pixelSize();
    return pixels > QFontInfo(usual).pixelSize() ? pixels : kLayoutPixels;
}

const QStringList& WindowFontFamilies() {
    static const QStringList families{
        QStringLiteral("MS Sans Serif"),   QStringLiteral("Microsoft Sans Serif"),
        QStringLiteral("Tahoma"),          QStringLiteral("FreeSans"),
        QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
        QStringLiteral("Arial"),           QStringLiteral("Nimbus Sans"),
        QStringLiteral("Helvetica"),       QStringLiteral("DejaVu Sans")};
    return families;
}

QFont WindowFont() {
    // The installed face alone. Given the whole list, Qt would look up each
    // missing family in turn, and ask fontconfig at once for the fallback
    // faces of the first family and of the face it finds (a sort of every
    // installed font, each time); for one family it asks only once a
    // character is missing from the face.
    const QString face = FirstInstalled(WindowFontFamilies());
    QFont font;
    font.setFamilies(face.isEmpty() ? WindowFontFamilies() : QStringList{face});
    font.setPixelSize(WindowFontPixelSize(QGuiApplication::font()));
    return font;
}
