// The screen pick's speed and memory on a real X display (run it on Xvfb at
// the screen size of interest; bench_capture.sh does 1920x1080 and
// 3840x2160):
//
//   BM_PressToPicture      from the "&Screencolor" press to the frozen screen
//                          on the screen: the main window gone, the screen
//                          grabbed, the capture window mapped (the X server
//                          shows the frozen screen as its background from
//                          then on; confirmed by a round trip); then to the
//                          prompt's first paint reaching the server. Ended
//                          with Esc, untimed. Each figure stands beside its
//                          reference measured in the same run, as a ratio:
//                          the picture beside one bare GetImage of the root
//                          window (the floor: the X server's pixels reach
//                          the program once), the prompt's first paint after
//                          the picture beside one frame at 60 Hz (16.7 ms).
//                          24 rounds, each a bare GetImage then a capture, so
//                          a busy machine slows both alike; each figure is
//                          the mean of its fastest quarter.
//   BM_CaptureMemory       resident memory idle, while a capture window holds
//                          its picture, after the first capture and over the
//                          next 100, in MiB and in screen images (width x
//                          height x 4 bytes). Anonymous memory (the picture)
//                          and shared memory (the window's MIT-SHM drawing
//                          surface) are reported apart. glibc keeps up to one
//                          freed image in its heap for the next capture once
//                          its adaptive mmap threshold has risen; with
//                          GLIBC_TUNABLES=glibc.malloc.mmap_threshold=1048576
//                          that goes too.
//
// The benchmark's own time column is the picture's fastest-quarter mean.

#include "BenchSupport.h"
#include "forms/CaptureFormUnit.h"
#include "forms/ColorFormUnit.h"
#include "platform/ErrorBox.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#if defined(KROMLO_HAVE_XCB)
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#endif

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

std::unique_ptr<TColorForm> form;

TColorForm* Form() {
    if (!form) {
        form = std::make_unique<TColorForm>();
        form->show();
        form->activateWindow();
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 500)
            QCoreApplication::processEvents();
    }
    return form.get();
}

// Whether the window is on the screen, as the X server sees it now; the
// answer also means the server has handled every earlier request.
bool Mapped(QWidget* window) {
#if defined(KROMLO_HAVE_XCB)
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
        xcb_connection_t* c = x11->connection();
        xcb_get_window_attributes_reply_t* reply = xcb_get_window_attributes_reply(
            c, xcb_get_window_attributes(c, xcb_window_t(window->winId())), nullptr);
        const bool mapped = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(reply);
        return mapped;
    }
#endif
    return window->isVisible();
}

// Counts the paints of the capture window's picture.
class PaintWatch : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->objectName() == QLatin1String("Image"))
            ++paints;
        return false;
    }
};

struct CaptureTimes {
    double picture = 0; // seconds from the press to the frozen screen shown
    double prompt = 0;  // seconds from the press to the first paint on the screen
};

// Runs one capture: `whileShown` gets the capture window once it is fully
// drawn, and the capture then ends with Esc.
CaptureTimes OneCapture(const std::function<void(TCaptureForm*)>& whileShown = {}) {
    TColorForm* mainWindow = Form();
    PaintWatch watch;
    qApp->installEventFilter(&watch);
    QElapsedTimer clock;
    CaptureTimes times;
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* capture = qobject_cast<TCaptureForm*>(QApplication::activeModalWidget());
        if (!capture || !capture->isVisible())
            return;
        // The window shows its frozen screen from the moment it is mapped.
        if (times.picture == 0 && Mapped(capture))
            times.picture = clock.nsecsElapsed() / 1e9;
        if (times.picture == 0 || watch.paints == 0)
            return;
        // The paint has been sent by now; the round trip makes sure the
        // server has put it on the screen.
        Mapped(capture);
        times.prompt = clock.nsecsElapsed() / 1e9;
        poll.stop();
        if (whileShown)
            whileShown(capture);
        capture->FormKeyDown(capture, Qt::Key_Escape, Qt::NoModifier);
    });
    poll.start();
    clock.start();
    mainWindow->ScreenCaptureButton->click();
    qApp->removeEventFilter(&watch);
    return times;
}

double ScreenImageBytes() {
    const QRect g = QGuiApplication::primaryScreen()->geometry();
    const qreal r = QGuiApplication::primaryScreen()->devicePixelRatio();
    return g.width() * r * g.height() * r * 4.0;
}

// Resident anonymous and shared memory of this process, in bytes, after the
// allocator has handed back what is free: the memory in use.
struct Resident {
    double anon = 0;
    double shmem = 0;
};

