// The screen pick on a desktop of two screens, side by side, at scales 1 and
// 2: one capture window per screen, each showing its own screen's picture at
// device resolution with the prompt at its top-left corner; a press on either
// picks that screen's device pixel under the hot spot, Esc in either cancels.
// The screens are the offscreen platform's, set up by this program's own
// configuration before the application starts.

#include "FormDriver.h"
#include "TestSupport.h"

#include "forms/CaptureFormUnit.h"
#include "screen/ScreenGrab.h"

#include <QCursor>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

// Left: logical and device 0,0 800x600. Right: logical 800,0 400x300, device
// 800x600 from 800,0.
constexpr char kScreens[] = R"({"screens": [
    {"name": "Left", "x": 0, "y": 0, "width": 800, "height": 600,
     "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
    {"name": "Right", "x": 800, "y": 0, "width": 400, "height": 300,
     "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 2}]})";

// Every device pixel of the desktop names its own place: red is x's low byte,
// green y's low byte, blue the high nibbles of x (low) and y (high).
QRgb PatternPixel(int x, int y) {
    return qRgb(x & 0xFF, y & 0xFF, (x >> 8) | ((y >> 8) << 4));
}

TColor PatternColor(QPoint device) {
    const QRgb p = PatternPixel(device.x(), device.y());
    return RgbColor(qRed(p), qGreen(p), qBlue(p));
}

QScreen* ScreenNamed(const QString& name) {
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->name() == name)
            return screen;
    qFatal("no screen %s", qPrintable(name));
}

// Hands the capture each screen's part of the pattern. The picture of the
// right screen may come at a scale of its own, as a desktop with a fractional
// scale gives it: `rightRatio` picture pixels per logical pixel; the pattern
// then counts the picture's pixels from the screen's corner.
class FakeScreens {
public:
    explicit FakeScreens(qreal rightRatio = 2)
        : hook_(SetScreenGrabHookForTesting, [this, rightRatio](QScreen* screen) {
              ++grabs;
              const bool right = screen->name() == QLatin1String("Right");
              const qreal ratio = right ? rightRatio : screen->devicePixelRatio();
              const QSize size = (QSizeF(screen->geometry().size()) * ratio).toSize();
              const QPoint origin = screen->geometry().topLeft();
              QImage picture(size, QImage::Format_RGB32);
              for (int y = 0; y < size.height(); ++y)
                  for (int x = 0; x < size.width(); ++x)
                      picture.setPixel(x, y, PatternPixel(origin.x() + x, origin.y() + y));
              picture.setDevicePixelRatio(ratio);
              return picture;
          }) {}
    int grabs = 0;

private:
    HookGuard hook_;
};

// The capture's windows while it shows.
struct Windows {
    TCaptureForm* lead = nullptr;
    QList<TCaptureForm*> all; // the lead's and the others'

    TCaptureForm* On(const QString& screen) const {
        for (TCaptureForm* w : all)
            if (w->screen()->name() == screen)
                return w;
        return nullptr;
    }
};

// Starts a capture with the "&Screencolor" accelerator and hands its windows
// to `act` once they show.
void Capture(FormDriver& d, const std::function<void(const Windows&)>& act) {
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* lead = qobject_cast<TCaptureForm*>(QApplication::activeModalWidget());
        if (!lead || !lead->isVisible())
            return;
        watch.stop();
        Windows windows;
        windows.lead = lead;
        windows.all << lead;
        for (TCaptureForm* other : lead->findChildren<TCaptureForm*>(Qt::FindDirectChildrenOnly))
            windows.all << other;
        act(windows);
        // A capture that the action failed to end fails the test rather
        // than hanging it.
        QTimer::singleShot(3000, lead, [lead] {
            if (lead->isVisible())
                lead->setModalResult(mrCancel);
        });
    });
    watch.start();
    d.key(Qt::Key_S, Qt::AltModifier);
}

// A press as the desktop reports it to the window, at a position in its
// logical pixels that may fall between them.
void Press(TCaptureForm* w, QPointF at, Qt::MouseButton button) {
    QTest::lastMouseTimestamp += QTest::mouseDoubleClickInterval + 1;
    qt_handleMouseEvent(w->windowHandle(), at, w->mapToGlobal(at), button, button,
                        QEvent::MouseButtonPress, Qt::NoModifier, QTest::lastMouseTimestamp);
}

} // namespace

