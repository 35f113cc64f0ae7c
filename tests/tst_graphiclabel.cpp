/*
 * Checks a label that paints its caption with an optional shadow and gradient. Each effect is
 * tried first as a pixel pass alone, on small images whose expected pixels are worked out by hand,
 * and then on a shown label through grabs of it. The shadow pass reads a mask that is white except
 * for the caption's ink; the gradient pass recolors pixels that equal the font color. Further
 * tests cover when a setter paints, what shows behind a transparent label, sizing by the caption,
 * and mouse presses. Several share a window with a backdrop below the label.
 */
#include "color/SystemColors.h"
#include "controls/TExtLbl.h"

#include <QPainter>
#include <QtTest>

#include <climits>

namespace {

// The top byte of a QRgb is alpha, which can differ between a grab and a plain color value, so
// comparisons drop it.
QRgb Rgb(QRgb pixel) {
    return pixel & 0x00FFFFFF;
}

// Integer division rounds down, as the real shadow has to: 255 becomes 127, not 128.
QRgb Halved(QRgb pixel) {
    return qRgb(qRed(pixel) / 2, qGreen(pixel) / 2, qBlue(pixel) / 2) & 0x00FFFFFF;
}

QString Hex(QRgb pixel) {
    return QStringLiteral("%1").arg(Rgb(pixel), 6, 16, QLatin1Char('0'));
}

// A widget that paints one known color, for a transparent label to lie over.
class Backdrop : public QWidget {
public:
    Backdrop(QColor color, QWidget* parent) : QWidget(parent), color_(color) {}

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), color_); }

private:
    QColor color_;
};

