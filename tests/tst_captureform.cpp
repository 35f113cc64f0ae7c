#include "FormDriver.h"
#include "TestSupport.h"

#include "forms/CaptureFormUnit.h"
#include "screen/HiddenWindows.h"
#include "screen/ScreenGrab.h"

#include <QHash>
#include <QPainter>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QStyleHints>
#include <QtTest>

#include <functional>

namespace {

// A screen whose every pixel names its own place: red is x's low byte, green
// y's low byte, blue holds the high nibbles of x (low) and y (high), so every
// pixel of a screen up to 4096 x 4096 has a color of its own.
QRgb PatternPixel(int x, int y) {
    return qRgb(x & 0xFF, y & 0xFF, (x >> 8) | ((y >> 8) << 4));
}

TColor PatternColor(int x, int y) {
    const QRgb p = PatternPixel(x, y);
    return RgbColor(qRed(p), qGreen(p), qBlue(p));
}

QImage PatternPicture(const QScreen* screen) {
    QImage picture(DeviceGeometry(screen).size(), QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            line[x] = PatternPixel(x, y);
    }
    picture.setDevicePixelRatio(screen->devicePixelRatio());
    return picture;
}

// Hands the capture the test pattern, or nothing, instead of the screen, and
// counts the grabs.
class FakeScreen {
public:
    explicit FakeScreen(bool readable = true)
        : hook_(SetScreenGrabHookForTesting, [this, readable](QScreen* screen) {
              ++grabs;
              return readable ? PatternPicture(screen) : QImage();
          }) {}
    int grabs = 0;

private:
    HookGuard hook_;
};

// Starts a capture with the "&Screencolor" accelerator and hands the capture
// window to `act` once it shows. Returns the window as it was seen (null
// once freed, and when none showed).
QPointer<TCaptureForm> Capture(FormDriver& d, const std::function<void(TCaptureForm*)>& act) {
    QPointer<TCaptureForm> seen;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* w = qobject_cast<TCaptureForm*>(QApplication::activeModalWidget());
        if (!w || !w->isVisible())
            return;
        watch.stop();
        seen = w;
        act(w);
        // A capture that the action failed to end fails the test rather
        // than hanging it.
        QTimer::singleShot(3000, w, [w] {
            if (w->isVisible())
                w->setModalResult(mrCancel);
        });
    });
    watch.start();
    d.key(Qt::Key_S, Qt::AltModifier);
    return seen;
}

// Ends every capture window that shows while it lives with Esc, and counts
// them: a capture opened by mistake neither hangs the test nor goes unseen.
class CaptureCounter {
public:
    CaptureCounter() {
        watch_.setInterval(5);
        QObject::connect(&watch_, &QTimer::timeout, [this] {
            auto* w = qobject_cast<TCaptureForm*>(QApplication::activeModalWidget());
            if (!w || !w->isVisible() || w->ModalResult() != mrNone)
                return;
            ++captures;
            w->setModalResult(mrCancel);
        });
        watch_.start();
    }
    int captures = 0;

private:
    QTimer watch_;
};

// What the place of a hidden window shows now, made from the window's look.
enum class Beneath {
    Unchanged,      // nothing has repainted yet
    Repainted,      // a busy picture
    PlainFaceColor, // one plain color, the window's own face color
    RightHalfStale, // the left half repainted
    OneTileStale,   // all repainted but one tile with text or edges
    HalfFaded,      // a compositor fading the window out
    LargerAndStale, // unchanged, looked at one pixel wider and higher
};

// The color that most of the picture's pixels have.
QRgb MostCommonColor(const QImage& picture) {
    QHash<QRgb, int> counts;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            ++counts[picture.pixel(x, y) & 0xFFFFFF];
    QRgb best = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts.value(best))
            best = it.key();
    return best;
}

