// One picture of the whole desktop, as the desktop portal gives it, cut into
// the screens' pictures; and the screens read one by one.

#include "TestSupport.h"
#include "screen/FrozenScreens.h"
#include "screen/ScreenGrab.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtTest>

namespace {

// Every picture pixel names its place, with neighbours far apart in color.
QRgb Sharp(int x, int y) {
    return qRgb((x * 73) & 255, (y * 151) & 255, ((x ^ y) * 29) & 255);
}

QImage SharpPicture(QSize size) {
    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            picture.setPixel(x, y, Sharp(x, y));
    return picture;
}

using Places = std::vector<ScreenPlace>;

} // namespace

Q_DECLARE_METATYPE(Places)

class TestFrozenScreens : public QObject {
    Q_OBJECT
private slots:
    void split_data();
    void split();
    void nothingToSplit();
    void eachScreen();
};

void TestFrozenScreens::split_data() {
    QTest::addColumn<QSize>("desktop"); // the portal's picture
    QTest::addColumn<Places>("places");
    QTest::addColumn<QList<QRect>>("parts");  // each screen's part of the picture
    QTest::addColumn<QList<QSize>>("sizes");  // each screen's picture
    QTest::addColumn<QList<qreal>>("ratios"); // and its devicePixelRatio

    QTest::newRow("one screen") << QSize(800, 600) << Places{{QRect(0, 0, 800, 600), 1}}
                                << QList<QRect>{QRect(0, 0, 800, 600)}
                                << QList<QSize>{QSize(800, 600)} << QList<qreal>{1};
    // Logical 0,0 800x600 at 1 and 800,0 400x300 at 2: the picture comes at
    // 2, the first screen enlarged.
    QTest::newRow("scales 1 and 2")
        << QSize(2400, 1200) << Places{{QRect(0, 0, 800, 600), 1}, {QRect(800, 0, 400, 300), 2}}
        << QList<QRect>{QRect(0, 0, 1600, 1200), QRect(1600, 0, 800, 600)}
        << QList<QSize>{QSize(800, 600), QSize(800, 600)} << QList<qreal>{1, 2};
    // The second screen left of the first and higher up: the layout starts
    // at its corner.
    QTest::newRow("screen left and above")
        << QSize(1200, 700) << Places{{QRect(0, 0, 800, 600), 1}, {QRect(-400, -100, 400, 300), 1}}
        << QList<QRect>{QRect(400, 100, 800, 600), QRect(0, 0, 400, 300)}
        << QList<QSize>{QSize(800, 600), QSize(400, 300)} << QList<qreal>{1, 1};
    // Scale 1.5, which Qt counts as 2: the picture's pixels are the
    // screen's device pixels; 853 logical pixels are 1280 device pixels.
    QTest::newRow("fractional scale")
        << QSize(1280, 720) << Places{{QRect(0, 0, 853, 480), 2}}
        << QList<QRect>{QRect(0, 0, 1280, 720)} << QList<QSize>{QSize(1280, 720)}
        << QList<qreal>{1280.0 / 853};
    // A picture at less than the screen's scale keeps its pixels.
    QTest::newRow("picture below the screen's scale")
        << QSize(400, 300) << Places{{QRect(0, 0, 400, 300), 2}}
        << QList<QRect>{QRect(0, 0, 400, 300)} << QList<QSize>{QSize(400, 300)} << QList<qreal>{1};
}

// Each screen gets its part: as it is where the picture has the screen's
// scale or less, every pixel exact; shrunk to the screen's device pixels
// where the picture's scale is higher, each pixel then the mean of the
// picture pixels it covers.
void TestFrozenScreens::split() {
    QFETCH(QSize, desktop);
    QFETCH(Places, places);
    QFETCH(QList<QRect>, parts);
    QFETCH(QList<QSize>, sizes);
    QFETCH(QList<qreal>, ratios);
    const QImage picture = SharpPicture(desktop);

    const std::vector<QImage> screens = SplitDesktopPicture(picture, places);

    QCOMPARE(int(screens.size()), int(places.size()));
    for (int i = 0; i < int(screens.size()); ++i) {
        const QImage& screen = screens[std::size_t(i)];
        QCOMPARE(screen.size(), sizes[i]);
        QCOMPARE(screen.format(), QImage::Format_RGB32);
        QVERIFY2(qAbs(screen.devicePixelRatio() - ratios[i]) < 1e-6,
                 qPrintable(QString::number(screen.devicePixelRatio())));
        const QRect part = parts[i];
        const int step = part.width() / screen.width(); // picture pixels a screen pixel covers
        for (int y = 0; y < screen.height(); ++y) {
            for (int x = 0; x < screen.width(); ++x) {
                int sum[3] = {0, 0, 0};
                for (int dy = 0; dy < step; ++dy) {
                    for (int dx = 0; dx < step; ++dx) {
                        const QRgb p =
                            picture.pixel(part.x() + x * step + dx, part.y() + y * step + dy);
                        sum[0] += qRed(p);
                        sum[1] += qGreen(p);
                        sum[2] += qBlue(p);
                    }
                }
                const QRgb got = screen.pixel(x, y);
                const int n = step * step;
                const int tolerance = step == 1 ? 0 : 1; // the mean, rounded either way
                const bool near = qAbs(qRed(got) - sum[0] / double(n)) <= tolerance &&
                                  qAbs(qGreen(got) - sum[1] / double(n)) <= tolerance &&
                                  qAbs(qBlue(got) - sum[2] / double(n)) <= tolerance;
                if (!near)
                    QFAIL(qPrintable(QStringLiteral("screen %1 pixel %2,%3 is %4")
                                         .arg(i)
                                         .arg(x)
                                         .arg(y)
                                         .arg(got & 0xFFFFFF, 6, 16, QLatin1Char('0'))));
            }
        }
    }
}

void TestFrozenScreens::nothingToSplit() {
    QVERIFY(SplitDesktopPicture(QImage(), Places{{QRect(0, 0, 8, 8), 1}}).empty());
    QVERIFY(SplitDesktopPicture(SharpPicture(QSize(8, 8)), Places{}).empty());
}

// The screens read one by one; one that gives nothing makes the whole
// capture give nothing.
void TestFrozenScreens::eachScreen() {
    const QList<QScreen*> screens = QGuiApplication::screens();
    QVERIFY(!screens.isEmpty());
    int grabs = 0;
    {
        const HookGuard sharp(SetScreenGrabHookForTesting, [&grabs](QScreen* screen) {
            ++grabs;
            QImage picture = SharpPicture(DeviceGeometry(screen).size());
            picture.setDevicePixelRatio(screen->devicePixelRatio());
            return picture;
        });
        const std::vector<QImage> pictures = GrabScreensOneByOne(screens);
        QCOMPARE(grabs, int(screens.size()));
        QCOMPARE(int(pictures.size()), int(screens.size()));
        QCOMPARE(pictures[0].size(), DeviceGeometry(screens[0]).size());
    }
    const HookGuard unreadable(SetScreenGrabHookForTesting, [](QScreen*) { return QImage(); });
    QVERIFY(GrabScreensOneByOne(screens).empty());
}

QTEST_MAIN(TestFrozenScreens)
#include "tst_frozenscreens.moc"
