// Every window fits its text in whatever face stands in for the layout's:
// this program runs once under the narrow face the windows prefer and once
// under DejaVu Sans alone (see the fontconfig files beside it), each time in
// English and in every language the program ships.
#include "FormDriver.h"

#include "controls/CurrencyEdit.h"
#include "controls/Label.h"
#include "controls/TExtLbl.h"
#include "forms/AboutFormUnit.h"
#include "forms/CaptureFormUnit.h"
#include "forms/LicenceFormUnit.h"
#include "platform/Fonts.h"
#include "platform/Translations.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QStyleOptionGroupBox>
#include <QStyleOptionSlider>
#include <QTextBlock>
#include <QXmlStreamReader>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// A control's place and size as the window's layout file draws them.
struct Drawn {
    QRect geometry;
    bool autoSize = false;
};

// Reads the geometry and AutoSize of every widget in a Designer file, by
// object name; the top widget's geometry is the window's client size.
QHash<QString, Drawn> ReadLayout(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QHash<QString, Drawn> drawn;
    QStringList widgets;
    QXmlStreamReader xml(&file);
    QString property;
    int rect[4] = {};
    int field = -1;
    while (!xml.atEnd()) {
        xml.readNext();
        const auto name = xml.name();
        if (xml.isStartElement()) {
            if (name == u"widget") {
                widgets << xml.attributes().value(QLatin1String("name")).toString();
            } else if (name == u"property" && !widgets.isEmpty()) {
                property = xml.attributes().value(QLatin1String("name")).toString();
            } else if (property == u"geometry") {
                const QStringList parts = {"x", "y", "width", "height"};
                field = int(parts.indexOf(name.toString()));
                if (field >= 0)
                    rect[field] = xml.readElementText().toInt();
            } else if (property == u"AutoSize" && name == u"bool") {
                drawn[widgets.last()].autoSize = xml.readElementText() == u"true";
            }
        } else if (xml.isEndElement()) {
            if (name == u"widget")
                widgets.removeLast();
            else if (name == u"property" && property == u"geometry")
                drawn[widgets.last()].geometry = QRect(rect[0], rect[1], rect[2], rect[3]);
            if (name == u"property")
                property.clear();
        }
    }
    return drawn;
}

bool HoldsControls(const QWidget* w, const QList<QWidget*>& controls) {
    for (const QWidget* c : controls) {
        if (c->parentWidget() == w)
            return true;
    }
    return false;
}

// The window's controls that the layout file names, and what they cover in
// window coordinates.
QList<QWidget*> Controls(QWidget* window, const QHash<QString, Drawn>& drawn) {
    QList<QWidget*> controls;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (drawn.contains(w->objectName()) && w->isVisibleTo(window))
            controls << w;
    }
    return controls;
}

// The place of a control as the layout file draws it, left to right: a
// right-to-left window shows each control mirrored within its container.
QRect AsDrawn(const QWidget* w) {
    QRect g = w->geometry();
    if (w->isRightToLeft())
        g.moveLeft(w->parentWidget()->width() - g.x() - g.width());
    return g;
}

QRect InWindow(const QWidget* w) {
    return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
}

QRect ContentsInWindow(const QWidget* w) {
    return w->contentsRect().translated(w->mapTo(w->window(), QPoint(0, 0)));
}

QString Describe(const QWidget* w) {
    const QRect g = w->geometry();
    return QStringLiteral("%1 at %2,%3 %4x%5")
        .arg(w->objectName())
        .arg(g.x())
        .arg(g.y())
        .arg(g.width())
        .arg(g.height());
}

