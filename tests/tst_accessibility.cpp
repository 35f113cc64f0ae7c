#include "FormDriver.h"
#include "controls/CurrencyEdit.h"
#include "controls/Label.h"
#include "controls/Panel.h"
#include "controls/PopupMenu.h"

#include <QAccessible>
#include <QScopeGuard>
#include <QtTest>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace {

// What the window shows to assistive technology: every accessible object
// below the window, by object name, with its name and role. Nothing else may
// appear (a text box's own scroll bars, for one).
struct Expected {
    const char* object;
    const char* name;
    QAccessible::Role role;
};
const Expected kControls[] = {
    {"ColorPanel", "Current color", QAccessible::Graphic},
    {"ScreenCaptureButton", "Screencolor", QAccessible::Button},
    {"ColorDialogButton", "Color dialog", QAccessible::Button},
    {"HelpButton", "Help", QAccessible::Button},
    {"CloseButton", "Close", QAccessible::Button},
    {"UrlLabel", "Kromlo on www", QAccessible::StaticText},
    {"SlotGroupBox", "Color slots", QAccessible::Grouping},
    {"SAvedColor1Panel", "Color slot 1", QAccessible::Graphic},
    {"SAvedColor2Panel", "Color slot 2", QAccessible::Graphic},
    {"SAvedColor3Panel", "Color slot 3", QAccessible::Graphic},
    {"SAvedColor4Panel", "Color slot 4", QAccessible::Graphic},
    {"SAvedColor5Panel", "Color slot 5", QAccessible::Graphic},
    {"SAvedColor6Panel", "Color slot 6", QAccessible::Graphic},
    {"SAvedColor7Panel", "Color slot 7", QAccessible::Graphic},
    {"SettingsGroupBox", "Settings", QAccessible::Grouping},
    {"RLabel", "R", QAccessible::StaticText},
    {"GLabel", "G", QAccessible::StaticText},
    {"BLabel", "B", QAccessible::StaticText},
    {"RGBLabel", "RGB:", QAccessible::StaticText},
    {"HEXLabel", "HEX:", QAccessible::StaticText},
    {"HEXEdit", "Hex", QAccessible::EditableText},
    {"RScrollBar", "Red", QAccessible::ScrollBar},
    {"GScrollBar", "Green", QAccessible::ScrollBar},
    {"BScrollBar", "Blue", QAccessible::ScrollBar},
    {"R_Edit", "Red", QAccessible::EditableText},
    {"G_Edit", "Green", QAccessible::EditableText},
    {"B_Edit", "Blue", QAccessible::EditableText},
};

QAccessibleInterface* Accessible(QObject* o) {
    return QAccessible::queryAccessibleInterface(o);
}

QString Description(QObject* o) {
    return Accessible(o)->text(QAccessible::Description);
}

// Name and description changes while it is installed, with the description
// as it read when the change was announced.
struct Announcement {
    QObject* object;
    QAccessible::Event type;
    QString description;
};
QList<Announcement>* g_announcements = nullptr;

void RecordAnnouncement(QAccessibleEvent* e) {
    if (!g_announcements)
        return;
    if (e->type() == QAccessible::NameChanged || e->type() == QAccessible::DescriptionChanged)
        *g_announcements << Announcement{e->object(), e->type(), Description(e->object())};
}

class AnnouncementRecorder {
public:
    AnnouncementRecorder() {
        g_announcements = &list;
        previous_ = QAccessible::installUpdateHandler(RecordAnnouncement);
    }
    ~AnnouncementRecorder() {
        QAccessible::installUpdateHandler(previous_);
        g_announcements = nullptr;
    }
    // The descriptions announced for `o`, in order.
    QStringList descriptionsOf(QObject* o) const {
        QStringList out;
        for (const Announcement& a : list) {
            if (a.object == o && a.type == QAccessible::DescriptionChanged)
                out << a.description;
        }
        return out;
    }
    QList<Announcement> list;

private:
    QAccessible::UpdateHandler previous_;
};

void Choose(QMenu* menu, Qt::Key letter) {
    QVERIFY(QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000));
    QTest::keyClick(menu, letter);
    QVERIFY(QTest::qWaitFor([menu] { return !menu->isVisible(); }, 2000));
}