class TestCaptureScreens : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void windowPerScreen_data();
    void windowPerScreen();
    void pick_data();
    void pick();
    void firstPressEnds();
    void escInEither_data();
    void escInEither();
};

void TestCaptureScreens::initTestCase() {
    QCOMPARE(QGuiApplication::screens().size(), 2);
    QCOMPARE(ScreenNamed(QStringLiteral("Right"))->devicePixelRatio(), 2.0);
}

void TestCaptureScreens::init() {
    QCursor::setPos(QPoint(100, 100)); // over the left screen
}

void TestCaptureScreens::windowPerScreen_data() {
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<QString>("leadScreen"); // where the window that runs the capture is
    QTest::newRow("pointer on the left screen") << QPoint(100, 100) << QStringLiteral("Left");
    QTest::newRow("pointer on the right screen") << QPoint(900, 100) << QStringLiteral("Right");
}

// One borderless window over each screen, its picture that screen's at
// device resolution, its prompt at the top-left corner; both pictures taken
// once, before either window shows.
void TestCaptureScreens::windowPerScreen() {
    QFETCH(QPoint, pointer);
    QFETCH(QString, leadScreen);
    FakeScreens screens;
    FormDriver d;
    QCursor::setPos(pointer);
    int windowCount = 0;
    QString lead;
    QMap<QString, QRect> geometry;
    QMap<QString, QPoint> prompt;
    QMap<QString, bool> visible;
    QMap<QString, bool> frameless;
    QMap<QString, QImage> shown; // one logical pixel as the window draws it
    Capture(d, [&](const Windows& w) {
        windowCount = int(w.all.size());
        lead = w.lead->screen()->name();
        for (TCaptureForm* c : w.all) {
            const QString name = c->screen()->name();
            geometry[name] = c->geometry();
            prompt[name] = c->GraphicLabel->geometry().topLeft();
            visible[name] = c->isVisible();
            frameless[name] = c->windowFlags().testFlag(Qt::FramelessWindowHint);
            shown[name] = c->grab(QRect(151, 101, 1, 1)).toImage();
        }
        QTest::keyClick(w.lead->windowHandle(), Qt::Key_Escape);
    });
    QCOMPARE(windowCount, 2);
    QCOMPARE(screens.grabs, 2);
    QCOMPARE(lead, leadScreen);
    for (const QString& name : {QStringLiteral("Left"), QStringLiteral("Right")}) {
        QScreen* screen = ScreenNamed(name);
        QCOMPARE(geometry[name], screen->geometry());
        QCOMPARE(prompt[name], QPoint(8, 16));
        QVERIFY(visible[name]);
        QVERIFY(frameless[name]);
        const int ratio = int(screen->devicePixelRatio());
        const QImage& pixel = shown[name];
        QCOMPARE(pixel.size(), QSize(ratio, ratio));
        // Each device pixel of that logical pixel shows its own pattern pixel.
        const QPoint device = screen->geometry().topLeft() + QPoint(151, 101) * ratio;
        for (int y = 0; y < ratio; ++y)
            for (int x = 0; x < ratio; ++x)
                QCOMPARE(pixel.pixel(x, y) & 0xFFFFFF,
                         PatternPixel(device.x() + x, device.y() + y) & 0xFFFFFF);
    }
}

void TestCaptureScreens::pick_data() {
    QTest::addColumn<qreal>("rightRatio"); // picture pixels per logical pixel on the right
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QPointF>("at"); // in the window's logical pixels
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<QPoint>("device"); // the pattern pixel picked, desktop device pixels

    QTest::newRow("left") << 2.0 << "Left" << QPointF(301, 203) << Qt::LeftButton
                          << QPoint(301, 203);
    QTest::newRow("left, bottom-right edge pixel")
        << 2.0 << "Left" << QPointF(799, 599) << Qt::RightButton << QPoint(799, 599);
    QTest::newRow("right, odd device pixel")
        << 2.0 << "Right" << QPointF(150.75, 101.75) << Qt::LeftButton << QPoint(800 + 301, 203);
    QTest::newRow("right, even device pixel")
        << 2.0 << "Right" << QPointF(150.25, 101.25) << Qt::MiddleButton << QPoint(800 + 300, 202);
    QTest::newRow("right, bottom-right edge pixel")
        << 2.0 << "Right" << QPointF(399.75, 299.75) << Qt::LeftButton << QPoint(800 + 799, 599);
    QTest::newRow("right, whole logical pixel")
        << 2.0 << "Right" << QPointF(17, 0) << Qt::LeftButton << QPoint(800 + 34, 0);
    // A picture at 1.5 picture pixels per logical pixel where Qt counts 2.
    QTest::newRow("right at a fractional scale")
        << 1.5 << "Right" << QPointF(150.75, 101.75) << Qt::LeftButton << QPoint(800 + 226, 152);
    QTest::newRow("right at a fractional scale, last pixel")
        << 1.5 << "Right" << QPointF(399.9, 299.9) << Qt::LeftButton << QPoint(800 + 599, 449);
}