QImage PlaceNow(const QImage& look, Beneath beneath) {
    QImage busy(look.size(), QImage::Format_RGB32);
    for (int y = 0; y < busy.height(); ++y)
        for (int x = 0; x < busy.width(); ++x)
            busy.setPixel(x, y, PatternPixel(x * 7 + 3, y * 5 + 1));
    QImage now = look.convertToFormat(QImage::Format_RGB32);
    QPainter painter(&now);
    switch (beneath) {
    case Beneath::Unchanged:
        break;
    case Beneath::Repainted:
        painter.drawImage(0, 0, busy);
        break;
    case Beneath::PlainFaceColor:
        now.fill(MostCommonColor(look));
        break;
    case Beneath::RightHalfStale:
        painter.drawImage(QRect(0, 0, now.width() / 2, now.height()), busy,
                          QRect(0, 0, now.width() / 2, now.height()));
        break;
    case Beneath::OneTileStale: {
        // The tile of the window's top-left corner holds its edge.
        painter.drawImage(0, 0, busy);
        painter.drawImage(QPoint(0, 0), look, QRect(0, 0, 16, 16));
        break;
    }
    case Beneath::HalfFaded:
        painter.setOpacity(0.5);
        painter.drawImage(0, 0, busy);
        break;
    case Beneath::LargerAndStale: {
        painter.end();
        QImage larger(now.width() + 1, now.height() + 1, QImage::Format_RGB32);
        larger.fill(Qt::black);
        QPainter(&larger).drawImage(0, 0, now);
        return larger;
    }
    }
    return now;
}

} // namespace

class TestCaptureForm : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void pickOnPicture_data();
    void pickOnPicture();
    void pickOnPrompt();
    void windowCoversScreen();
    void keys();
    void capturesInARow();
    void unreadableScreen_data();
    void unreadableScreen();
    void restOfDoubleClick_data();
    void restOfDoubleClick();
    void pressSoonAfterPick_data();
    void pressSoonAfterPick();
    void hiddenWindowStillShows_data();
    void hiddenWindowStillShows();
    void keysDoNotAim();
    void moveRepaintsMagnifierOnly();
    void pictureShowsWindow_data();
    void pictureShowsWindow();
    void pickClickHold_data();
    void pickClickHold();
    void doubleClickStaysOnCapture();
    void windowSmallerThanScreen();
};

void TestCaptureForm::initTestCase() {
    // The error box is captioned with the application title.
    QApplication::setApplicationName(QStringLiteral("Kromlo"));
}

void TestCaptureForm::pickOnPicture_data() {
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<Qt::KeyboardModifiers>("shift");
    QTest::addColumn<QPoint>("at"); // from the screen's bottom-right corner when negative
    // QTest reads the point (0, 0) as "the middle", so the corner goes untried.
    QTest::newRow("left edge") << Qt::LeftButton << Qt::KeyboardModifiers() << QPoint(0, 37);
    QTest::newRow("top edge") << Qt::LeftButton << Qt::KeyboardModifiers() << QPoint(517, 0);
    QTest::newRow("right, inside")
        << Qt::RightButton << Qt::KeyboardModifiers() << QPoint(301, 203);
    QTest::newRow("middle with ctrl")
        << Qt::MiddleButton << Qt::KeyboardModifiers(Qt::ControlModifier) << QPoint(457, 215);
    QTest::newRow("bottom-right edge pixel")
        << Qt::LeftButton << Qt::KeyboardModifiers() << QPoint(-1, -1);
}