// Room for the text that the control shows, or why there is not: empty when
// the text fits. A scroll bar has room for its track, arrows and thumb at
// the height it is laid out with.
QString TextRoom(QWidget* w, int layoutHeight) {
    const QFontMetrics fm(w->font());
    auto tooSmall = [&](int have, int need, const QString& text) {
        return have >= need ? QString()
                            : QStringLiteral("%1: %2 px for \"%3\", which needs %4")
                                  .arg(Describe(w))
                                  .arg(have)
                                  .arg(text)
                                  .arg(need);
    };
    if (auto* label = qobject_cast<TLabel*>(w)) {
        const QSize need = fm.size(Qt::TextShowMnemonic, label->text());
        const QString across = tooSmall(label->width(), need.width(), label->text());
        return !across.isEmpty() ? across : tooSmall(label->height(), need.height(), label->text());
    }
    if (auto* button = qobject_cast<QPushButton*>(w)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const QRect inside =
            button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        return tooSmall(inside.width(), fm.size(Qt::TextShowMnemonic, button->text()).width(),
                        button->text());
    }
    if (auto* box = qobject_cast<QGroupBox*>(w)) {
        // Left to right, as the title's room is the same either way: a style
        // may report a right-to-left title beyond the box's edge where it
        // draws it inside (adwaita-qt).
        QStyleOptionGroupBox option;
        option.initFrom(box);
        option.direction = Qt::LeftToRight;
        option.text = box->title();
        option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        const QRect title = box->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                         QStyle::SC_GroupBoxLabel, box);
        const int need = fm.size(Qt::TextShowMnemonic, box->title()).width();
        if (title.width() < need || !box->rect().contains(title))
            return QStringLiteral("%1: title at %2..%3 for \"%4\" (%5 px)")
                .arg(Describe(w))
                .arg(title.left())
                .arg(title.right())
                .arg(box->title())
                .arg(need);
        return {};
    }
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        // Any six hex digits and the caret, inside what the style's frame
        // leaves and the text margins; a line edit keeps 2 px inside each side.
        QString widest;
        for (const QChar digit : QStringLiteral("0123456789ABCDEF")) {
            const QString six(6, digit);
            if (fm.horizontalAdvance(six) > fm.horizontalAdvance(widest))
                widest = six;
        }
        QStyleOptionFrame option;
        option.initFrom(edit);
        option.lineWidth =
            edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) : 0;
        const QRect inside =
            edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
        const QMargins m = edit->textMargins();
        return tooSmall(inside.width() - m.left() - m.right() - 4, fm.horizontalAdvance(widest) + 1,
                        widest);
    }
    if (auto* bar = qobject_cast<QScrollBar*>(w)) {
        // A track as thick as the bar is laid out, with both arrows.
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = bar->orientation();
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = option.sliderValue = bar->value();
        option.pageStep = bar->pageStep();
        option.singleStep = bar->singleStep();
        option.subControls = QStyle::SC_All;
        auto part = [&](QStyle::SubControl sc) {
            return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, sc, bar);
        };
        const QRect groove = part(QStyle::SC_ScrollBarGroove);
        if (groove.height() < layoutHeight || part(QStyle::SC_ScrollBarAddLine).isEmpty() ||
            part(QStyle::SC_ScrollBarSubLine).isEmpty() ||
            part(QStyle::SC_ScrollBarSlider).width() < 4)
            return QStringLiteral("%1: a track %2 px high for a bar laid out %3 px high")
                .arg(Describe(w))
                .arg(groove.height())
                .arg(layoutHeight);
        return {};
    }
    if (auto* field = qobject_cast<TCurrencyEdit*>(w)) {
        // Any three digits and the caret after them.
        QString widest;
        for (const QChar digit : QStringLiteral("0123456789")) {
            const QString three(3, digit);
            if (fm.horizontalAdvance(three) > fm.horizontalAdvance(widest))
                widest = three;
        }
        const QString across =
            tooSmall(field->viewport()->width(), fm.horizontalAdvance(widest) + 1, widest);
        return !across.isEmpty() ? across
                                 : tooSmall(field->viewport()->height(), fm.height(), widest);
    }
    if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) {
        // Every line of the terms inside the memo, which has no scroll bars.
        QTextDocument* doc = memo->document();
        qreal height = 2 * doc->documentMargin();
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
            height += doc->documentLayout()->blockBoundingRect(b).height();
        return tooSmall(memo->viewport()->height(), qCeil(height), QStringLiteral("the terms"));
    }
    if (auto* prompt = qobject_cast<TGraphicLabel*>(w)) {
        const QFontMetrics pfm(prompt->font());
        return tooSmall(prompt->width(), pfm.horizontalAdvance(prompt->Caption()),
                        prompt->Caption());
    }
    return {};
}

