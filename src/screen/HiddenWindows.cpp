#include "screen/HiddenWindows.h"

#include "screen/HiddenWindows_p.h"
#include "screen/ScreenGrab.h"

#include <QApplication>
#include <QBackingStore>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

// How long a compositor takes at most to show one new frame (60 Hz).
constexpr int kFrameMs = 17;
// How often the place of a hidden window is looked at while it still shows
// the window, in milliseconds: a look at a window-sized area costs well
// under a millisecond.
constexpr int kLookMs = 3;
// The side of a tile that AreaStillShows compares, in device pixels: small
// enough that a window's text and edges spread over most of its tiles.
constexpr int kTraceTile = 16;

// The tile's pixels of `image` as 0x00RRGGBB, row by row, through `visit`;
// stops when `visit` returns false.
template <typename Visit> bool EveryTilePixel(const QImage& image, const QRect& tile, Visit visit) {
    for (int y = tile.top(); y <= tile.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = tile.left(); x <= tile.right(); ++x)
            if (!visit(x, y, line[x] & 0xFFFFFF))
                return false;
    }
    return true;
}

bool OneColor(const QImage& image, const QRect& tile) {
    const QRgb first =
        reinterpret_cast<const QRgb*>(image.constScanLine(tile.top()))[tile.left()] & 0xFFFFFF;
    return EveryTilePixel(image, tile, [first](int, int, QRgb p) { return p == first; });
}

// Whether `tile` of `a` shows unchanged in `b` at `offset` from its place
// in `a`; the moved tile must lie inside `b`.
bool SameTileAt(const QImage& a, const QImage& b, const QRect& tile, QPoint offset) {
    return EveryTilePixel(a, tile, [&b, offset](int x, int y, QRgb p) {
        return p ==
               (reinterpret_cast<const QRgb*>(b.constScanLine(y + offset.y()))[x + offset.x()] &
                0xFFFFFF);
    });
}

bool SameTile(const QImage& a, const QImage& b, const QRect& tile) {
    return SameTileAt(a, b, tile, QPoint(0, 0));
}

// The tiles of `image` (as AreaStillShows cuts them) with more than one color.
std::vector<QRect> BusyTiles(const QImage& image) {
    std::vector<QRect> tiles;
    for (int y = 0; y < image.height(); y += kTraceTile)
        for (int x = 0; x < image.width(); x += kTraceTile) {
            const QRect tile = QRect(x, y, kTraceTile, kTraceTile) & image.rect();
            if (!OneColor(image, tile))
                tiles.push_back(tile);
        }
    return tiles;
}

// How many busy tiles the search looks for across the whole picture: the
// first, the middle and the last, so a window partly off the picture is
// found by a part on it.
constexpr std::size_t kSearchTiles = 3;

// A busy tile to look for, by a pixel of it that differs from its first
// one: the window's face color fills much of a desktop's pictures too, its
// text and edges less so.
struct SearchTile {
    QRect tile;
    QPoint key;
    QRgb color = 0;
};

SearchTile SearchTileOf(const QImage& image, const QRect& tile) {
    SearchTile s{tile, tile.topLeft(), 0};
    const QRgb first =
        reinterpret_cast<const QRgb*>(image.constScanLine(tile.top()))[tile.left()] & 0xFFFFFF;
    EveryTilePixel(image, tile, [&](int x, int y, QRgb p) {
        if (p == first)
            return true;
        s.key = QPoint(x, y);
        return false;
    });
    s.color = reinterpret_cast<const QRgb*>(image.constScanLine(s.key.y()))[s.key.x()] & 0xFFFFFF;
    return s;
}

// Whether `look` placed with its top-left corner at `origin` of `picture`
// shows there: at least half of its busy tiles that lie wholly on the
// picture are unchanged.
bool ShowsAt(const QImage& look, const QImage& picture, const std::vector<QRect>& busy,
             QPoint origin) {
    int on = 0;
    int same = 0;
    for (const QRect& tile : busy) {
        if (!picture.rect().contains(tile.translated(origin)))
            continue;
        ++on;
        if (SameTileAt(look, picture, tile, origin))
            ++same;
    }
    return on > 0 && 2 * same >= on;
}

QImage AsRgb32(const QImage& image) {
    if (image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32 ||
        image.format() == QImage::Format_ARGB32_Premultiplied)
        return image;
    return image.convertToFormat(QImage::Format_RGB32);
}