// How many pixels of the picture have the color.
int CountPixels(const QImage& image, const QColor& color) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        for (int x = 0; x < rgb.width(); ++x)
            n += QColor(rgb.pixel(x, y)) == color;
    }
    return n;
}

int HighlightPixels(QWidget* w) {
    const QImage image = w->grab().toImage();
    const QPalette p = w->palette();
    return CountPixels(image, p.color(QPalette::Active, QPalette::Highlight)) +
           CountPixels(image, p.color(QPalette::Inactive, QPalette::Highlight));
}

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    // First: the first window of the program must come out right as well.
    void nothingElseExposed();
    void namesAndRoles_data();
    void namesAndRoles();
    void panelColorText_data();
    void panelColorText();
    void colorsFollowChanges();
    void scrollBarsExposeTheirPositions();
    void labelNameIsCaptionAsShown_data();
    void labelNameIsCaptionAsShown();
    void decimalFieldText();
    void focusedScrollBarShowsMark();
    void leftDecimalFieldShowsNoSelection();
};

void TestAccessibility::initTestCase() {
    // Qt sends change events only while a screen reader is listening; the
    // offscreen platform has none, so switch it on as one would.
    QPlatformAccessibility* platform =
        QGuiApplicationPrivate::platformIntegration()->accessibility();
    QVERIFY(platform);
    platform->setActive(true);
    QVERIFY(QAccessible::isActive());
}

void TestAccessibility::namesAndRoles_data() {
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("role");
    for (const Expected& e : kControls)
        QTest::newRow(e.object) << e.object << e.name << int(e.role);
}

void TestAccessibility::namesAndRoles() {
    QFETCH(QString, object);
    QFETCH(QString, name);
    QFETCH(int, role);
    FormDriver d;
    QWidget* w = d.form()->findChild<QWidget*>(object);
    QVERIFY(w);
    QAccessibleInterface* iface = Accessible(w);
    QVERIFY(iface);
    QCOMPARE(iface->text(QAccessible::Name), name);
    QCOMPARE(int(iface->role()), role);
}

void TestAccessibility::nothingElseExposed() {
    // Walking the window's accessible tree meets the controls of the table and
    // nothing else, and no two of them share a role and a name.
    FormDriver d;
    QStringList met;
    QSet<QString> rolesAndNames;
    QList<QAccessibleInterface*> todo{Accessible(d.form())};
    QCOMPARE(todo.first()->text(QAccessible::Name), QStringLiteral("Kromlo v1.03"));
    while (!todo.isEmpty()) {
        QAccessibleInterface* iface = todo.takeFirst();
        for (int i = 0; i < iface->childCount(); ++i) {
            QAccessibleInterface* child = iface->child(i);
            QVERIFY(child);
            QVERIFY(child->object());
            const QString name = child->text(QAccessible::Name);
            met << child->object()->objectName();
            const QString key = QString::number(child->role()) + QLatin1Char('/') + name;
            QVERIFY2(!rolesAndNames.contains(key), qPrintable(QStringLiteral("twice: ") + key));
            rolesAndNames << key;
            todo << child;
        }
    }
    QStringList expected;
    for (const Expected& e : kControls)
        expected << QLatin1String(e.object);
    met.sort();
    expected.sort();
    QCOMPARE(met, expected);
}

void TestAccessibility::panelColorText_data() {
    QTest::addColumn<int>("color");
    QTest::addColumn<QString>("text");
    QTest::newRow("white") << int(clWhite) << "FFFFFF";
    QTest::newRow("black") << int(RgbColor(0, 0, 0)) << "000000";
    // Web order: red first, though red is the low byte.
    QTest::newRow("red first") << int(RgbColor(0x12, 0xA4, 0xC8)) << "12A4C8";
    QTest::newRow("small channels") << int(RgbColor(1, 2, 3)) << "010203";
    QTest::newRow("top byte ignored") << int(0x00ABCDEF | 0x02000000) << "EFCDAB";
    // A system color reads as it is drawn, through the palette.
    QTest::newRow("button face") << int(clBtnFace) << "C0C1C2";
}