// Whether a grown window still looks designed, or what breaks it: buttons
// laid out alike keep one width; controls laid out side by side (3 px apart
// or less) stay close, at most twice their gap (scaled with the face) and a
// pixel or two more; a row of like controls keeps even steps.
QString Proportions(const QList<QWidget*>& controls, const QHash<QString, Drawn>& drawn,
                    int facePixels) {
    const qreal scale = qMax(1.0, facePixels / 11.0);
    for (QWidget* a : controls) {
        const QRect la = drawn.value(a->objectName()).geometry;
        for (QWidget* b : controls) {
            const QRect lb = drawn.value(b->objectName()).geometry;
            if (a == b || a->parentWidget() != b->parentWidget())
                continue;
            if (qobject_cast<QPushButton*>(a) && qobject_cast<QPushButton*>(b) &&
                la.width() == lb.width() && a->width() != b->width())
                return QStringLiteral("%1 and %2 were laid out alike")
                    .arg(Describe(a), Describe(b));
            const int laidGap = lb.x() - (la.x() + la.width());
            const bool sameLine = la.top() <= lb.bottom() && lb.top() <= la.bottom();
            if (sameLine && laidGap >= 0 && laidGap <= 3 && !HoldsControls(a, controls) &&
                !HoldsControls(b, controls)) {
                const QRect ga = AsDrawn(a), gb = AsDrawn(b);
                if (gb.x() - (ga.x() + ga.width()) > qRound(2 * laidGap * scale) + 2)
                    return QStringLiteral("%1 and %2 drifted apart").arg(Describe(a), Describe(b));
            }
        }
    }
    // The slots: seven panels of one parent, at even steps.
    QList<QWidget*> slotPanels;
    for (QWidget* w : controls) {
        if (w->objectName().startsWith(QLatin1String("SAvedColor")))
            slotPanels << w;
    }
    std::sort(slotPanels.begin(), slotPanels.end(),
              [](QWidget* a, QWidget* b) { return AsDrawn(a).x() < AsDrawn(b).x(); });
    for (int i = 2; i < slotPanels.size(); ++i) {
        const int step = AsDrawn(slotPanels[i]).x() - AsDrawn(slotPanels[i - 1]).x();
        const int before = AsDrawn(slotPanels[i - 1]).x() - AsDrawn(slotPanels[i - 2]).x();
        if (qAbs(step - before) > 1)
            return QStringLiteral("%1: uneven steps %2 and %3")
                .arg(Describe(slotPanels[i]))
                .arg(before)
                .arg(step);
    }
    return {};
}

using WindowMaker = std::function<QWidget*(QWidget* owner)>;

// Every window of the program with its layout file.
struct LaidOutWindow {
    QString name;
    QString layout;
    WindowMaker make;
};

QList<LaidOutWindow> Windows() {
    const QString forms = QStringLiteral(KROMLO_SOURCE_DIR "/src/forms/");
    return {
        {"main window", forms + "ColorFormUnit.ui", [](QWidget*) { return new TColorForm; }},
        {"About box", forms + "AboutFormUnit.ui",
         [](QWidget* owner) { return new TAboutBox(owner); }},
        {"licence", forms + "LicenceFormUnit.ui",
         [](QWidget* owner) { return new TLicenceForm(owner); }},
        {"capture prompt", forms + "CaptureFormUnit.ui",
         [](QWidget* owner) {
             auto* capture = new TCaptureForm(owner);
             // As it shows: over the whole screen.
             capture->setGeometry(owner->screen()->geometry());
             return capture;
         }},
    };
}

} // namespace

