// The screen pick's speed in a Wayland session, where the picture comes from
// the compositor's copy of its outputs (wlroots) or from the desktop portal
// (run it in the headless session of tools/lib/wayland.sh, as
// bench_capture_wayland.sh does, beside bench_capture on X11):
//
//   BM_ScreenCopy         the compositor's copy of every output, each at its
//                         own device resolution, into shared memory.
//   BM_PortalScreenshot   one request to the portal until its picture is read
//                         and its file removed: the portal hands the request
//                         to its backend, which has the compositor's screen
//                         written to a PNG file; the program then reads it.
//   BM_PressToPicture     from the "&Screencolor" press to the frozen picture
//                         on every screen: the main window hidden, the
//                         pictures taken, and every capture window's first
//                         drawing handed to the compositor (a Wayland window
//                         shows nothing before it has drawn). Ended with Esc,
//                         untimed. /copy takes the compositor's copy, /portal
//                         the portal's picture (the test aid
//                         KROMLO_FORCE_PORTAL), the reference.
//
//   BM_PressBesidePortal  the two in turns, 24 rounds: the press to the
//                         picture beside the bare portal round trip measured
//                         in the same run, the fastest quarter of each, as a
//                         ratio.
//
// Times are means (the benchmark's own column) and medians (median_ms), to
// the millisecond; the ratios of the medians, the copy's to the portal's,
// follow the table.

#include "BenchSupport.h"
#include "forms/CaptureFormUnit.h"
#include "forms/ColorFormUnit.h"
#include "platform/ErrorBox.h"
#include "screen/PortalScreenshot.h"
#include "screen/ScreenCopy.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

std::unique_ptr<TColorForm> form;

// Each benchmark's median, in milliseconds, for the ratios.
std::map<std::string, double> medians;

TColorForm* Form() {
    if (!form) {
        form = std::make_unique<TColorForm>();
        ColorForm = form.get();
        form->show();
        form->activateWindow();
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 500)
            QCoreApplication::processEvents();
    }
    return form.get();
}

// Which capture pictures have been drawn: each window's image, once.
class PaintWatch : public QObject {
public:
    QSet<QObject*> painted;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->objectName() == QLatin1String("Image"))
            painted.insert(watched);
        return false;
    }
};

// Seconds from the press to every screen's picture drawn; the capture then
// ends with Esc.
double OneCapture() {
    TColorForm* mainWindow = Form();
    PaintWatch watch;
    qApp->installEventFilter(&watch);
    const int screens = int(QGuiApplication::screens().size());
    QElapsedTimer clock;
    double seconds = 0;
    // Every millisecond: a busy poll would take the processor from the
    // portal, which runs beside the program.
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* capture = qobject_cast<TCaptureForm*>(QApplication::activeModalWidget());
        if (!capture || !capture->isVisible())
            return;
        // Runs after the paint that completed the set has been handled; Qt
        // hands a window's drawing to the compositor at the end of its paint.
        if (watch.painted.size() < screens)
            return;
        seconds = clock.nsecsElapsed() / 1e9;
        poll.stop();
        capture->FormKeyDown(capture, Qt::Key_Escape, Qt::NoModifier);
    });
    poll.start();
    clock.start();
    mainWindow->ScreenCaptureButton->click();
    qApp->removeEventFilter(&watch);
    return seconds;
}

double MedianMs(std::vector<double> seconds) {
    if (seconds.empty())
        return 0;
    std::sort(seconds.begin(), seconds.end());
    return seconds[seconds.size() / 2] * 1000;
}

std::string ScreensLabel() {
    QString label;
    for (const QScreen* screen : QGuiApplication::screens())
        label += QStringLiteral("%1%2x%3@%4")
                     .arg(label.isEmpty() ? QString() : QStringLiteral(" "))
                     .arg(screen->geometry().width())
                     .arg(screen->geometry().height())
                     .arg(screen->devicePixelRatio());
    return label.toStdString();
}

// One bare request to the portal, its time in seconds added to `times`.
PortalScreenshot TimedPortalRequest(std::vector<double>& times) {
    QElapsedTimer clock;
    clock.start();
    PortalScreenshot shot = RequestPortalScreenshot(30000);
    times.push_back(clock.nsecsElapsed() / 1e9);
    return shot;
}