// A shown window holding a backdrop and, above it, the label under test.
struct LabelScene {
    QWidget host;
    Backdrop* backdrop;
    TGraphicLabel* label;
    explicit LabelScene(QColor backdropColor) {
        host.resize(400, 120);
        backdrop = new Backdrop(backdropColor, &host);
        backdrop->setGeometry(0, 0, 400, 120);
        // Siblings stack in the order of creation, so the label has to come after the backdrop to
        // lie above it. The host owns and deletes both.
        label = new TGraphicLabel(&host);
        label->move(10, 10);
    }
    // A hidden widget doesn't repaint, so a test that counts paints depends on this having
    // succeeded.
    bool show() {
        host.show();
        return QTest::qWaitForWindowExposed(&host);
    }
    // QWidget::grab renders the label off screen, without the siblings that cover it in the
    // window. One fixed format lets the images be compared pixel by pixel.
    QImage grab() const { return label->grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

QFont PixelFont(int pixels, bool bold = false) {
    // A face with descenders below its pixel size, from the tests' fonts.
    QFont font(QStringLiteral("DejaVu Sans"));
    // Pixels, not points, so the size doesn't depend on the screen's resolution: the gradient
    // covers as many rows as the font has pixels, and the tests count those rows.
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

using Points = QList<QPoint>;

// Counts the events of one type that reach the watched object.
class EventCounter : public QObject {
public:
    explicit EventCounter(QEvent::Type type) : type_(type) {}
    int count = 0;

protected:
    // Adds 1 for a matching type and 0 otherwise. Returning false lets the event go on to the
    // watched object, so counting doesn't alter what is tested.
    bool eventFilter(QObject*, QEvent* event) override {
        count += event->type() == type_;
        return false;
    }

private:
    QEvent::Type type_;
};

} // namespace

class TestGraphicLabel : public QObject {
    Q_OBJECT
private slots:
    void defaults();
    void shadowPass_data();
    void shadowPass();
    void shadowOnLabel_data();
    void shadowOnLabel();
    void gradationPass_data();
    void gradationPass();
    void gradationWithoutRows();
    void gradientOnLabel();
    void gradientFollowsFontColorNotShape();
    void repaintTable_data();
    void repaintTable();
    void transparentShowsWhatLiesBehind();
    void captionAndAutoSize();
    void mouseDownOnEveryPress();
};

void TestGraphicLabel::defaults() {
    TGraphicLabel label;
    QCOMPARE(label.Shadow(), false);
    QCOMPARE(label.ShadowDistance(), 2);
    QCOMPARE(label.ShadowColor(), clBtnShadow);
    QCOMPARE(label.RealShadow(), false);
    QCOMPARE(label.GFromColor(), clBlue);
    QCOMPARE(label.GToColor(), clBlack);
    QCOMPARE(label.Gradation(), false);
    QCOMPARE(label.AutoSize(), true);
    QCOMPARE(label.Transparent(), false);
}

// A 6 x 5 canvas of distinct colors and a mask with a few ink pixels: exactly
// the listed canvas pixels change, each once, and nothing else.
void TestGraphicLabel::shadowPass_data() {
    // A shadow lands distance pixels to the right of and below an ink pixel: (1, 1) at distance 1
    // falls on (2, 2). With realShadow the pixel there is halved, otherwise it takes the shadow
    // color.
    QTest::addColumn<Points>("ink");
    QTest::addColumn<int>("distance");
    QTest::addColumn<bool>("realShadow");
    QTest::addColumn<Points>("shadowed");
    QTest::newRow("down right") << Points{{1, 1}} << 1 << true << Points{{2, 2}};
    QTest::newRow("shadow color") << Points{{1, 1}} << 2 << false << Points{{3, 3}};
    // (1, 1) would fall on (2, 2), which is ink itself and stays; (2, 2) casts onto (3, 3). For
    // the same reason distance 0 changes nothing: an ink pixel would shade itself.
    QTest::newRow("not onto ink") << Points{{1, 1}, {2, 2}} << 1 << true << Points{{3, 3}};
    QTest::newRow("distance 0") << Points{{1, 1}} << 0 << true << Points{};
    // (3, 3) moves to (1, 1), while (4, 1) would go to (2, -1), above the canvas, and is dropped.
    QTest::newRow("negative: up left") << Points{{3, 3}, {4, 1}} << -2 << true << Points{{1, 1}};
    // The canvas has columns 0 to 5 and rows 0 to 4, so (5, 1) would land on column 6 and, in the
    // next case, (2, 4) on row 5.
    QTest::newRow("beyond the right edge") << Points{{5, 1}} << 1 << true << Points{};
    QTest::newRow("beyond the bottom edge") << Points{{2, 4}} << 1 << false << Points{};
    QTest::newRow("beyond the top left") << Points{{0, 2}, {2, 0}} << -1 << true << Points{};
    // At the ends of the int range a coordinate plus or minus the distance can overflow, for
    // example 1 + INT_MAX. The result must be no shadow, not one wrapped back onto the canvas.
    QTest::newRow("huge distance") << Points{{0, 0}} << INT_MAX << true << Points{};
    QTest::newRow("huge negative") << Points{{5, 4}} << INT_MIN << false << Points{};
    QTest::newRow("a row of ink") << Points{{0, 0}, {1, 0}, {2, 0}} << 1 << true
                                  << Points{{1, 1}, {2, 1}, {3, 1}};
}

void TestGraphicLabel::shadowPass() {
    QFETCH(Points, ink);
    QFETCH(int, distance);
    QFETCH(bool, realShadow);
    QFETCH(Points, shadowed);

    QImage canvas(6, 5, QImage::Format_RGB32);
    // Red tells the column and green the row, so no two pixels are alike and a change in the wrong
    // place shows. The factors keep the channels within a byte: red ends at 206, green at 207.
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            canvas.setPixel(x, y, qRgb(41 * x + 1, 51 * y + 3, 255 - 7 * x * y));
    QImage mask(canvas.size(), QImage::Format_RGB32);
    mask.fill(Qt::white);
    for (const QPoint& p : ink)
        mask.setPixel(p, qRgb(254, 255, 255)); // anything but exact white is ink

    const QImage before = canvas;
    const QRgb shadow = qRgb(12, 34, 56);
    PaintShadowPass(canvas, mask, distance, realShadow, shadow);

    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            const QRgb old = before.pixel(x, y);
            // Halving is expected once, so a pixel darkened twice fails.
            const QRgb expected = !shadowed.contains(QPoint(x, y)) ? Rgb(old)
                                  : realShadow                     ? Halved(old)
                                                                   : Rgb(shadow);
            QVERIFY2(Rgb(canvas.pixel(x, y)) == expected,
                     qPrintable(QStringLiteral("(%1, %2): %3, expected %4")
                                    .arg(x)
                                    .arg(y)
                                    .arg(Hex(canvas.pixel(x, y)), Hex(expected))));
        }
    }
}