// The press itself picks (no release is sent) and the main window comes
// back with the frozen pixel in every view, the focus where it was.
void TestCaptureForm::pickOnPicture() {
    QFETCH(Qt::MouseButton, button);
    QFETCH(Qt::KeyboardModifiers, shift);
    QFETCH(QPoint, at);
    FakeScreen screen;
    FormDriver d;
    QWidget* focused = d.form()->focusWidget();
    const QRect area = QGuiApplication::primaryScreen()->geometry();
    if (at.x() < 0)
        at = area.bottomRight() - area.topLeft();

    bool visibleDuringCapture = true;
    const QPointer<TCaptureForm> seen = Capture(d, [&](TCaptureForm* w) {
        visibleDuringCapture = d.form()->isVisible();
        QTest::mousePress(w->windowHandle(), button, shift, at);
    });
    QVERIFY(!visibleDuringCapture); // shown while the main window was hidden
    QVERIFY(seen.isNull());         // and freed
    QCOMPARE(screen.grabs, 1);
    QVERIFY(d.form()->isVisible());
    QVERIFY(d.form()->isActiveWindow());
    QCOMPARE(d.form()->focusWidget(), focused);
    const TColor expected = PatternColor(at.x(), at.y());
    QCOMPARE(d.disagreement(expected), QString());
}

// A press where the prompt draws its lime letters picks the picture beneath.
void TestCaptureForm::pickOnPrompt() {
    FakeScreen screen;
    FormDriver d;
    QPoint at;
    bool onLetter = false;
    Capture(d, [&](TCaptureForm* w) {
        // A point of the prompt's lime ink, as the window shows it.
        const QImage shown = w->grab(w->GraphicLabel->geometry()).toImage();
        for (int y = 0; y < shown.height() && !onLetter; ++y)
            for (int x = 0; x < shown.width() && !onLetter; ++x)
                if ((shown.pixel(x, y) & 0xFFFFFF) == 0x00FF00) {
                    at = w->GraphicLabel->geometry().topLeft() + QPoint(x, y);
                    onLetter = true;
                }
        if (onLetter)
            QTest::mousePress(w->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
        else
            QTest::keyClick(w->windowHandle(), Qt::Key_Escape);
    });
    QVERIFY2(onLetter, "the prompt shows no lime letters");
    QVERIFY(PatternColor(at.x(), at.y()) != clLime);
    const TColor expected = PatternColor(at.x(), at.y());
    QCOMPARE(d.disagreement(expected), QString());
}

// Borderless over the whole screen, the picture unscaled beneath the prompt
// at the top-left.
void TestCaptureForm::windowCoversScreen() {
    FakeScreen screen;
    FormDriver d;
    QRect geometry;
    QRect image;
    QRect prompt;
    Qt::WindowFlags flags;
    QRgb shownAt;
    Capture(d, [&](TCaptureForm* w) {
        geometry = w->geometry();
        image = w->Image->geometry();
        prompt = w->GraphicLabel->geometry();
        flags = w->windowFlags();
        shownAt = w->grab(QRect(700, 500, 1, 1)).toImage().pixel(0, 0);
        QTest::keyClick(w->windowHandle(), Qt::Key_Escape);
    });
    QCOMPARE(geometry, QGuiApplication::primaryScreen()->geometry());
    QCOMPARE(image, QRect(QPoint(0, 0), geometry.size()));
    QVERIFY(flags & Qt::FramelessWindowHint);
    QCOMPARE(prompt.topLeft(), QPoint(8, 16));
    QVERIFY(prompt.width() > 300 && prompt.height() >= 35);
    QCOMPARE(shownAt & 0xFFFFFF, PatternPixel(700, 500) & 0xFFFFFF);
}

// Other keys do nothing; Esc ends the capture and every view stays as it was.
void TestCaptureForm::keys() {
    FakeScreen screen;
    FormDriver d;
    d.focus(d.form()->HEXEdit);
    d.type(QStringLiteral("12a4c8"));
    const QString before = d.describe();
    bool stayedOpen = false;
    TColor pickedBeforeEsc = clBlack;
    int result = mrNone;
    Capture(d, [&](TCaptureForm* w) {
        for (Qt::Key key : {Qt::Key_A, Qt::Key_Return, Qt::Key_Space, Qt::Key_Tab, Qt::Key_F4})
            QTest::keyClick(w->windowHandle(), key);
        QTest::keyClick(w->windowHandle(), Qt::Key_Q, Qt::AltModifier);
        stayedOpen = w->isVisible() && w->ModalResult() == mrNone;
        pickedBeforeEsc = w->PickedColor;
        QTest::keyClick(w->windowHandle(), Qt::Key_Escape);
        result = w->ModalResult();
    });
    QVERIFY(stayedOpen);
    QCOMPARE(result, mrCancel);
    QCOMPARE(pickedBeforeEsc, clWhite);
    QVERIFY(d.form()->isVisible());
    QCOMPARE(d.describe(), before);
    QCOMPARE(d.form()->HEXEdit->text(), QStringLiteral("12a4c8"));
}

// Each capture takes a new picture in a new window; the second pick wins.
// The first pick is a whole click, so the second capture's press comes after
// it has ended.
void TestCaptureForm::capturesInARow() {
    FakeScreen screen;
    FormDriver d;
    const QPointer<TCaptureForm> first = Capture(d, [](TCaptureForm* w) {
        QTest::mouseClick(w->windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 20));
    });
    QCOMPARE(d.disagreement(PatternColor(10, 20)), QString());
    TCaptureForm* second = nullptr;
    Capture(d, [&](TCaptureForm* w) {
        second = w;
        QTest::mousePress(w->windowHandle(), Qt::RightButton, Qt::NoModifier, QPoint(260, 300));
    });
    QVERIFY(first.isNull());
    QVERIFY(second != nullptr);
    QCOMPARE(screen.grabs, 2);
    QCOMPARE(d.disagreement(PatternColor(260, 300)), QString());
}

