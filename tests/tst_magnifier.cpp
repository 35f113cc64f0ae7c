// The capture's magnifier: what it shows and where (LayOutMagnifier), and how
// the control draws it.

#include "TestSupport.h"

#include "controls/Magnifier.h"

#include <QPainter>
#include <QtTest>

namespace {

// Every device pixel names its own place on the desktop: red is x's low byte,
// green y's low byte, blue the high nibbles of x (low) and y (high).
QRgb PatternPixel(int x, int y) {
    return qRgb(x & 0xFF, y & 0xFF, (x >> 8) | ((y >> 8) << 4));
}

// The frozen picture of a screen at `screenRect` (desktop device pixels),
// at `ratio` device pixels per logical pixel.
QImage PatternPicture(const QRect& screenRect, qreal ratio) {
    QImage picture(screenRect.size(), QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, PatternPixel(screenRect.x() + x, screenRect.y() + y));
    picture.setDevicePixelRatio(ratio);
    return picture;
}

QString Hex(QRgb pixel) {
    return QStringLiteral("%1").arg(pixel & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
}

} // namespace

class TestMagnifier : public QObject {
    Q_OBJECT
private slots:
    void contents_data();
    void contents();
    void frameContrasts_data();
    void frameContrasts();
    void drawn_data();
    void drawn();
    void offThePicture();
};

void TestMagnifier::contents_data() {
    QTest::addColumn<QRect>("screen"); // desktop device pixels
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QPoint>("device"); // the hot spot, desktop device pixels
    const QRect first(0, 0, 1024, 768);
    const QRect second(1024, 0, 1600, 1200); // 800 x 600 logical at scale 2
    for (const auto& [name, screen, ratio] :
         {std::tuple{"scale 1", first, 1.0}, std::tuple{"scale 2", second, 2.0}}) {
        const QPoint o = screen.topLeft();
        const QPoint far = screen.bottomRight();
        QTest::addRow("%s top-left corner", name) << screen << ratio << o;
        QTest::addRow("%s bottom-right corner", name) << screen << ratio << far;
        QTest::addRow("%s top-right corner", name) << screen << ratio << QPoint(far.x(), o.y());
        QTest::addRow("%s bottom-left corner", name) << screen << ratio << QPoint(o.x(), far.y());
        QTest::addRow("%s left edge", name) << screen << ratio << o + QPoint(0, 301);
        QTest::addRow("%s right edge, odd", name) << screen << ratio << QPoint(far.x(), 377);
        QTest::addRow("%s near the bottom", name)
            << screen << ratio << QPoint(o.x() + 455, far.y() - 30);
        QTest::addRow("%s middle, odd", name) << screen << ratio << o + QPoint(301, 203);
        QTest::addRow("%s middle, even", name) << screen << ratio << o + QPoint(500, 400);
    }
}

// The middle of the magnifier is the picture's device pixel under the hot
// spot and its neighbours lie round it as on the screen; the text names that
// pixel; the magnifier lies inside the screen, clear of the hot spot.
void TestMagnifier::contents() {
    QFETCH(QRect, screen);
    QFETCH(qreal, ratio);
    QFETCH(QPoint, device);
    const QImage picture = PatternPicture(screen, ratio);
    const MagnifierView view = LayOutMagnifier(picture, device, screen);
    QVERIFY(!view.isNull());
    QCOMPARE(view.device, device);
    const QRgb expected = PatternPixel(device.x(), device.y());
    QCOMPARE(Hex(view.centre), Hex(expected));
    QCOMPARE(view.pixels.size(), QSize(kMagnifierSpan, kMagnifierSpan));
    const int half = kMagnifierSpan / 2;
    for (int dy = -half; dy <= half; ++dy)
        for (int dx = -half; dx <= half; ++dx) {
            const QPoint at = device + QPoint(dx, dy);
            const QRgb shown = view.pixels.pixel(half + dx, half + dy);
            if (screen.contains(at))
                QCOMPARE(Hex(shown) + (qAlpha(shown) == 255 ? "" : " see-through"),
                         Hex(PatternPixel(at.x(), at.y())));
            else
                QCOMPARE(qAlpha(shown), 0);
        }
    QCOMPARE(view.hexLine, Hex(expected));
    QCOMPARE(view.placeLine, QStringLiteral("at %1, %2").arg(device.x()).arg(device.y()));
    QCOMPARE(view.text, view.hexLine + QLatin1Char(' ') + view.placeLine);

    // In the window's logical pixels, whose top-left corner is the screen's.
    const QRect window(QPoint(0, 0), (QSizeF(screen.size()) / ratio).toSize());
    QVERIFY2(window.contains(view.rect), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                        .arg(view.rect.x())
                                                        .arg(view.rect.y())
                                                        .arg(view.rect.width())
                                                        .arg(view.rect.height())));
    const QPointF hotSpot = QPointF(device - screen.topLeft()) / ratio;
    const QRectF hotPixel(hotSpot, QSizeF(1 / ratio, 1 / ratio));
    QVERIFY(!QRectF(view.rect).intersects(hotPixel));
    QCOMPARE(view.rect.size(), MagnifierSize());
    QVERIFY(view.rect.contains(view.zoom) && view.rect.contains(view.lines));
    QCOMPARE(view.zoom.size(),
             QSize(kMagnifierSpan * kMagnifierZoom, kMagnifierSpan * kMagnifierZoom));
    QCOMPARE(view.framed, QRect(view.zoom.topLeft() + QPoint(half, half) * kMagnifierZoom,
                                QSize(kMagnifierZoom, kMagnifierZoom)));
    QVERIFY(view.lines.top() > view.zoom.bottom());
}