// A press on either screen's window picks that screen's device pixel under
// the hot spot, also between logical pixels; the main window comes back with
// it in every view and both capture windows are gone.
void TestCaptureScreens::pick() {
    QFETCH(qreal, rightRatio);
    QFETCH(QString, screen);
    QFETCH(QPointF, at);
    QFETCH(Qt::MouseButton, button);
    QFETCH(QPoint, device);
    FakeScreens screens(rightRatio);
    FormDriver d;
    QList<QPointer<TCaptureForm>> seen;
    Capture(d, [&](const Windows& w) {
        for (TCaptureForm* c : w.all)
            seen << c;
        Press(w.On(screen), at, button);
    });
    QCOMPARE(seen.size(), 2);
    for (const auto& w : seen)
        QVERIFY(w.isNull());
    QVERIFY(d.form()->isVisible());
    const TColor expected = PatternColor(device);
    QVERIFY2(d.disagreement(expected).isEmpty(), qPrintable(d.disagreement(expected)));
}

// The first press anywhere ends the capture: a press on the other screen's
// window before it has gone changes nothing.
void TestCaptureScreens::firstPressEnds() {
    FakeScreens screens;
    FormDriver d;
    Capture(d, [&](const Windows& w) {
        Press(w.On(QStringLiteral("Left")), QPointF(40, 50), Qt::LeftButton);
        Press(w.On(QStringLiteral("Right")), QPointF(10.5, 20.5), Qt::LeftButton);
    });
    const TColor expected = PatternColor(QPoint(40, 50));
    QVERIFY2(d.disagreement(expected).isEmpty(), qPrintable(d.disagreement(expected)));
}

void TestCaptureScreens::escInEither_data() {
    QTest::addColumn<QString>("screen");
    QTest::newRow("left") << QStringLiteral("Left");
    QTest::newRow("right") << QStringLiteral("Right");
}

// Esc in either window ends the capture; the main window comes back as it was.
void TestCaptureScreens::escInEither() {
    QFETCH(QString, screen);
    FakeScreens screens;
    FormDriver d;
    d.focus(d.form()->HEXEdit);
    d.type(QStringLiteral("12a4c8"));
    const QString before = d.describe();
    QList<QPointer<TCaptureForm>> seen;
    bool otherKeysIgnored = false;
    Capture(d, [&](const Windows& w) {
        for (TCaptureForm* c : w.all)
            seen << c;
        TCaptureForm* target = w.On(screen);
        QTest::keyClick(target->windowHandle(), Qt::Key_A);
        otherKeysIgnored = w.lead->isVisible() && w.lead->ModalResult() == mrNone;
        QTest::keyClick(target->windowHandle(), Qt::Key_Escape);
    });
    QVERIFY(otherKeysIgnored);
    QCOMPARE(seen.size(), 2);
    for (const auto& w : seen)
        QVERIFY(w.isNull());
    QVERIFY(d.form()->isVisible());
    QCOMPARE(d.describe(), before);
}

// The offscreen platform takes its screens from a configuration file named
// in the platform's parameters, read when the application starts.
int main(int argc, char** argv) {
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screens.json"));
    QFile file(config);
    if (!dir.isValid() || !file.open(QIODevice::WriteOnly) || file.write(kScreens) < 0)
        qFatal("cannot write the screens' configuration");
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    QApplication::setApplicationName(QStringLiteral("Kromlo"));
    TestCaptureScreens test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_capturescreens.moc"
