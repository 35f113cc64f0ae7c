// The windows' own colors on any palette: the links and the greyed terms of
// the licence read at the contrast that the accessibility guidelines ask for
// (4.5:1), measured in the pixels that the windows draw, and the links keep
// their pure blue on the default palette.
#include "FormDriver.h"

#include "controls/Label.h"
#include "controls/ReadableColor.h"
#include "forms/AboutFormUnit.h"
#include "forms/LicenceFormUnit.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// A dark desktop palette as a dark theme sets it, with whatever link color
// the theme gives (Qt's default blue where it sets none).
QPalette DarkPalette(const QColor& link) {
    QPalette p;
    p.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
    p.setColor(QPalette::WindowText, QColor(0xe0, 0xe0, 0xe0));
    p.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    p.setColor(QPalette::AlternateBase, QColor(0x33, 0x33, 0x33));
    p.setColor(QPalette::Text, QColor(0xe0, 0xe0, 0xe0));
    p.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    p.setColor(QPalette::ButtonText, QColor(0xe0, 0xe0, 0xe0));
    p.setColor(QPalette::Light, QColor(0x50, 0x50, 0x50));
    p.setColor(QPalette::Midlight, QColor(0x40, 0x40, 0x40));
    p.setColor(QPalette::Mid, QColor(0x25, 0x25, 0x25));
    p.setColor(QPalette::Dark, QColor(0x18, 0x18, 0x18));
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::Link, link);
    // Dark themes grey disabled text far down: 2.4:1 on the base here.
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x5a, 0x5a, 0x5a));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x5a, 0x5a, 0x5a));
    return p;
}

// What a part of a window shows: its background (the commonest pixel) and
// the pixel that stands out furthest from it, the core of the text's strokes.
// Smoothed edges only ever lie between the two, so the contrast of that pixel
// is at most that of the text's own color.
struct Ink {
    QColor background;
    QColor text;
};

Ink InkOf(const QImage& picture, const QRect& area) {
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[picture.pixel(x, y) | 0xff000000u];
    }
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    }
    QRgb text = background;
    double best = 1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double ratio = ContrastRatio(QColor(it.key()), QColor(background));
        if (ratio > best) {
            best = ratio;
            text = it.key();
        }
    }
    return {QColor(background), QColor(text)};
}

QString Hex(const QColor& c) {
    return c.name(QColor::HexRgb).toUpper();
}

using PaletteMaker = std::function<QPalette()>;
using WindowMaker = std::function<QWidget*(QWidget* owner)>;

} // namespace

Q_DECLARE_METATYPE(PaletteMaker)
Q_DECLARE_METATYPE(WindowMaker)

class TestPalettes : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void contrastRatio_data();
    void contrastRatio();
    void readableOn_data();
    void readableOn();
    void textsRead_data();
    void textsRead();
};

void TestPalettes::cleanup() {
    QApplication::setPalette(QPalette());
}

void TestPalettes::contrastRatio_data() {
    QTest::addColumn<QColor>("a");
    QTest::addColumn<QColor>("b");
    QTest::addColumn<double>("ratio");
    // Figures as the guidelines' own tools give them.
    QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
    QTest::newRow("white on black") << QColor(Qt::white) << QColor(Qt::black) << 21.0;
    QTest::newRow("equal") << QColor(0x80, 0x40, 0x20) << QColor(0x80, 0x40, 0x20) << 1.0;
    QTest::newRow("blue on white") << QColor(Qt::blue) << QColor(Qt::white) << 8.59;
    QTest::newRow("#767676 on white") << QColor(0x76, 0x76, 0x76) << QColor(Qt::white) << 4.54;
    QTest::newRow("#777777 on white") << QColor(0x77, 0x77, 0x77) << QColor(Qt::white) << 4.48;
}

void TestPalettes::contrastRatio() {
    QFETCH(QColor, a);
    QFETCH(QColor, b);
    QFETCH(double, ratio);
    QVERIFY2(qAbs(ContrastRatio(a, b) - ratio) < 0.005,
             qPrintable(QString::number(ContrastRatio(a, b))));
}

void TestPalettes::readableOn_data() {
    QTest::addColumn<QColor>("wanted");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("blue on light grey stays")
        << QColor(Qt::blue) << QColor(0xef, 0xef, 0xef) << QColor(Qt::blue);
    // Qt's grey for disabled text on white: darkened to the first grey that
    // reads, the guidelines' own #767676.
    QTest::newRow("grey on white darkens")
        << QColor(0xbe, 0xbe, 0xbe) << QColor(Qt::white) << QColor(0x76, 0x76, 0x76);
}