void BM_PortalScreenshot(benchmark::State& state) {
    std::vector<double> times;
    for (auto _ : state) {
        const PortalScreenshot shot = TimedPortalRequest(times);
        state.SetIterationTime(times.back());
        if (shot.outcome != PortalOutcome::Picture) {
            state.SkipWithError("the portal gave no picture");
            return;
        }
        state.SetLabel(QStringLiteral("%1x%2 picture")
                           .arg(shot.picture.width())
                           .arg(shot.picture.height())
                           .toStdString());
    }
    state.counters["median_ms"] = medians["portal"] = MedianMs(times);
}

void BM_ScreenCopy(benchmark::State& state) {
    std::vector<double> times;
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const ScreenCopy copy = CopyScreensFromCompositor(screens, 2000);
        times.push_back(clock.nsecsElapsed() / 1e9);
        state.SetIterationTime(times.back());
        if (copy.pictures.empty()) {
            static std::string why;
            why = copy.offered ? copy.failure.toStdString() : "the compositor offers no copy";
            state.SkipWithError(why.c_str());
            return;
        }
    }
    state.counters["median_ms"] = medians["copy"] = MedianMs(times);
    state.SetLabel(ScreensLabel());
}

void BM_PressToPicture(benchmark::State& state) {
    const bool portal = state.range(0) != 0;
    if (portal)
        qputenv("KROMLO_FORCE_PORTAL", "1");
    else
        qunsetenv("KROMLO_FORCE_PORTAL");
    Form();
    OneCapture(); // the first capture loads fonts and the cursor
    std::vector<double> times;
    for (auto _ : state) {
        const double seconds = OneCapture();
        if (seconds == 0) {
            state.SkipWithError("no capture showed");
            return;
        }
        times.push_back(seconds);
        state.SetIterationTime(seconds);
    }
    qunsetenv("KROMLO_FORCE_PORTAL");
    state.counters["median_ms"] = medians[portal ? "press portal" : "press copy"] = MedianMs(times);
    state.SetLabel(ScreensLabel());
}

// The two in turns: each round a bare portal request, then a capture. The
// fastest quarter of each, the capture beside the portal's own round trip.
void BM_PressBesidePortal(benchmark::State& state) {
    Form();
    OneCapture();
    std::vector<double> portal;
    std::vector<double> press;
    for (auto _ : state) {
        const PortalScreenshot shot = TimedPortalRequest(portal);
        const double seconds = OneCapture();
        if (shot.outcome != PortalOutcome::Picture || seconds == 0) {
            state.SkipWithError("the portal gave no picture or no capture showed");
            return;
        }
        press.push_back(seconds);
        state.SetIterationTime(seconds);
    }
    const double portalMs = FastestQuarterMs(portal);
    const double pressMs = FastestQuarterMs(press);
    state.counters["portal_ms"] = portalMs;
    state.counters["press_x_portal"] = pressMs / portalMs;
    std::printf("%s: press to picture %.0f ms = %.2fx one bare portal round trip (%.0f ms)\n",
                ScreensLabel().c_str(), pressMs, pressMs / portalMs, portalMs);
}

BENCHMARK(BM_ScreenCopy)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(BM_PortalScreenshot)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(BM_PressToPicture)
    ->ArgName("portal")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20);
BENCHMARK(BM_PressBesidePortal)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(24);

// The copy's median over the portal's, where both ran.
void PrintRatio(const char* what, const std::string& copy, const std::string& portal) {
    if (medians.count(copy) && medians.count(portal) && medians[portal] > 0)
        std::printf("%s: the compositor's copy %.1f ms, the portal %.1f ms: %.3f of the "
                    "portal's time\n",
                    what, medians[copy], medians[portal], medians[copy] / medians[portal]);
}

} // namespace

int main(int argc, char** argv) {
    // Qt takes no benchmark options and the benchmark library none of Qt's.
    int qtArgc = 1;
    TApplication app(qtArgc, argv);
    QApplication::setApplicationName(QStringLiteral("Kromlo"));
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        std::fprintf(stderr, "bench_capture_wayland needs a Wayland session with the desktop "
                             "portal (bench_capture_wayland.sh makes one)\n");
        return 1;
    }
    // A capture that fails (another test's portal request may take the
    // portal's file from under it) ends its benchmark with the message
    // rather than waiting on a modal box that nobody closes.
    SetErrorBoxHook([](const QString&, const QString& text) {
        std::fprintf(stderr, "the capture failed: %s\n", qUtf8Printable(text));
    });
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintRatio("the pictures alone", "copy", "portal");
    PrintRatio("press to picture", "press copy", "press portal");
    form.reset();
    return 0;
}