void TestAccessibility::panelColorText() {
    QFETCH(int, color);
    QFETCH(QString, text);
    const QPalette saved = QApplication::palette();
    const auto restore = qScopeGuard([saved] { QApplication::setPalette(saved); });
    QPalette p = saved;
    p.setColor(QPalette::Button, QColor(0xC0, 0xC1, 0xC2));
    QApplication::setPalette(p);
    TPanel panel;
    panel.setColor(color);
    QCOMPARE(Description(&panel), text);
    QCOMPARE(panel.ColorText(), text);
}

void TestAccessibility::colorsFollowChanges() {
    FormDriver d;
    TColorForm* f = d.form();
    QCOMPARE(Description(f->ColorPanel), QStringLiteral("FFFFFF"));
    for (int n = 1; n <= 7; ++n)
        QCOMPARE(Description(f->SlotPanel(n)), QStringLiteral("FFFFFF"));

    AnnouncementRecorder recorder;
    d.key(Qt::Key_E, Qt::AltModifier); // S&ettings: the hex field, all selected
    d.type(QStringLiteral("12a4c8"));
    QCOMPARE(Description(f->ColorPanel), QStringLiteral("12A4C8"));
    // One change, announced once, and the new text is there when it is.
    QCOMPARE(recorder.descriptionsOf(f->ColorPanel), QStringList{QStringLiteral("12A4C8")});

    d.rightClick(f->SAvedColor3Panel);
    Choose(f->PopupMenu, Qt::Key_S);
    QCOMPARE(Description(f->SAvedColor3Panel), QStringLiteral("12A4C8"));
    QCOMPARE(recorder.descriptionsOf(f->SAvedColor3Panel), QStringList{QStringLiteral("12A4C8")});
    QCOMPARE(Description(f->SAvedColor2Panel), QStringLiteral("FFFFFF"));

    // Loading the slot sets the color the preview already has: nothing to tell.
    d.rightClick(f->SAvedColor3Panel);
    Choose(f->PopupMenu, Qt::Key_L);
    QCOMPARE(recorder.descriptionsOf(f->ColorPanel).size(), 1);

    d.doubleClick(f->SAvedColor1Panel);
    QCOMPARE(Description(f->ColorPanel), QStringLiteral("FFFFFF"));
    QCOMPARE(recorder.descriptionsOf(f->ColorPanel),
             (QStringList{QStringLiteral("12A4C8"), QStringLiteral("FFFFFF")}));
}

void TestAccessibility::scrollBarsExposeTheirPositions() {
    FormDriver d;
    TColorForm* f = d.form();
    d.key(Qt::Key_E, Qt::AltModifier);
    d.type(QStringLiteral("12a4c8"));
    const struct {
        TScrollBar* bar;
        int value;
    } bars[] = {{f->RScrollBar, 0x12}, {f->GScrollBar, 0xA4}, {f->BScrollBar, 0xC8}};
    for (const auto& b : bars) {
        QAccessibleValueInterface* value = Accessible(b.bar)->valueInterface();
        QVERIFY(value);
        QCOMPARE(value->minimumValue().toInt(), 0);
        QCOMPARE(value->maximumValue().toInt(), 255);
        QCOMPARE(value->currentValue().toInt(), b.value);
    }
    // Setting the value through the interface moves the bar like a user would.
    d.focus(f->GScrollBar);
    Accessible(f->GScrollBar)->valueInterface()->setCurrentValue(7);
    QCOMPARE(f->GScrollBar->Position(), 7);
    QCOMPARE(Description(f->ColorPanel), QStringLiteral("1207C8"));
}

void TestAccessibility::labelNameIsCaptionAsShown_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("name");
    QTest::newRow("leading") << "&R"
                             << "R";
    QTest::newRow("inside") << "HE&X:"
                            << "HEX:";
    QTest::newRow("before the colon") << "RGB&:"
                                      << "RGB:";
    QTest::newRow("doubled shows one") << "Fish && chips"
                                       << "Fish & chips";
    QTest::newRow("trailing") << "End&"
                              << "End";
    QTest::newRow("none") << "Kromlo on www"
                          << "Kromlo on www";
}

void TestAccessibility::labelNameIsCaptionAsShown() {
    QFETCH(QString, caption);
    QFETCH(QString, name);
    TLabel label;
    label.setText(QStringLiteral("&Before"));
    QCOMPARE(Accessible(&label)->text(QAccessible::Name), QStringLiteral("Before"));
    label.setText(caption); // the name follows the caption
    QCOMPARE(Accessible(&label)->text(QAccessible::Name), name);
}

