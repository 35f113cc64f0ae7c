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

// A pointer move as the desktop reports it to the window.
void Move(TCaptureForm* w, QPointF at) {
    qt_handleMouseEvent(w->windowHandle(), at, w->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                        QEvent::MouseMove, Qt::NoModifier, ++QTest::lastMouseTimestamp);
}

// The capture's window, of all of them, that shows the magnifier; null when
// none or more than one does.
TCaptureForm* ShowingMagnifier(const Windows& w) {
    TCaptureForm* showing = nullptr;
    for (TCaptureForm* c : w.all) {
        if (c->Magnifier()->isHidden())
            continue;
        if (showing)
            return nullptr;
        showing = c;
    }
    return showing;
}

// Runs a capture of the command line's kind, keyboard picking on, with no
// main window, and hands its windows to `act` once they show. Returns its
// modal result.
int CommandLineCapture(TCaptureForm& capture, const std::function<void(const Windows&)>& act) {
    capture.setKeyboardPicking(true);
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!capture.isVisible())
            return;
        watch.stop();
        // The platform tells a window that shows under the pointer of the
        // pointer's coming in; that has been handled before the moves that
        // `act` makes.
        QVERIFY(QTest::qWaitForWindowExposed(capture.windowHandle()));
        QCoreApplication::processEvents();
        Windows windows;
        windows.lead = &capture;
        windows.all << &capture;
        for (TCaptureForm* other : capture.findChildren<TCaptureForm*>(Qt::FindDirectChildrenOnly))
            windows.all << other;
        act(windows);
        QTimer::singleShot(3000, &capture, [&capture] {
            if (capture.isVisible())
                capture.setModalResult(mrCancel);
        });
    });
    watch.start();
    return capture.ShowModal();
}

// A key with its modifiers, as the tables list them.
struct Stroke {
    Qt::Key key;
    Qt::KeyboardModifiers shift;
};
using Strokes = QList<Stroke>;

} // namespace

Q_DECLARE_METATYPE(Stroke)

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
    void magnifierFollowsPointer();
    void keyboardPick_data();
    void keyboardPick();
    void magnifierHiddenByZ();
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

// The magnifier shows on the window under the pointer only, at the device
// pixel a press there picks, its text the window's accessible description.
void TestCaptureScreens::magnifierFollowsPointer() {
    FakeScreens screens;
    FormDriver d;
    QMap<QString, QString> showing;     // by where the pointer went: the screen showing it
    QMap<QString, QPoint> device;       // and the device pixel it shows
    QMap<QString, QString> description; // and that window's accessible description
    QMap<QString, QString> text;        // and the magnifier's text
    Capture(d, [&](const Windows& w) {
        const auto look = [&](const QString& where) {
            TCaptureForm* c = ShowingMagnifier(w);
            if (!c)
                return;
            showing[where] = c->screen()->name();
            device[where] = c->Magnifier()->View().device;
            description[where] = c->accessibleDescription();
            text[where] = c->Magnifier()->View().text;
        };
        look(QStringLiteral("start"));
        Move(w.On(QStringLiteral("Right")), QPointF(150.75, 101.75));
        look(QStringLiteral("right"));
        Move(w.On(QStringLiteral("Left")), QPointF(40, 50));
        look(QStringLiteral("left"));
        Move(w.On(QStringLiteral("Right")), QPointF(399.75, 0.25));
        look(QStringLiteral("right corner"));
        Press(w.On(QStringLiteral("Right")), QPointF(399.75, 0.25), Qt::LeftButton);
    });
    QCOMPARE(showing.value(QStringLiteral("start")), QStringLiteral("Left"));
    QCOMPARE(device.value(QStringLiteral("start")), QPoint(100, 100));
    QCOMPARE(showing.value(QStringLiteral("right")), QStringLiteral("Right"));
    QCOMPARE(device.value(QStringLiteral("right")), QPoint(800 + 301, 203));
    QCOMPARE(showing.value(QStringLiteral("left")), QStringLiteral("Left"));
    QCOMPARE(device.value(QStringLiteral("left")), QPoint(40, 50));
    QCOMPARE(showing.value(QStringLiteral("right corner")), QStringLiteral("Right"));
    QCOMPARE(device.value(QStringLiteral("right corner")), QPoint(800 + 799, 0));
    for (const QString& where : description.keys())
        QCOMPARE(description[where], text[where]);
    // Red 1101's low byte, green 203, blue 1101's high nibble.
    QCOMPARE(text.value(QStringLiteral("right")), QStringLiteral("4DCB04 at 1101, 203"));
    const TColor expected = PatternColor(QPoint(800 + 799, 0));
    QVERIFY2(d.disagreement(expected).isEmpty(), qPrintable(d.disagreement(expected)));
}