void TestPalettes::readableOn() {
    QFETCH(QColor, wanted);
    QFETCH(QColor, background);
    QFETCH(QColor, expected);
    QCOMPARE(Hex(ReadableOn(wanted, background)), Hex(expected));
}

void TestPalettes::textsRead_data() {
    QTest::addColumn<PaletteMaker>("palette");
    QTest::addColumn<bool>("beforeOpening");
    QTest::addColumn<WindowMaker>("make");
    QTest::addColumn<QStringList>("texts");
    // The link color that the palette row must show exactly, if any.
    QTest::addColumn<QColor>("linkColor");

    struct Row {
        const char* name;
        PaletteMaker palette;
        bool before;
        QColor link;
    };
    const Row palettes[] = {
        {"default", [] { return QPalette(); }, true, QColor(Qt::blue)},
        // Qt's blue left as the link: 1.9:1 on this window; a lighter blue.
        {"dark, blue link", [] { return DarkPalette(Qt::blue); }, true, QColor()},
        // Switched while the windows are open, as a desktop's theme switch does.
        {"dark, blue link, switched", [] { return DarkPalette(Qt::blue); }, false, QColor()},
        // A theme's own link color that reads is taken as it stands.
        {"dark, own link", [] { return DarkPalette(QColor(0x8a, 0xb4, 0xf8)); }, false,
         QColor(0x8a, 0xb4, 0xf8)},
    };
    struct Window {
        const char* name;
        WindowMaker make;
        QStringList texts;
    };
    const Window windows[] = {
        {"main window", [](QWidget* owner) { return owner; }, {"UrlLabel"}},
        {"About box",
         [](QWidget* owner) { return new TAboutBox(owner); },
         {"EmailLabel", "Label3"}},
        {"licence", [](QWidget* owner) { return new TLicenceForm(owner); }, {"LicenceMemo"}},
    };
    for (const Row& row : palettes) {
        for (const Window& window : windows) {
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(row.name, window.name)))
                << row.palette << row.before << window.make << window.texts << row.link;
        }
    }
}

void TestPalettes::textsRead() {
    QFETCH(PaletteMaker, palette);
    QFETCH(bool, beforeOpening);
    QFETCH(WindowMaker, make);
    QFETCH(QStringList, texts);
    QFETCH(QColor, linkColor);
    if (beforeOpening)
        QApplication::setPalette(palette());
    FormDriver d;
    QWidget* window = make(d.form());
    std::unique_ptr<QWidget> own(window == d.form() ? nullptr : window);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    if (!beforeOpening) {
        // Qt hands the new palette to the open windows in posted events.
        QApplication::setPalette(palette());
        QCoreApplication::sendPostedEvents();
    }

    const QImage picture = window->grab().toImage();
    for (const QString& name : texts) {
        QWidget* w = window->findChild<QWidget*>(name);
        QVERIFY2(w, qPrintable(name));
        QWidget* area = w;
        if (auto* memo = qobject_cast<QPlainTextEdit*>(w))
            area = memo->viewport();
        const QRect rect(area->mapTo(window, QPoint(0, 0)), area->size());
        const Ink ink = InkOf(picture, rect);
        // The window's own background behind it, not some other color.
        const QColor expectedBackground = QApplication::palette().color(
            qobject_cast<QPlainTextEdit*>(w) ? QPalette::Base : QPalette::Window);
        QCOMPARE(Hex(ink.background), Hex(expectedBackground));
        const double ratio = ContrastRatio(ink.text, ink.background);
        QVERIFY2(ratio >= kReadableContrast,
                 qPrintable(QStringLiteral("%1: %2 on %3, %4:1")
                                .arg(name, Hex(ink.text), Hex(ink.background))
                                .arg(ratio, 0, 'f', 2)));
        if (auto* label = qobject_cast<TLabel*>(w)) {
            if (linkColor.isValid())
                QCOMPARE(Hex(ink.text), Hex(linkColor));
            else
                // Still a blue, only lighter.
                QVERIFY2(ink.text.blue() > ink.text.red() && ink.text.blue() > ink.text.green(),
                         qPrintable(Hex(ink.text)));
            QVERIFY(label->font().underline());
        } else {
            // Greyed: the terms stand out from the window less than the
            // window's own text would.
            const double plain =
                ContrastRatio(QApplication::palette().color(QPalette::Text), ink.background);
            QVERIFY2(ratio < plain, qPrintable(QString::number(ratio)));
        }
    }
}

QTEST_MAIN(TestPalettes)
#include "tst_palettes.moc"