void TestCaptureForm::unreadableScreen_data() {
    QTest::addColumn<bool>("desktopAnswers"); // false: a screen gives no pixels
    QTest::addColumn<GrabFailure>("failure"); // what the desktop's answer was
    QTest::addColumn<QString>("message");     // as the error box shows it
    const QString refused = QStringLiteral(
        "The screen could not be captured: this desktop does not let programs read its pixels, "
        "so no color can be picked from it.");
    QTest::newRow("a screen gives no pixels") << false << GrabFailure::Refused << refused;
    QTest::newRow("a screen of the portal refuses") << true << GrabFailure::Refused << refused;
    QTest::newRow("no portal")
        << true << GrabFailure::NoPortal
        << QStringLiteral("The screen could not be captured: a Wayland program can read the "
                          "screen only through the desktop portal, and none answers on this "
                          "desktop. Install xdg-desktop-portal with the backend of this desktop "
                          "(such as xdg-desktop-portal-gnome, -kde or -wlr) and try again.");
    QTest::newRow("the portal's permission is denied")
        << true << GrabFailure::Denied
        << QStringLiteral(
               "The screen could not be captured: the desktop refused to give its picture, so "
               "no color can be picked from it. Its screenshot permission for programs has "
               "been denied. To be asked again, remove that permission from the permission "
               "store:\nflatpak permission-remove screenshot screenshot\nor, without "
               "flatpak:\ngdbus call --session --dest org.freedesktop.impl.portal.PermissionStore "
               "--object-path /org/freedesktop/impl/portal/PermissionStore --method "
               "org.freedesktop.impl.portal.PermissionStore.DeletePermission screenshot "
               "screenshot \"\"");
    QTest::newRow("the user cancelled the desktop's request: no box")
        << true << GrabFailure::Cancelled << QString();
    QTest::newRow("the portal's picture cannot be read")
        << true << GrabFailure::Unreadable
        << QStringLiteral("The screen could not be captured: the desktop's picture of it could "
                          "not be read, so no color can be picked from it.");
    QTest::newRow("the portal does not answer in time")
        << true << GrabFailure::NoAnswer
        << QStringLiteral("The screen could not be captured: the desktop did not send its "
                          "picture in time, so no color can be picked from it.");
}