// The caption over a known backdrop, with and without the shadow: the shadow
// covers exactly the background pixels that lie `distance` away from a glyph
// pixel, so the mask's ink sits on the caption's own pixels.
void TestGraphicLabel::shadowOnLabel_data() {
    QTest::addColumn<int>("distance");
    QTest::addColumn<bool>("realShadow");
    QTest::addColumn<int>("shadowColor");
    QTest::addColumn<int>("fontColor");
    QTest::addColumn<bool>("shadowExpected");
    QTest::newRow("real shadow") << 3 << true << clRed << clLime << true;
    QTest::newRow("real shadow up left") << -2 << true << clRed << clLime << true;
    // The low byte of a TColor is red: this is red 16, green 32, blue 64.
    QTest::newRow("shadow color") << 3 << false << 0x00402010 << clBlue << true;
    QTest::newRow("system shadow color") << 1 << false << clBtnShadow << clRed << true;
    QTest::newRow("distance 0") << 0 << true << clRed << clLime << false;
    // A white caption on the mask's white ground leaves no ink and so casts no shadow.
    QTest::newRow("white caption") << 3 << false << clBlack << clWhite << false;
}

void TestGraphicLabel::shadowOnLabel() {
    QFETCH(int, distance);
    QFETCH(bool, realShadow);
    QFETCH(int, shadowColor);
    QFETCH(int, fontColor);
    QFETCH(bool, shadowExpected);

    // Every caption color here has a channel at 0 where the backdrop, like the
    // white of the mask, has 255: a glyph's faintest edge then shows on both.
    const QRgb backdrop = qRgb(255, 255, 51);
    LabelScene scene(QColor::fromRgb(backdrop));
    TGraphicLabel& label = *scene.label;
    label.setFont(PixelFont(35, true));
    label.setCaption(QStringLiteral("Hi, Wave"));
    label.setFontColor(fontColor);
    // The pixels between the glyphs are then the backdrop's, so their shadowed color can be worked
    // out.
    label.setTransparent(true);
    label.setShadowDistance(distance);
    label.setRealShadow(realShadow);
    label.setShadowColor(shadowColor);
    QVERIFY(scene.show());

    const QImage plain = scene.grab();
    label.setShadow(true);
    const QImage shadowed = scene.grab();
    QCOMPARE(shadowed.size(), plain.size());

    // Halving turns the backdrop into (127, 127, 25). Otherwise the constant is resolved first,
    // since it may name a system color.
    const QRgb shadowPixel = realShadow ? Halved(backdrop) : Rgb(ResolveColor(shadowColor).rgb());
    // Softened glyph edges differ from the backdrop, so they count as glyph.
    const auto isBackdrop = [&](int x, int y) { return Rgb(plain.pixel(x, y)) == Rgb(backdrop); };
    int changed = 0;
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            // Looks back to where a shadow at (x, y) would come from: at distance 3, pixel (10,
            // 10) is shaded if it is backdrop and (7, 7) is a glyph pixel within the label.
            const int sx = x - distance;
            const int sy = y - distance;
            const bool underGlyph =
                plain.rect().contains(sx, sy) && !isBackdrop(sx, sy) && isBackdrop(x, y);
            const bool expectShadow = shadowExpected && underGlyph;
            const QRgb expected = expectShadow ? shadowPixel : Rgb(plain.pixel(x, y));
            if (Rgb(shadowed.pixel(x, y)) != expected)
                QFAIL(qPrintable(QStringLiteral("(%1, %2): %3, expected %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(Hex(shadowed.pixel(x, y)), Hex(expected))));
            changed += expectShadow;
        }
    }
    // Where a shadow is expected, at least one pixel must have it, or the loop would have proved
    // nothing.
    QCOMPARE(changed > 0, shadowExpected);
}

// Canvases entirely of the font color, so every pixel of a row shows that
// row's gradient color.
void TestGraphicLabel::gradationPass_data() {
    // Row i gets from + (to - from) * (i + 1) / rows in each channel. So row 0 is already one step
    // away from the first color, and the last row is exactly the second. For 35 rows from blue 255
    // to 0 the step is 7.29: 247.7 gives 248, then 240.4 gives 240. Row 35 is past the end and
    // keeps the font color.
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QList<int>>("checkedRows");
    QTest::addColumn<QList<QRgb>>("colors");
    QTest::newRow("blue to black, 35 rows")
        << 35 << clBlue << clBlack << 1.0 << QList<int>{0, 1, 2, 17, 34, 35}
        << QList<QRgb>{qRgb(0, 0, 248), qRgb(0, 0, 240), qRgb(0, 0, 233),
                       qRgb(0, 0, 124), qRgb(0, 0, 0),   qRgb(9, 9, 9)};
    // Red climbs by 63.75, green falls by 32 and blue by 63.75. In row 1 red and blue both stand
    // at 127.5, which rounds to 128.
    QTest::newRow("every channel, each its own step")
        << 4 << TColor(0x00FF8000) << TColor(0x000000FF) << 1.0 << QList<int>{0, 1, 3}
        << QList<QRgb>{qRgb(64, 96, 191), qRgb(128, 64, 128), qRgb(255, 0, 0)};
    // The step is 2.5 here and 3.5 in the next case; ties go to the even number, giving 2 and 4.
    // Rounding half up would give 3 here.
    QTest::newRow("half rounds down to even")
        << 2 << clBlack << TColor(0x05) << 1.0 << QList<int>{0, 1}
        << QList<QRgb>{qRgb(2, 0, 0), qRgb(5, 0, 0)};
    QTest::newRow("half rounds up to even")
        << 2 << clBlack << TColor(0x07) << 1.0 << QList<int>{0, 1}
        << QList<QRgb>{qRgb(4, 0, 0), qRgb(7, 0, 0)};
    QTest::newRow("equal colors") << 20 << TColor(0x00336699) << TColor(0x00336699) << 1.0
                                  << QList<int>{0, 19}
                                  << QList<QRgb>{qRgb(0x99, 0x66, 0x33), qRgb(0x99, 0x66, 0x33)};
    // The constant is split into bytes as it stands, without looking up the color it names, so its
    // low byte 0x10 becomes red.
    QTest::newRow("system colors split unresolved")
        << 3 << clBtnShadow << clBtnShadow << 1.0 << QList<int>{0, 2}
        << QList<QRgb>{qRgb(0x10, 0, 0), qRgb(0x10, 0, 0)};
    // The step is 0.5: row 0 has 0.5, rounded to 0, and row 39 has 20. The other 470 rows lie
    // beyond the 40-row canvas and must not be written.
    QTest::newRow("more rows than the canvas")
        << 510 << clBlack << clWhite << 1.0 << QList<int>{0, 39}
        << QList<QRgb>{qRgb(0, 0, 0), qRgb(20, 20, 20)};
    // At a pixel ratio of 2 a gradient row covers two image rows: rows 0 and 1 get 255 - 127 =
    // 128, rows 2 and 3 the end color 1, and row 4 is untouched.
    QTest::newRow("two device rows per row")
        << 2 << TColor(0x00FF0000) << TColor(0x00010000) << 2.0 << QList<int>{0, 1, 2, 3, 4}
        << QList<QRgb>{qRgb(0, 0, 128), qRgb(0, 0, 128), qRgb(0, 0, 1), qRgb(0, 0, 1),
                       qRgb(9, 9, 9)};
}

void TestGraphicLabel::gradationPass() {
    QFETCH(int, rows);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(qreal, ratio);
    QFETCH(QList<int>, checkedRows);
    QFETCH(QList<QRgb>, colors);

    // Differs from the expected gradient colors, so a row left alone can be told from a painted
    // one.
    const QRgb font = qRgb(9, 9, 9);
    QImage canvas(3, 40, QImage::Format_RGB32);
    canvas.setDevicePixelRatio(ratio);
    canvas.fill(font);
    PaintGradationPass(canvas, rows, from, to, font);
    for (int i = 0; i < checkedRows.size(); ++i) {
        for (int x = 0; x < canvas.width(); ++x) {
            const QRgb actual = canvas.pixel(x, checkedRows[i]);
            QVERIFY2(Rgb(actual) == Rgb(colors[i]),
                     qPrintable(QStringLiteral("row %1: %2, expected %3")
                                    .arg(checkedRows[i])
                                    .arg(Hex(actual), Hex(colors[i]))));
        }
    }
}

// No rows, no division: the canvas stays as it is.
void TestGraphicLabel::gradationWithoutRows() {
    QImage canvas(4, 4, QImage::Format_RGB32);
    canvas.fill(qRgb(9, 9, 9));
    const QImage before = canvas;
    PaintGradationPass(canvas, 0, clBlue, clBlack, qRgb(9, 9, 9));
    QCOMPARE(canvas, before);
}

// The label itself, background in the font color: rows 0 to 34 take the
// gradient, row 35 onwards keeps the font color.
void TestGraphicLabel::gradientOnLabel() {
    LabelScene scene(Qt::white);
    TGraphicLabel& label = *scene.label;
    // With AutoSize on, the empty caption would decide the size instead of the 12 x 40 set next.
    label.setAutoSize(false);
    label.resize(12, 40);
    label.setFont(PixelFont(35));
    // With background and text both red, whole rows match the font color and are recolored from
    // edge to edge. The gradient runs between the default colors, blue to black, over the font's
    // 35 pixels.
    label.setColor(clRed);
    label.setFontColor(clRed);
    label.setGradation(true);
    QVERIFY(scene.show());

    const QImage image = scene.grab();
    const QList<QPair<int, QRgb>> rows = {{0, qRgb(0, 0, 248)},  {1, qRgb(0, 0, 240)},
                                          {2, qRgb(0, 0, 233)},  {34, qRgb(0, 0, 0)},
                                          {35, qRgb(255, 0, 0)}, {39, qRgb(255, 0, 0)}};
    for (const auto& [row, color] : rows)
        for (int x = 0; x < image.width(); ++x)
            QCOMPARE(Hex(image.pixel(x, row)), Hex(color));
}

// On a caption with descenders: within the top n rows no pixel keeps the font
// color and the white background is untouched; below them glyph pixels stay.
void TestGraphicLabel::gradientFollowsFontColorNotShape() {
    LabelScene scene(Qt::white);
    TGraphicLabel& label = *scene.label;
    const int n = 20;
    label.setFont(PixelFont(n, true));
    label.setCaption(QStringLiteral("gyp Hj"));
    label.setColor(clWhite);
    label.setFontColor(clRed);
    QVERIFY(scene.show());
    const QImage plain = scene.grab();
    label.setGFromColor(clLime);
    label.setGToColor(clBlue);
    label.setGradation(true);
    const QImage gradient = scene.grab();
    QVERIFY(plain.height() > n);

    int recolored = 0;
    int keptBelow = 0;
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            const QRgb before = Rgb(plain.pixel(x, y));
            const QRgb after = Rgb(gradient.pixel(x, y));
            // Softened glyph edges are not exactly the font color, so they too must stay as they
            // were, even in the top rows.
            if (before != Rgb(qRgb(255, 0, 0)) || y >= n) {
                QCOMPARE(Hex(after), Hex(before));
                keptBelow += before == Rgb(qRgb(255, 0, 0));
            } else {
                QCOMPARE(qRed(after), 0);
                // Green falls from 255 to 0 while blue rises by the same amount, so they add up to
                // 255. Each is rounded on its own, which can shift the sum by one.
                QVERIFY(qGreen(after) + qBlue(after) >= 254 && qGreen(after) + qBlue(after) <= 256);
                ++recolored;
            }
        }
    }
    // Both regions must have held font-colored pixels, or the loop would have proved nothing about
    // one of them.
    QVERIFY(recolored > 0);
    QVERIFY(keptBelow > 0);
}

