#include "controls/GroupBox.h"
#include "platform/Resources.h"
#include "screen/PickCursor.h"

#include <QBitmap>
#include <QFile>
#include <QLabel>
#include <QStyleFactory>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Fills BOX with a line of text, sized to it, as in the program's windows.
QImage DrawnBox(QGroupBox& box, const QString& title, bool checkable) {
    box.setTitle(title);
    box.setCheckable(checkable);
    auto* layout = new QVBoxLayout(&box);
    layout->addWidget(new QLabel(QStringLiteral("Some text"), &box));
    box.resize(160, 90);
    return box.grab().toImage();
}

// Whether this process has loaded one of Qt's image format plugins.
bool ImagePluginLoaded() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    return maps.readAll().contains("/imageformats/");
}

} // namespace

class TestCursors : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void picturesLoadNoImagePlugin();
    void groupBoxFrameAsTheStyleDrawsIt_data();
    void groupBoxFrameAsTheStyleDrawsIt();
    void pickCursor();
    void appIcon();
};

void TestCursors::initTestCase() {
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

// The program's own pictures and a group box's frame are read by Qt's own
// handlers. Loading the image plugins (with Qt's SVG support and libjpeg)
// would cost start-up time and memory for pictures nobody asked for. Runs
// first: a plain group box drawn later loads them.
void TestCursors::picturesLoadNoImagePlugin() {
    if (!QFile::exists(QStringLiteral("/proc/self/maps")))
        QSKIP("this system does not list the loaded libraries");
    QVERIFY(!ImagePluginLoaded());
    QVERIFY(!AppIcon().pixmap(QSize(32, 32)).isNull());
    QVERIFY(!LoadPickCursor().bitmap().isNull());
    TGroupBox box;
    QVERIFY(!DrawnBox(box, QStringLiteral("Title"), false).isNull());
    QVERIFY2(!ImagePluginLoaded(), "an image plugin was loaded");
}

void TestCursors::groupBoxFrameAsTheStyleDrawsIt_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("checkable");
    QTest::newRow("titled") << QStringLiteral("&Settings") << false;
    QTest::newRow("untitled") << QString() << false;
    QTest::newRow("untitled, checkable") << QString() << true;
    QTest::newRow("titled, checkable") << QStringLiteral("Slots") << true;
}

// Pixel for pixel what the style draws for a plain group box.
void TestCursors::groupBoxFrameAsTheStyleDrawsIt() {
    QFETCH(QString, title);
    QFETCH(bool, checkable);
    TGroupBox ours;
    QGroupBox plain;
    const QImage drawn = DrawnBox(ours, title, checkable);
    const QImage expected = DrawnBox(plain, title, checkable);
    QCOMPARE(drawn.size(), expected.size());
    QVERIFY(drawn == expected);
}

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