void TestAccessibility::decimalFieldText() {
    // The field reads as one text, with its caret and selection, and takes
    // edits within its length limit.
    FormDriver d;
    TColorForm* f = d.form();
    TCurrencyEdit* field = f->G_Edit;
    d.focus(field); // selects all
    QAccessibleInterface* iface = Accessible(field);
    QAccessibleTextInterface* text = iface->textInterface();
    QVERIFY(text);
    QCOMPARE(iface->childCount(), 0);
    QCOMPARE(text->characterCount(), 3);
    QCOMPARE(text->text(0, 3), QStringLiteral("255"));
    QCOMPARE(text->text(1, 99), QStringLiteral("55"));
    QCOMPARE(text->selectionCount(), 1);
    int start = -1, end = -1;
    text->selection(0, &start, &end);
    QCOMPARE(start, 0);
    QCOMPARE(end, 3);
    QVERIFY(iface->state().editable);
    QVERIFY(iface->state().focused);

    // Characters left to right inside the field; a point finds its character.
    const QRect fieldRect(field->mapToGlobal(QPoint(0, 0)), field->size());
    QRect previous;
    for (int i = 0; i < 3; ++i) {
        const QRect r = text->characterRect(i);
        QVERIFY2(r.isValid() && fieldRect.contains(r), qPrintable(QString::number(i)));
        QVERIFY(i == 0 || r.left() >= previous.right());
        QCOMPARE(text->offsetAtPoint(r.center()), i);
        previous = r;
    }
    QVERIFY(text->characterRect(3).isNull());
    QCOMPARE(text->offsetAtPoint(fieldRect.topLeft() - QPoint(5, 5)), -1);

    QAccessibleEditableTextInterface* edit = iface->editableTextInterface();
    QVERIFY(edit);
    edit->replaceText(0, 3, QStringLiteral("12345"));
    QCOMPARE(field->Text(), QStringLiteral("123")); // MaxLength 3
    QCOMPARE(f->GScrollBar->Position(), 123);       // the window took it as typed
    edit->deleteText(0, 1);
    QCOMPARE(field->Text(), QStringLiteral("23"));
    field->setReadOnly(true);
    edit->insertText(0, QStringLiteral("9"));
    QCOMPARE(field->Text(), QStringLiteral("23"));
}

void TestAccessibility::focusedScrollBarShowsMark() {
    // The three bars stand alike at 255; only the focused one looks different.
    FormDriver d;
    TColorForm* f = d.form();
    d.key(Qt::Key_E, Qt::AltModifier);
    d.key(Qt::Key_Tab);
    QCOMPARE(f->focusWidget(), f->RScrollBar);
    const QImage redFocused = f->RScrollBar->grab().toImage();
    const QImage blue = f->BScrollBar->grab().toImage();
    QVERIFY(redFocused != blue);

    d.key(Qt::Key_Tab);
    QCOMPARE(f->focusWidget(), f->GScrollBar);
    const QImage red = f->RScrollBar->grab().toImage();
    QCOMPARE(red, blue);
    QCOMPARE(f->GScrollBar->grab().toImage(), redFocused);
}

void TestAccessibility::leftDecimalFieldShowsNoSelection() {
    // Entering a field selects its text; leaving it takes the highlight away,
    // so only the focused field looks active. A menu taking the focus for a
    // while is no leaving.
    FormDriver d;
    TColorForm* f = d.form();
    d.focus(f->R_Edit);
    QCOMPARE(f->R_Edit->SelLength(), 3);
    QVERIFY(HighlightPixels(f->R_Edit) > 0);

    d.key(Qt::Key_Tab);
    QCOMPARE(f->focusWidget(), f->G_Edit);
    QVERIFY(HighlightPixels(f->G_Edit) > 0);
    QCOMPARE(HighlightPixels(f->R_Edit), 0);
    QCOMPARE(f->R_Edit->Text(), QStringLiteral("255"));

    QFocusEvent out(QEvent::FocusOut, Qt::PopupFocusReason);
    QApplication::sendEvent(f->G_Edit, &out);
    QCOMPARE(f->G_Edit->SelLength(), 3);
    QFocusEvent in(QEvent::FocusIn, Qt::PopupFocusReason);
    QApplication::sendEvent(f->G_Edit, &in);
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
