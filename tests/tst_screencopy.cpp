// A Wayland desktop's pictures: the compositor's copy of each output where it
// offers one, the portal elsewhere and after a failed copy; the copy's
// pixels and scale; a copy that still shows the program's hidden window.

#include "screen/ScreenCopy.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QtTest>

#include <cstdint>
#include <vector>

namespace {

// Feeds made-up frames, sizes and copy results to the screen copy functions and checks what comes
// back. The pixel, scale and choice tests take their rows from a _data slot. The tests of a whole
// capture pass lambdas in place of the compositor and the portal, so call counts show which source
// was asked and how often. What outlives a single test is process-wide: the message handler, the
// environment variable and the failure reasons already logged, so guards restore the first two and
// the tests use reasons of their own.
constexpr std::uint32_t kArgb8888 = 0;
constexpr std::uint32_t kXrgb8888 = 1;
constexpr std::uint32_t kXbgr8888 = 0x34324258;
constexpr std::uint32_t kAbgr8888 = 0x34324241;

// Collects the warnings logged while it lives.
class WarningLog {
public:
    // Only one instance may live at a time: a second one would take over Active() and leave it
    // null when it goes.
    WarningLog() : previous_(qInstallMessageHandler(Handler)) { Active() = this; }
    // The handler goes back first, so no message can reach Handler through a pointer to a dying
    // object.
    ~WarningLog() {
        qInstallMessageHandler(previous_);
        Active() = nullptr;
    }
    QStringList warnings;

private:
    // Qt's message handler is a plain function with no user argument, so the current log has to be
    // found through a static.
    static WarningLog*& Active() {
        static WarningLog* log = nullptr;
        return log;
    }
    // Nothing is passed on to previous_: while a log lives, messages of other types are dropped
    // and warnings end up just in the list.
    static void Handler(QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtWarningMsg && Active())
            Active()->warnings << message;
    }
    QtMessageHandler previous_;
};

