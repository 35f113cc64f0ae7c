#include "screen/PickCursor.h"

#include "base/Exceptions.h"
#include "platform/Resources.h"

#include <QBitmap>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>

#include <vector>

namespace {

constexpr int kCursorSize = 32;
constexpr int kHotX = 0;
constexpr int kHotY = kCursorSize - 1;

// One bit per pixel, rows of whole bytes, least significant bit leftmost.
QBitmap BitsToBitmap(const std::vector<uchar>& bits) {
    return QBitmap::fromData(QSize(kCursorSize, kCursorSize), bits.data(), QImage::Format_MonoLSB);
}

} // namespace

QCursor LoadPickCursor() {
    const QImage picture = ReadBuiltInPicture(QStringLiteral(":/PickCursor.xpm"), "xpm")
                               .convertToFormat(QImage::Format_ARGB32);
    if (picture.width() != kCursorSize || picture.height() != kCursorSize)
        throw Exception(
            QCoreApplication::translate("PickCursor", "The pick cursor cannot be loaded"));

    // The picture holds black, white and transparent pixels only. A cursor
    // bitmap bit of 1 draws black, 0 white; a mask bit of 0 leaves the pixel
    // transparent. Any other color counts as black or white by its lightness.
    constexpr int kBytesPerRow = kCursorSize / 8;
    std::vector<uchar> black(kBytesPerRow * kCursorSize, 0);
    std::vector<uchar> opaque(kBytesPerRow * kCursorSize, 0);
    for (int y = 0; y < kCursorSize; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < kCursorSize; ++x) {
            if (qAlpha(line[x]) < 128)
                continue;
            const auto bit = uchar(1u << (x % 8));
            opaque[y * kBytesPerRow + x / 8] |= bit;
            if (qGray(line[x]) < 128)
                black[y * kBytesPerRow + x / 8] |= bit;
        }
    }
    // Qt's Wayland platform draws only cursors made from a picture: one made
    // of a bitmap and a mask comes out empty there.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        QImage drawn(kCursorSize, kCursorSize, QImage::Format_ARGB32);
        for (int y = 0; y < kCursorSize; ++y) {
            for (int x = 0; x < kCursorSize; ++x) {
                const uchar bit = uchar(1u << (x % 8));
                const int at = y * kBytesPerRow + x / 8;
                drawn.setPixel(x, y,
                               !(opaque[at] & bit) ? 0u
                               : (black[at] & bit) ? 0xFF000000u
                                                   : 0xFFFFFFFFu);
            }
        }
        return QCursor(QPixmap::fromImage(drawn), kHotX, kHotY);
    }
    return QCursor(BitsToBitmap(black), BitsToBitmap(opaque), kHotX, kHotY);
}