// Where the screen cannot be read the user is told why, no capture window
// shows and the main window comes back as it was.
void TestCaptureForm::unreadableScreen() {
    QFETCH(bool, desktopAnswers);
    QFETCH(GrabFailure, failure);
    QFETCH(QString, message);
    FakeScreen screen(false);
    int answers = 0;
    DesktopFreezeHook answer;
    if (desktopAnswers)
        answer = [&](const QList<QScreen*>&, GrabFailure& why) {
            ++answers;
            why = failure;
            return std::vector<QImage>();
        };
    const HookGuard desktop(SetDesktopFreezeHookForTesting, answer);
    ErrorBoxRecorder errors;
    FormDriver d;
    const QString before = d.describe();
    bool shown = false;
    Capture(d, [&](TCaptureForm* w) {
        shown = true;
        QTest::keyClick(w->windowHandle(), Qt::Key_Escape);
    });
    QVERIFY(!shown);
    QCOMPARE(screen.grabs + answers, 1);
    const bool boxed = !message.isEmpty();
    QCOMPARE(errors.captions, boxed ? QStringList{QStringLiteral("Kromlo")} : QStringList());
    QCOMPARE(errors.messages, boxed ? QStringList{message} : QStringList());
    QVERIFY(d.form()->isVisible());
    QCOMPARE(d.describe(), before);
    const auto leftOver = QApplication::topLevelWidgets();
    for (QWidget* w : leftOver)
        QVERIFY(!qobject_cast<TCaptureForm*>(w));
}

void TestCaptureForm::restOfDoubleClick_data() {
    QTest::addColumn<QString>("control"); // where the main window comes back under the pointer
    QTest::newRow("&Close") << QStringLiteral("CloseButton");
    QTest::newRow("&Screencolor") << QStringLiteral("ScreenCaptureButton");
    QTest::newRow("a slot") << QStringLiteral("SAvedColor1Panel");
}

// The first press of a double click picks and the main window comes back
// under the pointer; the rest of the double click (release, press with its
// double-click event, release, 60 ms apart) reaches none of its controls.
// A click after the double-click interval does.
void TestCaptureForm::restOfDoubleClick() {
    QFETCH(QString, control);
    FakeScreen screen;
    FormDriver d;
    auto* target = d.form()->findChild<QWidget*>(control);
    QVERIFY(target);
    const QPoint at = target->mapTo(d.form(), target->rect().center());
    const QPoint global = d.form()->mapToGlobal(at);
    Capture(d, [&](TCaptureForm* w) {
        QTest::mousePress(w->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          w->mapFromGlobal(global));
    });
    const TColor picked = PatternColor(global.x(), global.y());
    QCOMPARE(d.disagreement(picked), QString());

    CaptureCounter counter;
    QWindow* window = d.form()->windowHandle();
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at, 60);
    // A release moves the test clock past the double-click interval; this
    // one belongs to the double click.
    QTest::lastMouseTimestamp -= QTest::mouseDoubleClickInterval;
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at, 60);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at, 60);
    QTest::qWait(50);
    QVERIFY(d.form()->isVisible());
    QCOMPARE(counter.captures, 0);
    QCOMPARE(d.disagreement(picked), QString());

    d.click(d.form()->ScreenCaptureButton);
    QTRY_COMPARE(counter.captures, 1);
}

void TestCaptureForm::pressSoonAfterPick_data() {
    QTest::addColumn<QString>("pickedOn"); // the control under the picking press
    QTest::addColumn<Qt::MouseButton>("pickButton");
    QTest::newRow("too far away for a double click")
        << QStringLiteral("SAvedColor1Panel") << Qt::LeftButton;
    QTest::newRow("same place, another button")
        << QStringLiteral("ScreenCaptureButton") << Qt::MiddleButton;
}