namespace {

enum class Setter {
    Shadow,
    ShadowDistance,
    ShadowColor,
    RealShadow,
    GFromColor,
    GToColor,
    Gradation
};

} // namespace

// Lets the table carry the enum as a column. The macro must stand at global scope, so the unnamed
// namespace is closed first.
Q_DECLARE_METATYPE(Setter)

// Each setter stores the value (equal or not) and paints at once exactly when
// its change shows.
void TestGraphicLabel::repaintTable_data() {
    QTest::addColumn<Setter>("setter");
    QTest::addColumn<bool>("shadowOn");
    QTest::addColumn<bool>("gradationOn");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("paints");
    QTest::newRow("Shadow on") << Setter::Shadow << false << false << 1 << 1;
    QTest::newRow("Shadow off") << Setter::Shadow << true << false << 0 << 1;
    // An unchanged value still paints. In the unchanged cases below, 2 and clBlue are the
    // defaults.
    QTest::newRow("Shadow off again") << Setter::Shadow << false << false << 0 << 1;
    QTest::newRow("ShadowDistance, shadow on") << Setter::ShadowDistance << true << false << 5 << 1;
    QTest::newRow("ShadowDistance unchanged") << Setter::ShadowDistance << true << false << 2 << 1;
    // The other effect is on here, so 0 paints shows that the setter asks for its own effect's
    // switch, not whether some effect is active.
    QTest::newRow("ShadowDistance, shadow off")
        << Setter::ShadowDistance << false << true << 5 << 0;
    QTest::newRow("ShadowColor, shadow on") << Setter::ShadowColor << true << false << clRed << 1;
    QTest::newRow("ShadowColor, shadow off") << Setter::ShadowColor << false << true << clRed << 0;
    QTest::newRow("RealShadow, shadow on") << Setter::RealShadow << true << false << 1 << 1;
    QTest::newRow("RealShadow, shadow off") << Setter::RealShadow << false << true << 1 << 0;
    QTest::newRow("Gradation on") << Setter::Gradation << false << false << 1 << 1;
    QTest::newRow("Gradation on again") << Setter::Gradation << false << true << 1 << 1;
    // Switching the gradient off stores the value but paints nothing within the call, unlike
    // switching the shadow off.
    QTest::newRow("Gradation off") << Setter::Gradation << true << true << 0 << 0;
    QTest::newRow("GFromColor, gradation on") << Setter::GFromColor << false << true << clRed << 1;
    QTest::newRow("GFromColor unchanged") << Setter::GFromColor << false << true << clBlue << 1;
    QTest::newRow("GFromColor, gradation off") << Setter::GFromColor << true << false << clRed << 0;
    QTest::newRow("GToColor, gradation on") << Setter::GToColor << false << true << clRed << 1;
    QTest::newRow("GToColor, gradation off") << Setter::GToColor << true << false << clRed << 0;
}