// Sets an environment variable (or removes it, for a null value) while it
// lives.
class EnvironmentGuard {
public:
    // The old state is read in the initializers, before the body changes the variable. A null
    // value removes it, while an empty but non-null one sets it to an empty string. The name is
    // kept as a pointer, so it must outlive the guard; the tests pass literals.
    EnvironmentGuard(const char* name, const QByteArray& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    // had_ decides, not old_, so a variable that was set but empty comes back empty instead of
    // being removed.
    ~EnvironmentGuard() {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

// One picture per screen, each of one color.
std::vector<QImage> PlainPictures(const QList<QScreen*>& screens, QRgb color) {
    std::vector<QImage> pictures;
    for (const QScreen* screen : screens) {
        // The size is the screen's geometry in Qt's logical pixels, and the picture keeps a device
        // pixel ratio of 1.
        QImage picture(screen->geometry().size(), QImage::Format_RGB32);
        picture.fill(color);
        pictures.push_back(picture);
    }
    return pictures;
}

} // namespace

// QtTest runs each private slot as a test, except that a slot ending in _data fills the table for
// the slot it is named after.
class TestScreenCopy : public QObject {
    Q_OBJECT
private slots:
    void sharedMemory_data();
    void sharedMemory();
    void outputScale_data();
    void outputScale();
    void choice_data();
    void choice();
    void failureLoggedOnce();
    void hiddenWindowInCopy();
};

void TestScreenCopy::sharedMemory_data() {
    QTest::addColumn<quint32>("format");
    QTest::addColumn<int>("padding"); // bytes after each row
    QTest::addColumn<bool>("yInverted");
    QTest::addColumn<bool>("read");

    QTest::newRow("xrgb8888") << quint32(kXrgb8888) << 0 << false << true;
    QTest::newRow("argb8888, rows padded") << quint32(kArgb8888) << 12 << false << true;
    QTest::newRow("xbgr8888") << quint32(kXbgr8888) << 0 << false << true;
    QTest::newRow("abgr8888, y inverted") << quint32(kAbgr8888) << 4 << true << true;
    QTest::newRow("xrgb8888, y inverted") << quint32(kXrgb8888) << 0 << true << true;
    // A format with two bytes per pixel is not converted; the result must be a null picture.
    QTest::newRow("rgb565") << quint32(0x36314752) << 0 << false << false;
    // Five pixels need 20 bytes but the stride is 16, so the frame must be refused, not read with
    // overlapping rows.
    QTest::newRow("stride shorter than a row") << quint32(kXrgb8888) << -4 << false << false;
}

// Each pixel of a 5x3 frame names its place; the alpha byte is junk.
void TestScreenCopy::sharedMemory() {
    QFETCH(quint32, format);
    QFETCH(int, padding);
    QFETCH(bool, yInverted);
    QFETCH(bool, read);
    const QSize size(5, 3);
    const int stride = size.width() * 4 + padding;
    const bool swapped = format == kXbgr8888 || format == kAbgr8888;
    // Red steps by 40 per column and green by 70 per row, so a shifted, flipped or channel-swapped
    // pixel gives another color. The largest values, 161, 142 and 31 at (4, 2), still fit in a
    // byte.
    auto color = [](int x, int y) { return qRgb(40 * x + 1, 70 * y + 2, 3 * x + 5 * y + 9); };
    // The 16 spare bytes are for the short stride: its rows start at 0, 16 and 32, and the last
    // one is written up to byte 52, past the 48 that three strides give.
    std::vector<uchar> memory(std::size_t(stride) * std::size_t(size.height()) + 16, 0xAB);
    for (int y = 0; y < size.height(); ++y) {
        // In an inverted frame the top row is stored last: y = 0 goes to memory row 2. The
        // paddings are multiples of 4, which keeps the rows aligned for 32-bit writes.
        auto* row = reinterpret_cast<std::uint32_t*>(
            memory.data() +
            std::size_t(yInverted ? size.height() - 1 - y : y) * std::size_t(stride));
        for (int x = 0; x < size.width(); ++x) {
            const QRgb c = color(x, y);
            const std::uint32_t junk = std::uint32_t(0x11 * (x + 1)) << 24;
            // Pixel (1, 0) has red 41, green 2, blue 12 and junk 0x22: it is stored as 0x220C0229
            // when swapped and as 0x2229020C otherwise.
            row[x] =
                junk | (swapped ? (qBlue(c) << 16) | (qGreen(c) << 8) | qRed(c) : (c & 0xFFFFFF));
        }
    }
    const QImage picture = PictureFromSharedMemory(memory.data(), size, stride, format, yInverted);
    QCOMPARE(!picture.isNull(), read);
    if (!read)
        return;
    QCOMPARE(picture.size(), size);
    QCOMPARE(picture.format(), QImage::Format_RGB32);
    // An RGB32 picture reads back as opaque, whatever the junk byte was.
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            QCOMPARE(picture.pixel(x, y), color(x, y) | 0xFF000000);
}

void TestScreenCopy::outputScale_data() {
    QTest::addColumn<QSize>("device");
    QTest::addColumn<QSize>("logical");
    QTest::addColumn<qreal>("qtRatio");
    // 0 means that no scale fits the two sizes.
    QTest::addColumn<qreal>("scale");

    QTest::newRow("1") << QSize(1280, 720) << QSize(1280, 720) << 1.0 << 1.0;
    QTest::newRow("2") << QSize(2560, 1440) << QSize(1280, 720) << 2.0 << 2.0;
    // Qt rounds a fractional scale up to the next whole one.
    QTest::newRow("1.5, logical size rounded down")
        << QSize(1280, 720) << QSize(853, 480) << 2.0 << 1.5;
    QTest::newRow("1.5, logical size rounded up")
        << QSize(1280, 720) << QSize(854, 480) << 2.0 << 1.5;
    QTest::newRow("1.25") << QSize(1920, 1080) << QSize(1536, 864) << 2.0 << 1.25;
    // The plain quotients are about 1.7510 and 1.7505, since the logical size was rounded down;
    // the answer must still be 1.75.
    QTest::newRow("1.75") << QSize(2560, 1600) << QSize(1462, 914) << 2.0 << 1.75;
    // The width gives 1 and the height gives 2, so the sizes cannot belong to the same output.
    QTest::newRow("the copy of another screen")
        << QSize(1280, 720) << QSize(1280, 360) << 1.0 << 0.0;
    QTest::newRow("no copy") << QSize() << QSize(1280, 720) << 1.0 << 0.0;
}

void TestScreenCopy::outputScale() {
    QFETCH(QSize, device);
    QFETCH(QSize, logical);
    QFETCH(qreal, qtRatio);
    QFETCH(qreal, scale);
    // Comparison of reals in QCOMPARE allows only a tiny relative error, so 1280 / 853 = 1.5006
    // would not pass for 1.5.
    QCOMPARE(OutputScale(device, logical, qtRatio), scale);
}

// The first three columns are the input, the last three the expected outcome.
void TestScreenCopy::choice_data() {
    QTest::addColumn<bool>("offered");
    QTest::addColumn<bool>("copies");
    QTest::addColumn<QByteArray>("forcePortal"); // null: not set
    QTest::addColumn<bool>("copyAsked");
    QTest::addColumn<bool>("fromCopy");
    QTest::addColumn<int>("warnings");

    QTest::newRow("offered") << true << true << QByteArray() << true << true << 0;
    // A compositor without the feature is no failure: the portal takes over without a warning.
    QTest::newRow("not offered") << false << false << QByteArray() << true << false << 0;
    QTest::newRow("offered, the portal forced")
        << true << true << QByteArray("1") << false << false << 0;
    QTest::newRow("offered, the switch at 0")
        << true << true << QByteArray("0") << true << true << 0;
    QTest::newRow("offered, the copy fails") << true << false << QByteArray() << true << false << 1;
}

// The copy where offered, the portal otherwise; the portal's own answer,
// failure included, is what the capture gets then.
void TestScreenCopy::choice() {
    QFETCH(bool, offered);
    QFETCH(bool, copies);
    QFETCH(QByteArray, forcePortal);
    QFETCH(bool, copyAsked);
    QFETCH(bool, fromCopy);
    QFETCH(int, warnings);
    const EnvironmentGuard env("KROMLO_FORCE_PORTAL", forcePortal);
    const QList<QScreen*> screens = QGuiApplication::screens();
    // A reason is logged once, so each row needs its own; a shared one could already have been
    // told of.
    const QString reason = QStringLiteral("the copy failed in row %1").arg(QTest::currentDataTag());
    int copyCalls = 0;
    int portalCalls = 0;
    WarningLog log;
    // Starts at a value the fake portal never sets, so NoAnswer at the end must have come from the
    // portal.
    GrabFailure failure = GrabFailure::Refused;
    const std::vector<QImage> pictures = FreezeWaylandDesktop(
        screens, failure,
        [&](const QList<QScreen*>& asked) {
            ++copyCalls;
            ScreenCopy copy;
            copy.offered = offered;
            if (copies)
                copy.pictures = PlainPictures(asked, qRgb(1, 2, 3));
            else if (offered)
                copy.failure = reason;
            return copy;
        },
        [&](const QList<QScreen*>&, GrabFailure& why) {
            ++portalCalls;
            why = GrabFailure::NoAnswer;
            return std::vector<QImage>();
        });
    QCOMPARE(copyCalls, copyAsked ? 1 : 0);
    QCOMPARE(portalCalls, fromCopy ? 0 : 1);
    QCOMPARE(pictures.size(), fromCopy ? std::size_t(screens.size()) : std::size_t(0));
    if (fromCopy)
        QCOMPARE(pictures.front().pixel(0, 0), qRgb(1, 2, 3));
    else
        QCOMPARE(failure, GrabFailure::NoAnswer);
    QCOMPARE(log.warnings.size(), warnings);
    if (warnings)
        QVERIFY2(log.warnings.front().contains(reason), qPrintable(log.warnings.front()));
}

// A copy that fails the same way at every capture is told of once; another
// reason is news.
void TestScreenCopy::failureLoggedOnce() {
    const EnvironmentGuard env("KROMLO_FORCE_PORTAL", QByteArray());
    const QList<QScreen*> screens = QGuiApplication::screens();
    QString reason = QStringLiteral("output HEADLESS-9 is rotated or flipped");
    // The lambda holds reason by reference, so the new text assigned further down reaches the next
    // capture.
    const ScreenCopier failing = [&](const QList<QScreen*>&) {
        ScreenCopy copy;
        copy.offered = true;
        copy.failure = reason;
        return copy;
    };
    int portalCalls = 0;
    const PortalFreezer portal = [&](const QList<QScreen*>& asked, GrabFailure&) {
        ++portalCalls;
        return PlainPictures(asked, qRgb(9, 9, 9));
    };
    WarningLog log;
    GrabFailure failure = GrabFailure::Refused;
    for (int i = 0; i < 3; ++i)
        QCOMPARE(FreezeWaylandDesktop(screens, failure, failing, portal).size(),
                 std::size_t(screens.size()));
    reason = QStringLiteral("the compositor did not copy output HEADLESS-9");
    FreezeWaylandDesktop(screens, failure, failing, portal);
    // Three captures with the first reason and one with the second each fall back to the portal,
    // yet only two warnings result.
    QCOMPARE(portalCalls, 4);
    QCOMPARE(log.warnings.size(), 2);
    QVERIFY(log.warnings[0].contains(QLatin1String("rotated or flipped")));
    QVERIFY(log.warnings[1].contains(QLatin1String("did not copy output")));
}

// The window that started the capture is hidden, but the compositor's first
// copy still shows it (at another place than Qt knows: a Wayland client does
// not learn where its window stands): the copy is taken again.
void TestScreenCopy::hiddenWindowInCopy() {
    const EnvironmentGuard env("KROMLO_FORCE_PORTAL", QByteArray());
    QLabel window(QStringLiteral("Kromlo: the main window,\nwith lines of text\nand edges "
                                 "on every\nline of it, from top\nto bottom"));
    window.setStyleSheet(QStringLiteral("background: #c0c0c0; color: black; padding: 6px"));
    window.resize(320, 160);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(50);
    // The widget renders itself here, so the look does not depend on what the compositor shows.
    const QImage look = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    window.hide();

    const QList<QScreen*> screens = QGuiApplication::screens();
    std::vector<QImage> showing = PlainPictures(screens, qRgb(48, 64, 80));
    {
        QPainter painter(&showing.front());
        painter.drawImage(QPoint(37, 29), look); // not where Qt put it
    }
    // The label is not passed in: the check has to find the hidden window by itself.
    QVERIFY(PicturesShowHiddenWindows(screens, showing));
    const std::vector<QImage> clear = PlainPictures(screens, qRgb(48, 64, 80));
    QVERIFY(!PicturesShowHiddenWindows(screens, clear));
    // Some of its tiles alike (another window in the same style) are not the
    // window: its top lines alone do not count.
    std::vector<QImage> topLines = PlainPictures(screens, qRgb(48, 64, 80));
    {
        QPainter painter(&topLines.front());
        // Two fifths of the height, 64 of 160 rows at a ratio of 1.
        painter.drawImage(QPoint(200, 150), look.copy(0, 0, look.width(), look.height() * 2 / 5));
    }
    QVERIFY(!PicturesShowHiddenWindows(screens, topLines));
    // A picture at another scale than the window's cannot tell.
    std::vector<QImage> scaled = showing;
    // Changes the copy alone; showing keeps its ratio and is used again below.
    scaled.front().setDevicePixelRatio(1.5);
    QVERIFY(!PicturesShowHiddenWindows(screens, scaled));

    int copies = 0;
    GrabFailure failure = GrabFailure::Refused;
    const std::vector<QImage> pictures = FreezeWaylandDesktop(
        screens, failure,
        [&](const QList<QScreen*>&) {
            ScreenCopy copy;
            copy.offered = true;
            // The first two copies show the window and the third is clear, so one retry is not
            // enough to pass.
            copy.pictures = ++copies < 3 ? showing : clear;
            return copy;
        },
        [](const QList<QScreen*>&, GrabFailure&) { return std::vector<QImage>(); });
    // The fake portal returns no pictures, so giving up on the copies would fail the size check
    // that follows.
    QCOMPARE(copies, 3);
    QCOMPARE(pictures.size(), clear.size());
    QCOMPARE(pictures.front(), clear.front());
}

// QLabel needs a QApplication, which QTEST_MAIN creates in a build with Qt Widgets. The moc file
// is included because the Q_OBJECT class is defined in this source file, and it must come after
// the class.
QTEST_MAIN(TestScreenCopy)
#include "tst_screencopy.moc"