Q_DECLARE_METATYPE(WindowMaker)

class TestLayout : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void windowFontNamesItsFace();
    void windowsFitTheirText_data();
    void windowsFitTheirText();
    void rightToLeftMirrors_data();
    void rightToLeftMirrors();
};

void TestLayout::initTestCase() {
    // A desktop whose general font the user made larger: the platform theme
    // hands it to the application as its font.
    if (const int points = qEnvironmentVariableIntValue("KROMLO_TEST_DESKTOP_POINTS")) {
        QFont desktop = QApplication::font();
        desktop.setPointSize(points);
        QApplication::setFont(desktop);
    }
    // A run under a named style must have it: Qt falls back to its own
    // without a word where the style's plugin is missing.
    const QString style = qEnvironmentVariable("QT_STYLE_OVERRIDE");
    if (!style.isEmpty())
        QCOMPARE(QApplication::style()->name(), style.toLower());
    // Say which face and style this run lays out with, for the log.
    FormDriver d;
    const QFontInfo face(d.form()->HEXEdit->font());
    qInfo("window face: %s, %d px; style %s", qPrintable(face.family()), face.pixelSize(),
          qPrintable(QApplication::style()->name()));
}

void TestLayout::cleanup() {
    LoadTranslations(QLocale::c());
}

// The windows' font names the one face that Qt finds for the whole list of
// families, so that Qt never looks up a family that is not installed.
void TestLayout::windowFontNamesItsFace() {
    const QFont font = WindowFont();
    QFont listed = font;
    listed.setFamilies(WindowFontFamilies());
    QCOMPARE(font.families(), QStringList{QFontInfo(listed).family()});
    QCOMPARE(QFontInfo(font).family(), QFontInfo(listed).family());
}

void TestLayout::windowsFitTheirText_data() {
    QTest::addColumn<QString>("layout");
    QTest::addColumn<WindowMaker>("make");
    QTest::addColumn<QString>("language");
    // English first, under the rows' plain names.
    const QStringList languages = QStringList{QString()} + BuiltInLanguages();
    for (const QString& language : languages) {
        const QString suffix = language.isEmpty() ? QString() : QLatin1Char(' ') + language;
        for (const LaidOutWindow& w : Windows())
            QTest::newRow(qPrintable(w.name + suffix)) << w.layout << w.make << language;
    }
}

void TestLayout::windowsFitTheirText() {
    QFETCH(QString, layout);
    QFETCH(WindowMaker, make);
    QFETCH(QString, language);
    const QHash<QString, Drawn> drawn = ReadLayout(layout);
    QVERIFY2(drawn.size() > 2, qPrintable(layout));
    QCOMPARE(LoadTranslations(language.isEmpty() ? QLocale::c() : QLocale(language)), language);
    FormDriver d;
    std::unique_ptr<QWidget> window(make(d.form()));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    qInfo("%s: %dx%d", QTest::currentDataTag(), window->width(), window->height());
    // Never smaller than drawn.
    const QRect client = drawn.value(window->objectName()).geometry;
    QVERIFY2(window->width() >= client.width() && window->height() >= client.height(),
             qPrintable(Describe(window.get())));

    const QList<QWidget*> controls = Controls(window.get(), drawn);
    QVERIFY(controls.size() >= 2);
    const QString proportions = Proportions(controls, drawn, window->font().pixelSize());
    QVERIFY2(proportions.isEmpty(), qPrintable(proportions));
    for (QWidget* w : controls) {
        const Drawn at = drawn.value(w->objectName());
        const QRect g = AsDrawn(w);
        // Controls only ever move right or down, and grow.
        QVERIFY2(g.x() >= at.geometry.x() && g.y() >= at.geometry.y(), qPrintable(Describe(w)));
        const auto* label = qobject_cast<TLabel*>(w);
        if (!at.autoSize && !(label && label->AutoSize()))
            QVERIFY2(g.width() >= at.geometry.width() && g.height() >= at.geometry.height(),
                     qPrintable(Describe(w)));

        const QString room = TextRoom(w, at.geometry.height());
        QVERIFY2(room.isEmpty(), qPrintable(room));

        // Inside the parent's contents, clear of bevels and frames.
        QWidget* parent = w->parentWidget();
        QVERIFY2(parent->contentsRect().contains(w->geometry()),
                 qPrintable(Describe(w) + " outside " + Describe(parent)));
        for (QWidget* other : controls) {
            if (other == w || other->isAncestorOf(w) || w->isAncestorOf(other))
                continue;
            if (!InWindow(other).intersects(InWindow(w)))
                continue;
            // A control drawn over a group box it does not belong to must
            // still lie inside its contents; controls never overlap, but
            // for a backdrop that fills the window.
            auto over = [&](QWidget* top, QWidget* below) {
                return below->geometry() == window->rect() ||
                       (HoldsControls(below, controls) &&
                        ContentsInWindow(below).contains(InWindow(top)));
            };
            QVERIFY2(over(w, other) || over(other, w),
                     qPrintable(Describe(w) + " overlaps " + Describe(other)));
        }
    }
}

