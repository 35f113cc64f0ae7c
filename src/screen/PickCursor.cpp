#include "screen/PickCursor.h"

#include "base/Exceptions.h"
#include "platform/Resources.h"

#include <QBitmap>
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
    InitResources();
    const QImage picture =
        QImage(QStringLiteral(":/PickCursor.xpm")).convertToFormat(QImage::Format_ARGB32);
    if (picture.width() != kCursorSize || picture.height() != kCursorSize)
        throw Exception(QStringLiteral("The pick cursor cannot be loaded"));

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
    return QCursor(BitsToBitmap(black), BitsToBitmap(opaque), kHotX, kHotY);
}
