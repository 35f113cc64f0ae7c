// The capture's magnifier: what a pointer move costs with it, beside the
// same move with it hidden, in one run, on every screen of the desktop. By
// default the desktop is three offscreen screens: 1920x1080, 3840x2160, and
// 3840x2160 device pixels at scale 2; with QT_QPA_PLATFORM=xcb, the X
// display's screens (`QT_QPA_PLATFORM=xcb bench/bench_capture.sh
// <build>/bench/bench_magnifier` runs it on Xvfb at both sizes).
//
//   BM_PointerMove/<screen>   each round: 16 moves with the magnifier shown,
//                             Z, 16 moves with it hidden, Z. A move is the
//                             event, the magnifier's new place and contents,
//                             and the repaint that follows, through to the
//                             window's flush. Counters: milliseconds per move
//                             shown and hidden, the difference and the ratio,
//                             the device pixels painted per move shown (the
//                             place left and the place taken), and the
//                             screen's device pixels for scale.
//
// The time column is the move with the magnifier shown.

#include "BenchSupport.h"
#include "forms/CaptureFormUnit.h"
#include "screen/FrozenScreens.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScreen>
#include <QWindow>

#include <memory>

namespace {

QRgb PatternPixel(int x, int y) {
    return qRgb(x & 0xFF, y & 0xFF, (x >> 8) | ((y >> 8) << 4));
}

std::vector<QImage> PatternDesktop(const QList<QScreen*>& screens, GrabFailure&) {
    std::vector<QImage> pictures;
    for (QScreen* screen : screens) {
        const qreal ratio = screen->devicePixelRatio();
        QImage picture((QSizeF(screen->geometry().size()) * ratio).toSize(), QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < picture.width(); ++x)
                line[x] = PatternPixel(x, y);
        }
        picture.setDevicePixelRatio(ratio);
        pictures.push_back(std::move(picture));
    }
    return pictures;
}

// Device pixels painted in the capture's windows.
class PaintCount : public QObject {
public:
    double devicePixels = 0;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || !qobject_cast<TCaptureForm*>(widget->window()))
            return false;
        const qreal ratio = widget->devicePixelRatioF();
        for (const QRect& r : static_cast<QPaintEvent*>(event)->region())
            devicePixels += double(r.width()) * r.height() * ratio * ratio;
        return false;
    }
};

// One capture, open for the whole run, keyboard picking on so that Z hides
// and shows the magnifier.
struct OpenCapture {
    std::unique_ptr<TCaptureForm> lead;
    std::vector<TCaptureForm*> windows;

    OpenCapture() {
        SetDesktopFreezeHookForTesting(PatternDesktop);
        lead = std::make_unique<TCaptureForm>();
        lead->setKeyboardPicking(true);
        lead->FormShow(lead.get());
        lead->show();
        windows.push_back(lead.get());
        for (TCaptureForm* other : lead->findChildren<TCaptureForm*>(Qt::FindDirectChildrenOnly))
            windows.push_back(other);
        Settle(500);
    }
    ~OpenCapture() {
        lead->FormClose(lead.get());
        SetDesktopFreezeHookForTesting({});
    }

    static void Settle(int ms) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms)
            QCoreApplication::processEvents();
    }

    TCaptureForm* On(QScreen* screen) const {
        for (TCaptureForm* w : windows)
            if (w->screen() == screen)
                return w;
        return nullptr;
    }
};

// Made on first use, ended before the application object goes.
std::unique_ptr<OpenCapture> capture;

OpenCapture& Capture() {
    if (!capture)
        capture = std::make_unique<OpenCapture>();
    return *capture;
}

// Handles everything the move set going: the window's repaint and flush.
void Drain() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

void MoveTo(TCaptureForm* w, QPointF at) {
    QMouseEvent move(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(w->windowHandle(), &move);
    Drain();
}

void PressZ(TCaptureForm* w) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, QStringLiteral("z"));
    QCoreApplication::sendEvent(w->windowHandle(), &press);
    Drain();
}

void BM_PointerMove(benchmark::State& state) {
    QScreen* screen = QGuiApplication::screens().value(int(state.range(0)));
    TCaptureForm* w = screen ? Capture().On(screen) : nullptr;
    if (!w) {
        state.SkipWithError("no such screen");
        return;
    }
    state.SetLabel(QStringLiteral("%1x%2 at scale %3")
                       .arg(w->width() * screen->devicePixelRatio())
                       .arg(w->height() * screen->devicePixelRatio())
                       .arg(screen->devicePixelRatio())
                       .toStdString());
    constexpr int kMoves = 16;
    PaintCount paints;
    qApp->installEventFilter(&paints);
    qint64 shownNs = 0;
    qint64 hiddenNs = 0;
    double paintedShown = 0;
    long moves = 0;
    int step = 0;
    // A walk over the middle of the screen that flips the magnifier now and
    // then.
    const auto next = [&] {
        ++step;
        return QPointF(40 + (step * 37) % (w->width() - 80), 40 + (step * 53) % (w->height() - 80));
    };
    QElapsedTimer clock;
    for (auto _ : state) {
        const double before = paints.devicePixels;
        clock.start();
        for (int i = 0; i < kMoves; ++i)
            MoveTo(w, next());
        const qint64 shown = clock.nsecsElapsed();
        paintedShown += paints.devicePixels - before;
        PressZ(w);
        clock.start();
        for (int i = 0; i < kMoves; ++i)
            MoveTo(w, next());
        const qint64 hidden = clock.nsecsElapsed();
        PressZ(w);
        shownNs += shown;
        hiddenNs += hidden;
        moves += kMoves;
        state.SetIterationTime(double(shown) / 1e9 / kMoves);
    }
    qApp->removeEventFilter(&paints);
    const double shownMs = double(shownNs) / 1e6 / double(moves);
    const double hiddenMs = double(hiddenNs) / 1e6 / double(moves);
    state.counters["shown_ms"] = shownMs;
    state.counters["hidden_ms"] = hiddenMs;
    state.counters["extra_ms"] = shownMs - hiddenMs;
    state.counters["ratio"] = hiddenMs > 0 ? shownMs / hiddenMs : 0;
    state.counters["painted_px"] = paintedShown / double(moves);
    state.counters["screen_px"] =
        double(w->width() * w->height()) * screen->devicePixelRatio() * screen->devicePixelRatio();
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir dir;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !UseOffscreenScreens(dir, R"({"screens": [
            {"name": "FHD", "x": 0, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96,
             "logicalBaseDpi": 96, "dpr": 1},
            {"name": "4K", "x": 1920, "y": 0, "width": 3840, "height": 2160, "logicalDpi": 96,
             "logicalBaseDpi": 96, "dpr": 1},
            {"name": "4K2", "x": 5760, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96,
             "logicalBaseDpi": 96, "dpr": 2}]})"))
        return 1;
    const auto onePerScreen = [] {
        for (int i = 0; i < QGuiApplication::screens().size(); ++i)
            benchmark::RegisterBenchmark("BM_PointerMove", BM_PointerMove)
                ->Arg(i)
                ->ArgName("screen")
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
    };
    return RunWidgetBenchmarks(argc, argv, onePerScreen, [] { capture.reset(); });
}