void TestCaptureScreens::keyboardPick_data() {
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QPointF>("at"); // where the pointer goes first, the window's logical pixels
    QTest::addColumn<Strokes>("keys");
    QTest::addColumn<int>("result");
    QTest::addColumn<QPoint>("device"); // the pixel picked, desktop device pixels
    const Qt::KeyboardModifiers none;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    QTest::newRow("scale 1, arrows then Enter") << "Left" << QPointF(100, 200)
                                                << Strokes{{Qt::Key_Right, none},
                                                           {Qt::Key_Down, none},
                                                           {Qt::Key_Down, none},
                                                           {Qt::Key_Return, none}}
                                                << mrOk << QPoint(101, 202);
    QTest::newRow("scale 2, to odd pixels")
        << "Right" << QPointF(150, 100)
        << Strokes{{Qt::Key_Right, none}, {Qt::Key_Down, none}, {Qt::Key_Return, none}} << mrOk
        << QPoint(800 + 301, 201);
    QTest::newRow("scale 2, back to odd pixels, keypad Enter")
        << "Right" << QPointF(150, 100)
        << Strokes{{Qt::Key_Left, none}, {Qt::Key_Up, none}, {Qt::Key_Enter, Qt::KeypadModifier}}
        << mrOk << QPoint(800 + 299, 199);
    QTest::newRow("Shift moves ten, Space picks") << "Right" << QPointF(150, 100)
                                                  << Strokes{{Qt::Key_Left, shift},
                                                             {Qt::Key_Up, shift},
                                                             {Qt::Key_Right, none},
                                                             {Qt::Key_Space, none}}
                                                  << mrOk << QPoint(800 + 291, 190);
    QTest::newRow("Shift moves ten to the right and down") << "Left" << QPointF(100, 200)
                                                           << Strokes{{Qt::Key_Right, shift},
                                                                      {Qt::Key_Down, shift},
                                                                      {Qt::Key_Down, shift},
                                                                      {Qt::Key_Return, none}}
                                                           << mrOk << QPoint(110, 220);
    QTest::newRow("from one screen onto the next")
        << "Left" << QPointF(799, 10) << Strokes{{Qt::Key_Right, none}, {Qt::Key_Return, none}}
        << mrOk << QPoint(800, 10);
    QTest::newRow("stops at the desktop's edge")
        << "Left" << QPointF(3, 4)
        << Strokes{{Qt::Key_Left, shift}, {Qt::Key_Up, shift}, {Qt::Key_Return, none}} << mrOk
        << QPoint(0, 0);
    QTest::newRow("stops at the screen's bottom edge")
        << "Right" << QPointF(10, 299.5) << Strokes{{Qt::Key_Down, shift}, {Qt::Key_Return, none}}
        << mrOk << QPoint(820, 599);
    QTest::newRow("Esc still cancels")
        << "Right" << QPointF(150, 100) << Strokes{{Qt::Key_Right, none}, {Qt::Key_Escape, none}}
        << mrCancel << QPoint();
}

// In the command line's pick the arrows move the aim by device pixels, the
// magnifier and the window's description follow, and Enter or Space picks
// the pixel exactly as a press there would.
void TestCaptureScreens::keyboardPick() {
    QFETCH(QString, screen);
    QFETCH(QPointF, at);
    QFETCH(Strokes, keys);
    QFETCH(int, result);
    QFETCH(QPoint, device);
    FakeScreens screens;
    TCaptureForm capture;
    QPoint aimedBeforeLastKey;
    QPoint magnifiedBeforeLastKey;
    bool describedBeforeLastKey = false;
    const int ended = CommandLineCapture(capture, [&](const Windows& w) {
        TCaptureForm* target = w.On(screen);
        // Qt drops a move to where the last one went, which an earlier row
        // may have left there.
        Move(target, at + QPointF(1, 1));
        Move(target, at);
        for (qsizetype i = 0; i < keys.size(); ++i) {
            if (i == keys.size() - 1) {
                aimedBeforeLastKey = capture.AimedPixel();
                if (TCaptureForm* c = ShowingMagnifier(w)) {
                    magnifiedBeforeLastKey = c->Magnifier()->View().device;
                    describedBeforeLastKey =
                        c->accessibleDescription() == c->Magnifier()->View().text;
                }
            }
            // Keys go to the window that has them, whichever screen it covers.
            QTest::keyClick(target->windowHandle(), keys[i].key, keys[i].shift);
        }
    });
    QCOMPARE(ended, result);
    if (result != mrOk) {
        QCOMPARE(capture.PickedColor, clWhite);
        return;
    }
    QCOMPARE(aimedBeforeLastKey, device);
    QCOMPARE(magnifiedBeforeLastKey, device);
    QVERIFY(describedBeforeLastKey);
    QCOMPARE(capture.PickedColor, PatternColor(device));
}

// Z hides the magnifier and shows it again; the aim and the description go
// on following the keys meanwhile.
void TestCaptureScreens::magnifierHiddenByZ() {
    FakeScreens screens;
    TCaptureForm capture;
    bool shownFirst = false;
    bool hiddenByZ = false;
    QString descriptionWhileHidden;
    bool shownAgain = false;
    QPoint magnifiedAgain;
    CommandLineCapture(capture, [&](const Windows& w) {
        TCaptureForm* left = w.On(QStringLiteral("Left"));
        Move(left, QPointF(50, 60));
        shownFirst = ShowingMagnifier(w) == left;
        QTest::keyClick(left->windowHandle(), Qt::Key_Z);
        hiddenByZ = left->Magnifier()->isHidden() && ShowingMagnifier(w) == nullptr;
        QTest::keyClick(left->windowHandle(), Qt::Key_Right);
        descriptionWhileHidden = left->accessibleDescription();
        QTest::keyClick(left->windowHandle(), Qt::Key_Z);
        shownAgain = ShowingMagnifier(w) == left;
        magnifiedAgain = left->Magnifier()->View().device;
        QTest::keyClick(left->windowHandle(), Qt::Key_Escape);
    });
    QVERIFY(shownFirst);
    QVERIFY(hiddenByZ);
    QVERIFY(shownAgain);
    QCOMPARE(magnifiedAgain, QPoint(51, 60));
    QVERIFY2(descriptionWhileHidden.endsWith(QStringLiteral(" at 51, 60")),
             qPrintable(descriptionWhileHidden));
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