void TestGraphicLabel::repaintTable() {
    QFETCH(Setter, setter);
    QFETCH(bool, shadowOn);
    QFETCH(bool, gradationOn);
    QFETCH(int, value);
    QFETCH(int, paints);

    LabelScene scene(Qt::gray);
    TGraphicLabel& label = *scene.label;
    label.setCaption(QStringLiteral("Label"));
    label.setShadow(shadowOn);
    label.setGradation(gradationOn);
    QVERIFY(scene.show());
    // Clears paints still pending from the setup and the showing, which would otherwise blur the
    // count.
    QCoreApplication::processEvents();
    EventCounter counter(QEvent::Paint);
    label.installEventFilter(&counter);

    // Only paints done inside the setter count: no events are processed here.
    int stored = 0;
    switch (setter) {
    case Setter::Shadow:
        label.setShadow(value != 0);
        stored = label.Shadow();
        break;
    case Setter::ShadowDistance:
        label.setShadowDistance(value);
        stored = label.ShadowDistance();
        break;
    case Setter::ShadowColor:
        label.setShadowColor(value);
        stored = label.ShadowColor();
        break;
    case Setter::RealShadow:
        label.setRealShadow(value != 0);
        stored = label.RealShadow();
        break;
    case Setter::GFromColor:
        label.setGFromColor(value);
        stored = label.GFromColor();
        break;
    case Setter::GToColor:
        label.setGToColor(value);
        stored = label.GToColor();
        break;
    case Setter::Gradation:
        label.setGradation(value != 0);
        stored = label.Gradation();
        break;
    }
    QCOMPARE(stored, value);
    // A repaint delivers its event within the setter and is counted; an update would just post
    // one, which stays unseen here.
    QCOMPARE(counter.count, paints);
}