// A press soon after the pick that cannot make a double click with it (too
// far from it, or of another button) is a click of its own: on
// "&Screencolor" it opens the next capture.
void TestCaptureForm::pressSoonAfterPick() {
    QFETCH(QString, pickedOn);
    QFETCH(Qt::MouseButton, pickButton);
    FakeScreen screen;
    FormDriver d;
    auto* picked = d.form()->findChild<QWidget*>(pickedOn);
    QVERIFY(picked);
    const QPoint global = picked->mapToGlobal(picked->rect().center());
    Capture(d, [&](TCaptureForm* w) {
        QTest::mousePress(w->windowHandle(), pickButton, Qt::NoModifier, w->mapFromGlobal(global));
    });
    CaptureCounter counter;
    QWindow* window = d.form()->windowHandle();
    QTest::mouseRelease(window, pickButton, Qt::NoModifier, d.form()->mapFromGlobal(global), 20);
    QTest::lastMouseTimestamp -= QTest::mouseDoubleClickInterval; // still within the interval
    QWidget* button = d.form()->ScreenCaptureButton;
    const QPoint at = button->mapTo(d.form(), button->rect().center());
    // With the same button, the press is really too far for a double click.
    QVERIFY(pickButton != Qt::LeftButton ||
            (at - d.form()->mapFromGlobal(global)).manhattanLength() >
                2 * QGuiApplication::styleHints()->mouseDoubleClickDistance());
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at, 40);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at, 40);
    QTRY_COMPARE(counter.captures, 1);
}

void TestCaptureForm::hiddenWindowStillShows_data() {
    QTest::addColumn<Beneath>("beneath");
    QTest::addColumn<bool>("shows");
    QTest::newRow("unchanged") << Beneath::Unchanged << true;
    QTest::newRow("repainted") << Beneath::Repainted << false;
    QTest::newRow("plain, in the window's face color") << Beneath::PlainFaceColor << false;
    QTest::newRow("left half repainted") << Beneath::RightHalfStale << true;
    QTest::newRow("one tile with an edge left") << Beneath::OneTileStale << true;
    QTest::newRow("half faded out") << Beneath::HalfFaded << false;
    QTest::newRow("looked at a pixel larger") << Beneath::LargerAndStale << true;
}

// Whether the place of the hidden main window still shows it, judged against
// the window's own drawing.
void TestCaptureForm::hiddenWindowStillShows() {
    QFETCH(Beneath, beneath);
    QFETCH(bool, shows);
    FormDriver d;
    const QImage look = d.form()->grab().toImage();
    QCOMPARE(AreaStillShows(look, PlaceNow(look, beneath)), shows);
}

namespace {

// Until the capture window is on the screen and drawn whole, with what the
// platform said as it appeared (the pointer coming in) handled.
bool Settle(TCaptureForm* w) {
    if (!QTest::qWaitForWindowExposed(w->windowHandle()))
        return false;
    QCoreApplication::processEvents();
    w->repaint();
    QCoreApplication::processEvents();
    return true;
}

} // namespace

// In the window's capture the magnifier follows the pointer, but the keys
// that aim and pick in the command line's pick do nothing.
void TestCaptureForm::keysDoNotAim() {
    FakeScreen screen;
    FormDriver d;
    bool magnified = false;
    bool stayedOpen = false;
    QPoint aimedAfterKeys;
    bool shownAfterKeys = false;
    QPoint magnifiedAfterKeys;
    TColor pickedBeforeEsc = clBlack;
    int result = mrNone;
    Capture(d, [&](TCaptureForm* w) {
        QVERIFY(Settle(w));
        QTest::mouseMove(w->windowHandle(), QPoint(301, 203));
        magnified = !w->Magnifier()->isHidden() &&
                    w->Magnifier()->View().device == QPoint(301, 203) &&
                    w->accessibleDescription() == w->Magnifier()->View().text;
        for (Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_Z,
                            Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space})
            QTest::keyClick(w->windowHandle(), key);
        QTest::keyClick(w->windowHandle(), Qt::Key_Right, Qt::ShiftModifier);
        stayedOpen = w->isVisible() && w->ModalResult() == mrNone;
        aimedAfterKeys = w->AimedPixel();
        shownAfterKeys = !w->Magnifier()->isHidden();
        magnifiedAfterKeys = w->Magnifier()->View().device;
        pickedBeforeEsc = w->PickedColor;
        QTest::keyClick(w->windowHandle(), Qt::Key_Escape);
        result = w->ModalResult();
    });
    QVERIFY(magnified);
    QVERIFY(stayedOpen);
    QCOMPARE(aimedAfterKeys, QPoint(301, 203));
    QVERIFY(shownAfterKeys);
    QCOMPARE(magnifiedAfterKeys, QPoint(301, 203));
    QCOMPARE(pickedBeforeEsc, clWhite);
    QCOMPARE(result, mrCancel);
}