// What the window last put on the screen, one pixel per device pixel. A
// raster window keeps that in its backing store, an image in memory; where
// the store is something else the window is drawn again, which costs a
// paint of every control.
QImage LastDrawnLook(QWidget* window) {
    if (QBackingStore* store = window->backingStore()) {
        const QPaintDevice* device = store->paintDevice();
        if (device && device->devType() == QInternal::Image) {
            // A deep copy: sharing the store's image would make its next
            // paint detach from the memory that the desktop shows.
            const auto* image = static_cast<const QImage*>(device);
            if (!image->isNull())
                return image->copy();
        }
    }
    return window->grab().toImage();
}

void Pause(int ms, const QDeadlineTimer& deadline) {
    const qint64 left = deadline.remainingTime(); // -1: no deadline
    std::this_thread::sleep_for(
        std::chrono::milliseconds(left < 0 ? ms : std::min<qint64>(ms, left)));
    QCoreApplication::processEvents();
}

} // namespace

bool AreaStillShows(const QImage& look, const QImage& now) {
    const QImage a = AsRgb32(look);
    const QImage b = AsRgb32(now);
    const QRect overlap = a.rect() & b.rect();
    for (int y = overlap.top(); y <= overlap.bottom(); y += kTraceTile) {
        for (int x = overlap.left(); x <= overlap.right(); x += kTraceTile) {
            const QRect tile = QRect(x, y, kTraceTile, kTraceTile) & overlap;
            if (!OneColor(a, tile) && SameTile(a, b, tile))
                return true;
        }
    }
    return false;
}

bool PictureShowsLook(const QImage& picture, const QImage& look) {
    const QImage a = AsRgb32(look);
    const QImage b = AsRgb32(picture);
    const std::vector<QRect> busy = BusyTiles(a);
    if (busy.empty() || b.isNull())
        return false;
    // Spread over the window: its first, middle and last busy tiles.
    const std::size_t count = std::min(kSearchTiles, busy.size());
    std::vector<SearchTile> searched;
    for (std::size_t i = 0; i < count; ++i)
        searched.push_back(
            SearchTileOf(a, busy[count == 1 ? 0 : i * (busy.size() - 1) / (count - 1)]));
    for (int y = 0; y < b.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < b.width(); ++x) {
            const QRgb p = line[x] & 0xFFFFFF;
            for (const SearchTile& s : searched) {
                if (p != s.color)
                    continue;
                const QPoint offset = QPoint(x, y) - s.key;
                if (b.rect().contains(s.tile.translated(offset)) &&
                    SameTileAt(a, b, s.tile, offset) && ShowsAt(a, b, busy, offset))
                    return true;
            }
        }
    }
    return false;
}

std::vector<HiddenWindowTrace> HiddenWindowTraces() {
    std::vector<HiddenWindowTrace> traces;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* widget : windows) {
        QWindow* window = widget->windowHandle();
        // A window that was never on the screen has no handle yet.
        if (widget->isVisible() || !window || !window->handle())
            continue;
        const Qt::WindowType type = window->type();
        if ((type != Qt::Window && type != Qt::Dialog) || !window->screen())
            continue;
        HiddenWindowTrace trace;
        trace.window = window;
        trace.screen = window->screen();
        trace.area = widget->geometry();
        trace.look = LastDrawnLook(widget);
        traces.push_back(std::move(trace));
    }
    return traces;
}

void WaitUntilTracesGone(const std::vector<HiddenWindowTrace>& traces, bool untilStill,
                         const QDeadlineTimer& deadline) {
    std::vector<QImage> before(traces.size());
    std::vector<bool> gone(traces.size(), false);
    for (;;) {
        bool allGone = true;
        for (std::size_t i = 0; i < traces.size(); ++i) {
            if (gone[i])
                continue;
            const HiddenWindowTrace& trace = traces[i];
            const QRect inside = trace.area & trace.screen->geometry();
            QImage now = inside.isEmpty() ? QImage() : GrabScreenArea(trace.screen, inside);
            if (now.isNull()) {
                gone[i] = true; // nothing on this screen can be looked at
                continue;
            }
            const QImage look =
                inside == trace.area
                    ? trace.look
                    : trace.look.copy(QRect((inside.topLeft() - trace.area.topLeft()) *
                                                trace.look.devicePixelRatio(),
                                            now.size()));
            gone[i] = !AreaStillShows(look, now) && (!untilStill || now == before[i]);
            before[i] = std::move(now);
            allGone = allGone && gone[i];
        }
        if (allGone || deadline.hasExpired())
            return;
        Pause(untilStill ? kFrameMs : kLookMs, deadline);
    }
}