// A transparent label shows the parent's background and the lower siblings,
// the same in its own picture as in the window's.
void TestGraphicLabel::transparentShowsWhatLiesBehind() {
    QWidget host;
    host.resize(300, 100);
    QPalette palette = host.palette();
    palette.setColor(QPalette::Window, QColor(0, 0, 120));
    host.setPalette(palette);
    // The label will span x 40 to 99 of the host. This sibling lies behind its columns 0 to 19,
    // the host's own background follows, and the upper sibling, created after the label, covers
    // columns 50 to 59.
    auto* lower = new Backdrop(QColor(10, 200, 30), &host);
    lower->setGeometry(0, 0, 60, 100);
    auto* label = new TGraphicLabel(&host);
    label->setFont(PixelFont(30));
    label->setCaption(QStringLiteral("i"));
    label->setColor(clYellow);
    label->setAutoSize(false);
    label->setGeometry(40, 20, 60, 40);
    label->setTransparent(true);
    auto* upper = new Backdrop(Qt::magenta, &host);
    upper->setGeometry(90, 0, 50, 100);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));

    const QImage own = label->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(Hex(own.pixel(5, 35)), Hex(qRgb(10, 200, 30)));
    // In the window the upper sibling covers column 55, yet the label's own picture shows the
    // host's blue there, because that sibling lies in front and not behind.
    QCOMPARE(Hex(own.pixel(55, 35)), Hex(qRgb(0, 0, 120)));

    const QImage window = host.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The two pictures are compared over the 50 columns that the upper sibling leaves free.
    QCOMPARE(window.copy(QRect(40, 20, 50, 40)), own.copy(QRect(0, 0, 50, 40)));
    QCOMPARE(Hex(window.pixel(95, 35)), Hex(qRgb(255, 0, 255)));

    // The yellow set earlier had no effect while the label was transparent; now it hides the lower
    // sibling at the same pixel.
    label->setTransparent(false);
    const QImage opaque = label->grab().toImage();
    QCOMPARE(Hex(opaque.pixel(5, 35)), Hex(qRgb(255, 255, 0)));
}