// A pointer move repaints the place the magnifier left and the place it
// took, nothing more: the picture beneath is not drawn again as a whole.
void TestCaptureForm::moveRepaintsMagnifierOnly() {
    FakeScreen screen;
    FormDriver d;
    QRect before;
    QRect after;
    QRegion painted;
    bool magnifierPainted = false;
    Capture(d, [&](TCaptureForm* w) {
        QVERIFY(Settle(w));
        QTest::mouseMove(w->windowHandle(), QPoint(400, 300));
        QCoreApplication::sendPostedEvents();
        QTest::qWait(20);
        before = w->Magnifier()->geometry();
        struct Watch : QObject {
            TCaptureForm* window = nullptr;
            QRegion* painted = nullptr;
            bool* magnifier = nullptr;
            bool eventFilter(QObject* o, QEvent* e) override {
                auto* widget = qobject_cast<QWidget*>(o);
                if (e->type() == QEvent::Paint && widget && widget->window() == window) {
                    const QRegion r = static_cast<QPaintEvent*>(e)->region();
                    *painted += r.translated(widget->mapTo(window, QPoint(0, 0)));
                    if (widget == window->Magnifier())
                        *magnifier = true;
                }
                return false;
            }
        } watch;
        watch.window = w;
        watch.painted = &painted;
        watch.magnifier = &magnifierPainted;
        qApp->installEventFilter(&watch);
        QTest::mouseMove(w->windowHandle(), QPoint(437, 329));
        after = w->Magnifier()->geometry();
        QCoreApplication::sendPostedEvents();
        QTest::qWait(50);
        qApp->removeEventFilter(&watch);
        QTest::keyClick(w->windowHandle(), Qt::Key_Escape);
    });
    QVERIFY(before.isValid() && after.isValid() && before != after);
    QVERIFY(magnifierPainted);
    QVERIFY(!painted.isEmpty());
    QCOMPARE(painted - (QRegion(before) + QRegion(after)), QRegion());
}

void TestCaptureForm::pictureShowsWindow_data() {
    QTest::addColumn<QPoint>("at"); // where the look is pasted; none when far off
    QTest::addColumn<bool>("faded");
    QTest::addColumn<bool>("shows");
    QTest::newRow("top-left corner") << QPoint(0, 0) << false << true;
    QTest::newRow("odd place") << QPoint(333, 217) << false << true;
    QTest::newRow("partly off the right and bottom") << QPoint(1100, 700) << false << true;
    QTest::newRow("partly off the left and top") << QPoint(-60, -45) << false << true;
    QTest::newRow("not in it") << QPoint(5000, 5000) << false << false;
    QTest::newRow("half faded out") << QPoint(333, 217) << true << false;
}

// A hidden window's last look pasted into a busy desktop picture is found
// wherever it lies, also partly off the picture; a picture without it, or
// with it fading, does not show it.
void TestCaptureForm::pictureShowsWindow() {
    QFETCH(QPoint, at);
    QFETCH(bool, faded);
    QFETCH(bool, shows);
    FormDriver d;
    const QImage look = d.form()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QImage desktop(1280, 800, QImage::Format_RGB32);
    for (int y = 0; y < desktop.height(); ++y)
        for (int x = 0; x < desktop.width(); ++x)
            desktop.setPixel(x, y, PatternPixel(x * 7 + 3, y * 5 + 1));
    {
        QPainter painter(&desktop);
        painter.setOpacity(faded ? 0.5 : 1.0);
        painter.drawImage(at, look);
    }
    QCOMPARE(PictureShowsLook(desktop, look), shows);
}