Resident ResidentNow() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
    Resident r;
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return r;
    for (const QByteArray& line : status.readAll().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() < 2)
            continue;
        if (parts[0] == "RssAnon:")
            r.anon = parts[1].toDouble() * 1024;
        else if (parts[0] == "RssShmem:")
            r.shmem = parts[1].toDouble() * 1024;
    }
    return r;
}

void Settle() {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 200)
        QCoreApplication::processEvents();
}

// One GetImage of the whole root window, its pixels copied once into an
// image, in seconds: the least any capture can take to have the screen's
// pixels in the program. Zero where the program does not run on X11.
double BareGetImage() {
#if defined(KROMLO_HAVE_XCB)
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
        xcb_connection_t* c = x11->connection();
        const xcb_screen_t* root = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        QElapsedTimer clock;
        clock.start();
        xcb_get_image_reply_t* reply = xcb_get_image_reply(
            c,
            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root->root, 0, 0, root->width_in_pixels,
                          root->height_in_pixels, ~std::uint32_t(0)),
            nullptr);
        QImage picture;
        if (reply)
            picture = QImage(xcb_get_image_data(reply), root->width_in_pixels,
                             root->height_in_pixels, QImage::Format_RGB32)
                          .copy();
        std::free(reply);
        benchmark::DoNotOptimize(picture.constBits());
        return clock.nsecsElapsed() / 1e9;
    }
#endif
    return 0;
}

constexpr int kRounds = 24;
constexpr double kFrameMs = 1000.0 / 60;

void BM_PressToPicture(benchmark::State& state) {
    Form();
    OneCapture(); // the first capture loads fonts and the cursor
    std::vector<double> floors;
    std::vector<double> pictures;
    std::vector<double> prompts;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            floors.push_back(BareGetImage());
            const CaptureTimes times = OneCapture();
            pictures.push_back(times.picture);
            prompts.push_back(times.prompt - times.picture);
        }
        state.SetIterationTime(FastestQuarterMs(pictures) / 1000);
    }
    const double floorMs = FastestQuarterMs(floors);
    const double pictureMs = FastestQuarterMs(pictures);
    const double promptMs = FastestQuarterMs(prompts);
    state.counters["getimage_ms"] = floorMs;
    state.counters["picture_ms"] = pictureMs;
    state.counters["picture_x_getimage"] = floorMs > 0 ? pictureMs / floorMs : 0;
    state.counters["prompt_after_ms"] = promptMs;
    state.counters["prompt_x_frame"] = promptMs / kFrameMs;
    const QSize size = QGuiApplication::primaryScreen()->size();
    std::printf("%dx%d: press to picture %.1f ms = %.2fx one bare GetImage (%.1f ms); "
                "prompt's first paint %.1f ms after the picture = %.2f frames (16.7 ms)\n",
                size.width(), size.height(), pictureMs, floorMs > 0 ? pictureMs / floorMs : 0,
                floorMs, promptMs, promptMs / kFrameMs);
}

void BM_CaptureMemory(benchmark::State& state) {
    Form();
    Settle();
    const double image = ScreenImageBytes();
    for (auto _ : state) {
        const Resident idle = ResidentNow();
        Resident held;
        OneCapture([&](TCaptureForm*) { held = ResidentNow(); });
        Settle();
        const Resident afterOne = ResidentNow();
        constexpr int kCaptures = 100;
        for (int i = 0; i < kCaptures; ++i)
            OneCapture();
        Settle();
        const Resident after = ResidentNow();
        state.counters["idle_MiB"] = (idle.anon + idle.shmem) / (1 << 20);
        // What a capture window holds: its picture (anonymous memory) and the
        // window's own drawing surface (shared with the X server).
        state.counters["held_anon_images"] = (held.anon - idle.anon) / image;
        state.counters["held_shmem_images"] = (held.shmem - idle.shmem) / image;
        // Left after the first capture (caches of Qt and the allocator), and
        // the growth over the next 100 captures.
        state.counters["kept_after_first_MiB"] =
            (afterOne.anon + afterOne.shmem - idle.anon - idle.shmem) / (1 << 20);
        state.counters["growth_over_100_MiB"] =
            (after.anon + after.shmem - afterOne.anon - afterOne.shmem) / (1 << 20);
    }
}

// Memory first, while the process has never held a picture.
BENCHMARK(BM_CaptureMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PressToPicture)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    // Qt takes no benchmark options and the benchmark library none of Qt's.
    int qtArgc = 1;
    TApplication app(qtArgc, argv);
    QApplication::setApplicationName(QStringLiteral("Kromlo"));
    // Only a real display shows what a capture costs.
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("xcb") && platform != QLatin1String("windows")) {
        std::fprintf(stderr, "bench_capture needs an X display (run it on Xvfb) or Windows\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    form.reset();
    return 0;
}