void TestMagnifier::frameContrasts_data() {
    QTest::addColumn<QRgb>("pixel");
    QTest::addColumn<QRgb>("frame");
    QTest::newRow("white") << qRgb(255, 255, 255) << qRgb(0, 0, 0);
    QTest::newRow("black") << qRgb(0, 0, 0) << qRgb(255, 255, 255);
    QTest::newRow("yellow") << qRgb(255, 255, 0) << qRgb(0, 0, 0);
    QTest::newRow("blue") << qRgb(0, 0, 255) << qRgb(255, 255, 255);
    QTest::newRow("mid grey, light side") << qRgb(128, 128, 128) << qRgb(0, 0, 0);
    QTest::newRow("dark grey") << qRgb(100, 100, 100) << qRgb(255, 255, 255);
}

void TestMagnifier::frameContrasts() {
    QFETCH(QRgb, pixel);
    QFETCH(QRgb, frame);
    QImage picture(40, 40, QImage::Format_RGB32);
    picture.fill(pixel);
    const MagnifierView view = LayOutMagnifier(picture, QPoint(20, 20), picture.rect());
    QCOMPARE(Hex(view.frameColor), Hex(frame));
}

void TestMagnifier::drawn_data() {
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QPoint>("device");
    QTest::newRow("scale 1") << 1.0 << QPoint(301, 203);
    QTest::newRow("scale 2, odd pixel") << 2.0 << QPoint(301, 203);
    QTest::newRow("scale 2, at the corner") << 2.0 << QPoint(0, 0);
}

// Drawn at the screen's scale: the framed square is the hot spot's pixel,
// flat, ringed in the frame color; each neighbour is a flat square of its own
// pixel.
void TestMagnifier::drawn() {
    QFETCH(qreal, ratio);
    QFETCH(QPoint, device);
    const QRect screen(0, 0, 800, 600);
    const MagnifierView view = LayOutMagnifier(PatternPicture(screen, ratio), device, screen);
    QWidget window;
    window.resize(QSizeF(QSizeF(screen.size()) / ratio).toSize());
    TMagnifier magnifier(&window);
    magnifier.setView(view);
    QCOMPARE(magnifier.geometry(), view.rect);
    QVERIFY(!magnifier.isHidden());
    QVERIFY(magnifier.testAttribute(Qt::WA_TransparentForMouseEvents));

    QImage shown((QSizeF(view.rect.size()) * ratio).toSize(), QImage::Format_RGB32);
    shown.setDevicePixelRatio(ratio);
    shown.fill(Qt::magenta);
    magnifier.render(&shown);
    // Device pixels of `shown` in a logical square of the magnifier.
    const auto square = [&](const QRect& logical) {
        const QRect r = logical.translated(-view.rect.topLeft());
        return QRect((QPointF(r.topLeft()) * ratio).toPoint(), (QSizeF(r.size()) * ratio).toSize());
    };
    const auto flat = [&](const QRect& area, QRgb color) {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if ((shown.pixel(x, y) & 0xFFFFFF) != (color & 0xFFFFFF))
                    return QStringLiteral("%1 at %2,%3, not %4")
                        .arg(Hex(shown.pixel(x, y)))
                        .arg(x)
                        .arg(y)
                        .arg(Hex(color));
        return QString();
    };
    QCOMPARE(flat(square(view.framed), view.centre), QString());
    const QRect ring =
        view.framed.adjusted(-kMagnifierFrame, -kMagnifierFrame, kMagnifierFrame, kMagnifierFrame);
    QCOMPARE(
        flat(square(QRect(ring.topLeft(), QSize(ring.width(), kMagnifierFrame))), view.frameColor),
        QString());
    QCOMPARE(flat(square(QRect(ring.bottomLeft() - QPoint(0, kMagnifierFrame - 1),
                               QSize(ring.width(), kMagnifierFrame))),
                  view.frameColor),
             QString());
    // Two squares away from the middle, clear of the frame.
    for (const QPoint step : {QPoint(-2, 0), QPoint(2, 0), QPoint(0, -2), QPoint(0, 2)}) {
        const QPoint at = device + step;
        if (!screen.contains(at))
            continue;
        const QRgb expected = PatternPixel(at.x(), at.y());
        QCOMPARE(flat(square(view.framed.translated(step * kMagnifierZoom)), expected), QString());
    }
    // The text band is drawn, with light letters on it.
    bool lettered = false;
    const QRect band = square(view.lines);
    for (int y = band.top(); y <= band.bottom() && !lettered; ++y)
        for (int x = band.left(); x <= band.right() && !lettered; ++x)
            lettered = qGray(shown.pixel(x, y)) > 200;
    QVERIFY(lettered);
}

void TestMagnifier::offThePicture() {
    const QImage picture = PatternPicture(QRect(100, 0, 50, 40), 1.0);
    QVERIFY(LayOutMagnifier(picture, QPoint(99, 10), QRect(100, 0, 50, 40)).isNull());
    QVERIFY(LayOutMagnifier(picture, QPoint(150, 10), QRect(100, 0, 50, 40)).isNull());
    QVERIFY(!LayOutMagnifier(picture, QPoint(149, 39), QRect(100, 0, 50, 40)).isNull());
    TMagnifier magnifier;
    magnifier.setView(LayOutMagnifier(picture, QPoint(120, 10), QRect(100, 0, 50, 40)));
    magnifier.setView(MagnifierView());
    QVERIFY(magnifier.isHidden());
}

QTEST_MAIN(TestMagnifier)
#include "tst_magnifier.moc"