// '&' marks the underlined letter and takes no room; AutoSize makes the label
// the caption's size, and without it the size stays.
void TestGraphicLabel::captionAndAutoSize() {
    LabelScene scene(Qt::white);
    TGraphicLabel& label = *scene.label;
    label.setFont(PixelFont(20));
    label.setCaption(QStringLiteral("Pick"));
    const QSize plainSize = label.size();
    const QFontMetrics metrics(label.font());
    // Widths may round the text's fractional advance up by one pixel.
    const auto fits = [&](int width, const QString& text) {
        return qAbs(width - metrics.horizontalAdvance(text)) <= 1;
    };
    QVERIFY(fits(plainSize.width(), QStringLiteral("Pick")));
    QCOMPARE(plainSize.height(), metrics.height());
    QVERIFY(scene.show());
    const QImage plain = scene.grab();

    label.setCaption(QStringLiteral("&Pick"));
    QCOMPARE(label.size(), plainSize);
    const QImage underlined = scene.grab();
    QVERIFY(underlined != plain);

    // A doubled ampersand is drawn as one, so the width is that of Pick & Mix.
    label.setCaption(QStringLiteral("Pick && Mix"));
    QVERIFY(fits(label.size().width(), QStringLiteral("Pick & Mix")));

    label.setAutoSize(false);
    label.setCaption(QStringLiteral("Pick a color on the screen"));
    QCOMPARE(label.size().height(), plainSize.height());
    // The width is still that of Pick & Mix, too narrow for the new caption. Turning AutoSize on
    // then fits the label at once, without a new caption.
    QVERIFY(label.size().width() < metrics.horizontalAdvance(label.Caption()));
    label.setAutoSize(true);
    QVERIFY(fits(label.size().width(), label.Caption()));
}