void TestCaptureForm::pickClickHold_data() {
    QTest::addColumn<int>("releaseAfter");  // ms after the picking press
    QTest::addColumn<bool>("pressedAgain"); // a double click's second press first
    QTest::addColumn<bool>("otherButtonDown");
    QTest::addColumn<int>("left"); // what Release answers, with a 400 ms interval
    QTest::newRow("quick click: up to the interval") << 80 << false << false << 320;
    QTest::newRow("slow click: over") << 650 << false << false << 0;
    QTest::newRow("double click: over at its second release") << 150 << true << false << 0;
    QTest::newRow("another button still down")
        << 80 << false << true << int(PickClickHold::kStillDown);
}

void TestCaptureForm::pickClickHold() {
    QFETCH(int, releaseAfter);
    QFETCH(bool, pressedAgain);
    QFETCH(bool, otherButtonDown);
    QFETCH(int, left);
    PickClickHold hold;
    // Near the wrap of X11's 32-bit time stamps.
    const quint64 picked = 0xFFFFFFF0u;
    hold.Pick(picked, Qt::LeftButton);
    QVERIFY(hold.Active());
    if (pressedAgain)
        hold.Press(Qt::LeftButton);
    if (otherButtonDown)
        hold.Press(Qt::RightButton);
    QCOMPARE(hold.Release(quint64(std::uint32_t(picked + releaseAfter)), Qt::LeftButton, 400),
             left);
}

// A double click on the capture: the first press picks, the capture stays
// up through its release and second press, and ends with the second
// release; nothing of it reaches the main window coming back beneath.
void TestCaptureForm::doubleClickStaysOnCapture() {
    FakeScreen screen;
    FormDriver d;
    QWidget* button = d.form()->ScreenCaptureButton;
    const QPoint global = button->mapToGlobal(button->rect().center());
    bool upAfterRelease = false;
    bool upAfterSecondPress = false;
    int result = mrNone;
    Capture(d, [&](TCaptureForm* w) {
        QWindow* window = w->windowHandle();
        const QPoint at = w->mapFromGlobal(global);
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at, 60);
        QTest::lastMouseTimestamp -= QTest::mouseDoubleClickInterval;
        upAfterRelease = w->ModalResult() == mrNone;
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at, 60);
        upAfterSecondPress = w->ModalResult() == mrNone;
        CaptureCounter counter;
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at, 60);
        result = w->ModalResult();
    });
    QVERIFY(upAfterRelease);
    QVERIFY(upAfterSecondPress);
    QCOMPARE(result, mrOk);
    QCOMPARE(d.disagreement(PatternColor(global.x(), global.y())), QString());
    CaptureCounter counter;
    QTest::qWait(50);
    QCOMPARE(counter.captures, 0); // the second press did not reach "&Screencolor"
}

// A compositor that makes the full-screen window smaller than Qt's idea of
// the screen (GNOME at scale 2 under Qt 6.4: half of it each way): the
// picture covers the window as it was made, so a press picks the picture
// pixel under it, one per device pixel of the real monitor.
void TestCaptureForm::windowSmallerThanScreen() {
    FakeScreen screen;
    FormDriver d;
    QSize shown;
    Capture(d, [&](TCaptureForm* w) {
        const QSize half = w->size() / 2;
        QResizeEvent resize(half, w->size());
        w->resize(half);
        QApplication::sendEvent(w, &resize);
        shown = w->Image->size();
        QTest::mouseClick(w->windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(301, 203));
    });
    QCOMPARE(shown, QGuiApplication::primaryScreen()->geometry().size() / 2);
    QCOMPARE(d.disagreement(PatternColor(602, 406)), QString());
}

QTEST_MAIN(TestCaptureForm)
#include "tst_captureform.moc"
