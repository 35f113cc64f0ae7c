// One paint of the capture window's prompt: the shadowed label "Pick a color
// on the screen with the cursor", 35 pixels bold, lime, with a real shadow 3
// pixels off, transparent over a picture, at device pixel ratios 1 and 2
// (two offscreen screens, one of each ratio).

#include "BenchSupport.h"
#include "controls/TExtLbl.h"

#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>

namespace {

// A busy picture behind the label, as a frozen screen is.
class Picture : public QWidget {
public:
    Picture() {
        image_ = QImage(800, 120, QImage::Format_RGB32);
        for (int y = 0; y < image_.height(); ++y)
            for (int x = 0; x < image_.width(); ++x)
                image_.setPixel(x, y, qRgb((x * 7) & 0xFF, (y * 13) & 0xFF, ((x ^ y) * 3) & 0xFF));
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, image_); }

private:
    QImage image_;
};

struct Prompt {
    Picture* picture = new Picture;
    TGraphicLabel* label = new TGraphicLabel(picture);
};

// Never freed: widgets must not outlive the application object at exit.
Prompt& PromptOnScreen(int screenIndex) {
    static Prompt* prompts[2] = {nullptr, nullptr};
    Prompt*& p = prompts[screenIndex];
    if (!p) {
        p = new Prompt;
        const QList<QScreen*> screens = QGuiApplication::screens();
        QScreen* screen = screens.value(screenIndex, screens.first());
        p->picture->setGeometry(
            QRect(screen->geometry().topLeft() + QPoint(10, 10), QSize(800, 120)));
        p->picture->setScreen(screen);
        TGraphicLabel* l = p->label;
        l->move(8, 16);
        l->setTransparent(true);
        l->setColor(clWindowText);
        QFont font = l->font();
        font.setPixelSize(35);
        font.setBold(true);
        l->setFont(font);
        l->setFontColor(clLime);
        l->setShadow(true);
        l->setShadowDistance(3);
        l->setShadowColor(clBlack);
        l->setRealShadow(true);
        l->setGradation(false);
        l->setAutoSize(true);
        l->setCaption(QStringLiteral("Pick a color on the screen with the cursor"));
        p->picture->show();
        QCoreApplication::processEvents();
    }
    return *p;
}

void BM_PromptPaint(benchmark::State& state) {
    Prompt& p = PromptOnScreen(int(state.range(0)) - 1);
    const qreal ratio = p.label->devicePixelRatio();
    if (ratio != qreal(state.range(0))) {
        state.SkipWithError("no screen with that device pixel ratio");
        return;
    }
    for (auto _ : state)
        p.label->repaint();
    state.counters["device_pixels"] = double(p.label->width() * p.label->height()) * ratio * ratio;
}
BENCHMARK(BM_PromptPaint)->Arg(1)->Arg(2)->ArgName("ratio")->Unit(benchmark::kMicrosecond);

} // namespace

// Two offscreen screens side by side, of device pixel ratio 1 and 2.
int main(int argc, char** argv) {
    QTemporaryDir dir;
    if (!UseOffscreenScreens(dir, R"({"screens": [
        {"name": "ratio1", "x": 0, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96,
         "logicalBaseDpi": 96, "dpr": 1},
        {"name": "ratio2", "x": 1920, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96,
         "logicalBaseDpi": 96, "dpr": 2}]})"))
        return 1;
    return RunWidgetBenchmarks(argc, argv);
}