void TestLayout::rightToLeftMirrors_data() {
    QTest::addColumn<QString>("layout");
    QTest::addColumn<WindowMaker>("make");
    QTest::addColumn<bool>("mirrored");
    for (const LaidOutWindow& w : Windows()) {
        // The prompt stays at the top left, where the capture's rules put it.
        QTest::newRow(qPrintable(w.name))
            << w.layout << w.make << (w.name != QLatin1String("capture prompt"));
    }
}

// Right to left, a window is the mirror image of itself left to right, at
// the same size: every control at the mirror of its place within its parent.
void TestLayout::rightToLeftMirrors() {
    QFETCH(QString, layout);
    QFETCH(WindowMaker, make);
    QFETCH(bool, mirrored);
    const QHash<QString, Drawn> drawn = ReadLayout(layout);
    QVERIFY2(drawn.size() > 2, qPrintable(layout));
    auto lay = [&](Qt::LayoutDirection direction) {
        QGuiApplication::setLayoutDirection(direction);
        FormDriver d;
        std::unique_ptr<QWidget> window(make(d.form()));
        window->show();
        QHash<QString, QRect> places;
        places.insert(QString(), QRect(QPoint(), window->size()));
        for (QWidget* w : Controls(window.get(), drawn))
            places.insert(w->objectName(), w->geometry());
        QHash<QString, int> parentWidths;
        for (QWidget* w : Controls(window.get(), drawn))
            parentWidths.insert(w->objectName(), w->parentWidget()->width());
        return std::make_pair(places, parentWidths);
    };
    const auto [leftToRight, widths] = lay(Qt::LeftToRight);
    const auto rightToLeft = lay(Qt::RightToLeft).first;
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    QVERIFY(leftToRight.size() > 2);
    QCOMPARE(rightToLeft.keys().size(), leftToRight.keys().size());
    QCOMPARE(rightToLeft.value(QString()).size(), leftToRight.value(QString()).size());
    for (auto it = leftToRight.cbegin(); it != leftToRight.cend(); ++it) {
        if (it.key().isEmpty())
            continue;
        QRect expected = it.value();
        if (mirrored)
            expected.moveLeft(widths.value(it.key()) - expected.x() - expected.width());
        const QRect got = rightToLeft.value(it.key());
        QVERIFY2(got == expected, qPrintable(QStringLiteral("%1: %2,%3 %4x%5, mirrored %6,%7 %8x%9")
                                                 .arg(it.key())
                                                 .arg(got.x())
                                                 .arg(got.y())
                                                 .arg(got.width())
                                                 .arg(got.height())
                                                 .arg(expected.x())
                                                 .arg(expected.y())
                                                 .arg(expected.width())
                                                 .arg(expected.height())));
    }
}

QTEST_MAIN(TestLayout)
#include "tst_layout.moc"
