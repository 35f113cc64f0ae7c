#include "screen/ScreenCopy.h"

#include "screen/HiddenWindows.h"
#include "screen/HiddenWindows_p.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QScreen>
#include <QSet>

#include <cmath>
#include <utility>

namespace {

// How long a copy that still shows a hidden window of the program is taken
// again, in milliseconds. A compositor takes the window off within a few
// frames (sway waits up to 200 ms for the other windows to fit the new
// layout); each copy waits for the output's next frame.
constexpr int kStillShowsMs = 500;

// wl_shm formats: the two that every compositor offers, and the fourcc codes
// of their red-blue swapped siblings.
constexpr std::uint32_t kArgb8888 = 0;
constexpr std::uint32_t kXrgb8888 = 1;
constexpr std::uint32_t kXbgr8888 = 0x34324258; // 'XB24'
constexpr std::uint32_t kAbgr8888 = 0x34324241; // 'AB24'

// The largest denominator that OutputScale tries: compositors keep scales
// in steps of 1/120 at the finest.
constexpr int kMaxScaleDenominator = 240;

// The scales that give `logical` whole pixels for `device` ones, rounded
// either way: (lo, hi).
std::pair<qreal, qreal> ScaleRange(int device, int logical) {
    return {device / (logical + 1.0), device / std::max(logical - 1.0, 0.5)};
}

void WarnOnce(const QString& reason) {
    static QSet<QString> told;
    if (told.contains(reason))
        return;
    told.insert(reason);
    qWarning("The compositor's copy of the screens failed (%s); the desktop portal takes the "
             "picture",
             qUtf8Printable(reason));
}

} // namespace

QImage PictureFromSharedMemory(const uchar* pixels, QSize size, int stride, std::uint32_t format,
                               bool yInverted) {
    const bool swapped = format == kXbgr8888 || format == kAbgr8888;
    if (!pixels || size.isEmpty() || (!swapped && format != kXrgb8888 && format != kArgb8888) ||
        stride < size.width() * 4)
        return QImage();
    QImage picture(size, QImage::Format_RGB32);
    if (picture.isNull())
        return picture;
    for (int y = 0; y < size.height(); ++y) {
        const auto* from = reinterpret_cast<const std::uint32_t*>(
            pixels + std::ptrdiff_t(yInverted ? size.height() - 1 - y : y) * stride);
        auto* to = reinterpret_cast<QRgb*>(picture.scanLine(y));
        if (swapped) {
            for (int x = 0; x < size.width(); ++x) {
                const std::uint32_t p = from[x];
                to[x] = 0xFF000000 | ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF);
            }
        } else {
            for (int x = 0; x < size.width(); ++x)
                to[x] = 0xFF000000 | from[x];
        }
    }
    return picture;
}

qreal OutputScale(QSize devicePixels, QSize logicalSize, qreal qtRatio) {
    if (devicePixels.isEmpty() || logicalSize.isEmpty())
        return 0;
    const auto [wLo, wHi] = ScaleRange(devicePixels.width(), logicalSize.width());
    const auto [hLo, hHi] = ScaleRange(devicePixels.height(), logicalSize.height());
    const qreal lo = std::max(wLo, hLo);
    const qreal hi = std::min(wHi, hHi);
    if (lo > hi)
        return 0;
    if (qtRatio >= lo && qtRatio <= hi)
        return qtRatio;
    for (int q = 1; q <= kMaxScaleDenominator; ++q) {
        const qreal p = std::ceil(lo * q);
        if (p / q <= hi)
            return p / q;
    }
    return (lo + hi) / 2;
}

bool PortalForcedForTesting() {
    const QByteArray value = qgetenv("KROMLO_FORCE_PORTAL");
    return !value.isEmpty() && value != "0";
}

std::vector<QImage> FreezeWaylandDesktop(const QList<QScreen*>& screens, GrabFailure& failure,
                                         const ScreenCopier& copy, const PortalFreezer& portal) {
    failure = GrabFailure::Refused;
    if (!PortalForcedForTesting()) {
        const QDeadlineTimer deadline(kStillShowsMs);
        ScreenCopy shot = copy(screens);
        while (!shot.pictures.empty() && !deadline.hasExpired() &&
               PicturesShowHiddenWindows(screens, shot.pictures)) {
            QCoreApplication::processEvents();
            shot = copy(screens);
        }
        if (!shot.pictures.empty())
            return std::move(shot.pictures);
        if (shot.offered)
            WarnOnce(shot.failure);
    }
    return portal(screens, failure);
}

bool PicturesShowHiddenWindows(const QList<QScreen*>& screens,
                               const std::vector<QImage>& pictures) {
    // A Wayland client does not learn where its windows stood, so each
    // picture at the window's scale is searched for the window's look.
    for (const HiddenWindowTrace& trace : HiddenWindowTraces()) {
        for (std::size_t i = 0; i < pictures.size() && i < std::size_t(screens.size()); ++i) {
            const QImage& picture = pictures[i];
            if (std::abs(picture.devicePixelRatio() - trace.look.devicePixelRatio()) <= 0.01 &&
                PictureShowsLook(picture, trace.look))
                return true;
        }
    }
    return false;
}