// Every press is reported with its button, modifiers and the label's own
// coordinates, and goes no further.
void TestGraphicLabel::mouseDownOnEveryPress() {
    LabelScene scene(Qt::white);
    TGraphicLabel& label = *scene.label;
    label.setCaption(QStringLiteral("Press here"));
    QVERIFY(scene.show());
    QSignalSpy spy(&label, &TGraphicLabel::MouseDown);
    EventCounter hostPresses(QEvent::MouseButtonPress);
    // Qt passes an ignored press on to the parent, so a press seen by the host would mean that the
    // label hadn't accepted it.
    scene.host.installEventFilter(&hostPresses);

    QTest::mousePress(&label, Qt::RightButton, Qt::ShiftModifier, QPoint(5, 7));
    QTest::mouseRelease(&label, Qt::RightButton, Qt::ShiftModifier, QPoint(5, 7));
    // The second press of a double click arrives as a double-click event.
    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, QPointF(3, 4),
                            label.mapToGlobal(QPointF(3, 4)), Qt::LeftButton, Qt::LeftButton,
                            Qt::NoModifier);
    QCoreApplication::sendEvent(&label, &doubleClick);

    // Two presses and one release were sent; the release isn't reported.
    QCOMPARE(spy.count(), 2);
    QCOMPARE(hostPresses.count, 0);
    QCOMPARE(spy[0][0].value<Qt::MouseButton>(), Qt::RightButton);
    QCOMPARE(spy[0][1].value<Qt::KeyboardModifiers>(), Qt::KeyboardModifiers(Qt::ShiftModifier));
    // The label sits at (10, 10) in its host, so host coordinates would read 15 and 17 here.
    QCOMPARE(spy[0][2].toInt(), 5);
    QCOMPARE(spy[0][3].toInt(), 7);
    QCOMPARE(spy[1][0].value<Qt::MouseButton>(), Qt::LeftButton);
    QCOMPARE(spy[1][2].toInt(), 3);
    QCOMPARE(spy[1][3].toInt(), 4);
}

QTEST_MAIN(TestGraphicLabel)
#include "tst_graphiclabel.moc"
