#include "platform/Resources.h"
#include "screen/PickCursor.h"

#include <QBitmap>
#include <QtTest>

class TestCursors : public QObject {
    Q_OBJECT
private slots:
    void pickCursor();
    void appIcon();
};

// 32 x 32, hot spot at the bottom-left pixel, which is the dropper's opaque
// black tip; the opposite corner is see-through.
void TestCursors::pickCursor() {
    const QCursor cursor = LoadPickCursor();
    QCOMPARE(cursor.hotSpot(), QPoint(0, 31));
    const QImage bitmap = cursor.bitmap().toImage().convertToFormat(QImage::Format_Mono);
    const QImage mask = cursor.mask().toImage().convertToFormat(QImage::Format_Mono);
    QCOMPARE(bitmap.size(), QSize(32, 32));
    QCOMPARE(mask.size(), QSize(32, 32));
    // In a cursor bitmap color1 (black) is the set bit; the mask's set bits are opaque.
    QCOMPARE(QColor(bitmap.pixel(0, 31)), QColor(Qt::black));
    QCOMPARE(QColor(mask.pixel(0, 31)), QColor(Qt::black));
    QCOMPARE(QColor(mask.pixel(0, 0)), QColor(Qt::white));
}

void TestCursors::appIcon() {
    const QIcon icon = AppIcon();
    QVERIFY(!icon.isNull());
    const QImage small = icon.pixmap(QSize(32, 32)).toImage();
    QCOMPARE(small.size(), QSize(32, 32));
    QVERIFY(small.pixelColor(16, 16).alpha() == 255);
}

QTEST_MAIN(TestCursors)
#include "tst_cursors.moc"
