// The program in the user's language: its own texts and Qt's (the color
// dialog, the standard buttons) for the locale it is given, the layout
// direction with them, and every shipped translation sound: German complete,
// placeholders and accelerators kept, no two accelerators alike in a window.
#include "FormDriver.h"
#include "controls/PopupMenu.h"
#include "forms/AboutFormUnit.h"
#include "forms/LicenceFormUnit.h"
#include "platform/Translations.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <memory>

namespace {

// Each test loads a locale's translations, builds real windows and reads the texts off their
// controls and menus, or parses the .ts files in the source tree. The helpers gather accelerators,
// messages and placeholders into plain lists, and the tests compare those lists and name the
// offending texts on failure. Translations are loaded before the windows of a test are
// constructed, and the cleanup after each test loads the C locale again, because the loaded
// language is shared by the whole process.
const QString kTranslations = QStringLiteral(KROMLO_SOURCE_DIR "/resources/translations");

// The texts of a window's controls that carry an accelerator, and where.
struct Accelerated {
    // The shortcut that QKeySequence::mnemonic derives from the text: "&Screencolor" gives Alt+S.
    // The key, not the text, decides a clash.
    QKeySequence key;
    QString text;
};

// Walks all descendants, however deeply nested. A widget of a kind not handled below leaves the
// text empty, which has no mnemonic, so it drops out of the list.
QList<Accelerated> Accelerators(QWidget* window) {
    QList<Accelerated> found;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // isVisibleTo asks whether the widget would show if the window did, so this works on a
        // window not yet on screen. Hidden controls are left out and may share a letter with a
        // visible one.
        if (!w->isVisibleTo(window))
            continue;
        QString text;
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            text = button->text();
        else if (auto* box = qobject_cast<QGroupBox*>(w))
            text = box->title();
        else if (auto* label = qobject_cast<TLabel*>(w))
            text = label->text();
        const QKeySequence key = QKeySequence::mnemonic(text);
        if (!key.isEmpty())
            found.append({key, text});
    }
    return found;
}

// Reads the menu's own actions only, not those inside submenus. Separators without text have no
// mnemonic and drop out.
QList<Accelerated> Accelerators(const QMenu* menu) {
    QList<Accelerated> found;
    for (const QAction* action : menu->actions()) {
        const QKeySequence key = QKeySequence::mnemonic(action->text());
        if (!key.isEmpty())
            found.append({key, action->text()});
    }
    return found;
}

// Empty when no two texts share an accelerator; else which do.
QString Collisions(const QList<Accelerated>& all) {
    QStringList clashes;
    // Each pair is compared once, since j starts after i. Three texts on one key therefore report
    // three pairs.
    for (qsizetype i = 0; i < all.size(); ++i) {
        for (qsizetype j = i + 1; j < all.size(); ++j) {
            if (all[i].key == all[j].key)
                clashes << QStringLiteral("\"%1\" and \"%2\"").arg(all[i].text, all[j].text);
        }
    }
    return clashes.join(QStringLiteral(", "));
}

// One message of a .ts file.
struct Message {
    QString context;
    QString source;
    QString translation;
    QString type; // "unfinished", "vanished", "obsolete" or empty when done
};

// A file that cannot be opened gives an empty list, and an XML error ends the loop with the
// messages read so far. Callers must check the size, or a loop over nothing would pass.
QList<Message> ReadTs(const QString& path) {
    QList<Message> messages;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return messages;
    QXmlStreamReader xml(&file);
    QString context;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        // The name element comes before the messages of its context, so the value is remembered
        // and stamped on each message that follows.
        if (xml.name() == u"name") {
            context = xml.readElementText();
        } else if (xml.name() == u"message") {
            // The entry is added when its element opens; the source and translation found next
            // fill in the last entry.
            messages.append({context, {}, {}, {}});
        } else if (xml.name() == u"source" && !messages.isEmpty()) {
            messages.last().source = xml.readElementText();
        } else if (xml.name() == u"translation" && !messages.isEmpty()) {
            // The attribute is read before the text because readElementText moves the reader on to
            // the end tag, which has no attributes.
            messages.last().type = xml.attributes().value(QLatin1String("type")).toString();
            messages.last().translation = xml.readElementText();
        }
    }
    return messages;
}

// Sorting lets a translation change the word order: "%1 of %2" and "%2 von %1" both give %1, %2.
// Repeats are kept, so using %1 twice differs from using it once.
QStringList Placeholders(const QString& text) {
    static const QRegularExpression arg(QStringLiteral("%\\d+"));
    QStringList found;
    for (const QRegularExpressionMatch& m : arg.globalMatch(text))
        found << m.captured();
    found.sort();
    return found;
}

} // namespace

// Qt Test runs each private slot as a test, once per row of the slot with the same name and the
// suffix _data. The cleanup slot runs after every row, also after a failed one.
class TestTranslations : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void speaksTheLocalesLanguage_data();
    void speaksTheLocalesLanguage();
    void noTwoAcceleratorsAlike_data();
    void noTwoAcceleratorsAlike();
    void translationsKeepPlaceholdersAndAccelerators_data();
    void translationsKeepPlaceholdersAndAccelerators();
    void germanIsComplete();
};

void TestTranslations::cleanup() {
    LoadTranslations(QLocale::c());
}

void TestTranslations::speaksTheLocalesLanguage_data() {
    QTest::addColumn<QString>("locale");
    // What LoadTranslations must return: the code of the translation found, or an empty string
    // when the program stays in English.
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("menuItem");
    QTest::addColumn<QString>("aboutTitle");
    QTest::addColumn<QString>("dialogTitle");
    QTest::addColumn<QString>("cancel");
    QTest::addColumn<Qt::LayoutDirection>("direction");
    // The five texts stand in the order of the columns from button to cancel; the row helper
    // passes them on by position.
    const QString english[] = {"&Screencolor", "&Save current to this slot", "About Kromlo",
                               "Select Color", "Cancel"};
    const QString german[] = {"Bildschirm&farbe", "Aktuelle Farbe in diesem Speicher &sichern",
                              QStringLiteral("Über Kromlo"), "Farbauswahl", "Abbrechen"};
    const QString hebrew[] = {
        QStringLiteral("צבע מה&מסך"), QStringLiteral("&שמירת הצבע הנוכחי בתא זה"),
        QStringLiteral("אודות Kromlo"), QStringLiteral("בחר צבע"), QStringLiteral("ביטול")};
    // Taking the array by reference to exactly five strings makes a list of another length a
    // compile error.
    auto row = [](const char* locale, const QString& language, const QString(&texts)[5],
                  Qt::LayoutDirection direction) {
        QTest::newRow(locale) << QString::fromLatin1(locale) << language << texts[0] << texts[1]
                              << texts[2] << texts[3] << texts[4] << direction;
    };
    row("C", QString(), english, Qt::LeftToRight);
    row("en_US.UTF-8", QString(), english, Qt::LeftToRight);
    row("de_DE.UTF-8", "de", german, Qt::LeftToRight);
    // German of another country finds the German translation.
    row("de_AT.UTF-8", "de", german, Qt::LeftToRight);
    row("he_IL.UTF-8", "he", hebrew, Qt::RightToLeft);
    // A language the program does not speak: English throughout, Qt's
    // dialogs too, so that no window mixes two languages.
    row("fr_FR.UTF-8", QString(), english, Qt::LeftToRight);
}

void TestTranslations::speaksTheLocalesLanguage() {
    QFETCH(QString, locale);
    QFETCH(QString, language);
    QFETCH(QString, button);
    QFETCH(QString, menuItem);
    QFETCH(QString, aboutTitle);
    QFETCH(QString, dialogTitle);
    QFETCH(QString, cancel);
    QFETCH(Qt::LayoutDirection, direction);

    // This comes before the form is built, so that the windows below are constructed under the new
    // language.
    QCOMPARE(LoadTranslations(QLocale(locale)), language);
    FormDriver d;
    TColorForm* form = d.form();
    QCOMPARE(form->ScreenCaptureButton->text(), button);
    QCOMPARE(form->Savecurrenttothisslot->text(), menuItem);
    QCOMPARE(form->layoutDirection(), direction);
    QCOMPARE(form->PopupMenu->layoutDirection(), direction);
    // Right to left, the window shows its layout mirrored: the preview, left
    // of the buttons in English, stands right of them.
    const bool previewLeft = form->ColorPanel->x() < form->ScreenCaptureButton->x();
    // One comparison serves both directions: in English true must equal true, in Hebrew false must
    // equal false.
    QCOMPARE(previewLeft, direction == Qt::LeftToRight);
    TAboutBox about(form);
    QCOMPARE(about.windowTitle(), aboutTitle);

    // Qt's own dialog, with its standard buttons.
    QColorDialog dialog(form);
    QCOMPARE(dialog.windowTitle(), dialogTitle);
    QStringList buttons;
    for (const QAbstractButton* b : dialog.findChildren<QAbstractButton*>())
        buttons << b->text();
    // The whole text must match one of the dialog's buttons, in any position; on failure the
    // message lists all the texts found.
    QVERIFY2(buttons.contains(cancel), qPrintable(buttons.join(QLatin1Char('|'))));
    QCOMPARE(dialog.layoutDirection(), direction);
}

void TestTranslations::noTwoAcceleratorsAlike_data() {
    QTest::addColumn<QString>("locale");
    QTest::newRow("English") << QStringLiteral("C");
    LoadTranslations(QLocale::c()); // the built-in list is read from resources
    // The rows come from the program's own list, so a newly added language is checked without a
    // change here. The code serves as row name and as locale.
    for (const QString& language : BuiltInLanguages())
        QTest::newRow(qPrintable(language)) << language;
}

void TestTranslations::noTwoAcceleratorsAlike() {
    QFETCH(QString, locale);
    LoadTranslations(QLocale(locale));
    FormDriver d;
    TColorForm* form = d.form();
    // Each window and menu is checked by itself; the same letter in two different ones is no
    // clash.
    QString clash = Collisions(Accelerators(form));
    QVERIFY2(clash.isEmpty(), qPrintable("main window: " + clash));
    for (const QMenu* menu :
         {static_cast<QMenu*>(form->PopupMenu), static_cast<QMenu*>(form->MainPopupMenu)}) {
        clash = Collisions(Accelerators(menu));
        QVERIFY2(clash.isEmpty(), qPrintable(menu->objectName() + ": " + clash));
    }
    TAboutBox about(form);
    clash = Collisions(Accelerators(&about));
    QVERIFY2(clash.isEmpty(), qPrintable("About box: " + clash));
    TLicenceForm licence(form);
    clash = Collisions(Accelerators(&licence));
    QVERIFY2(clash.isEmpty(), qPrintable("licence: " + clash));
    // The main window has accelerators, so the check saw them.
    QVERIFY(Accelerators(form).size() >= 8);
}

void TestTranslations::translationsKeepPlaceholdersAndAccelerators_data() {
    QTest::addColumn<QString>("file");
    const QStringList files = QDir(kTranslations).entryList({QStringLiteral("*.ts")});
    // A wrong directory would give an empty list and so no file to check; this makes it a failure.
    QVERIFY(files.size() >= 2);
    for (const QString& file : files)
        QTest::newRow(qPrintable(file)) << kTranslations + QLatin1Char('/') + file;
}

void TestTranslations::translationsKeepPlaceholdersAndAccelerators() {
    QFETCH(QString, file);
    const QList<Message> messages = ReadTs(file);
    // Catches an unreadable or cut-off file, for which the loop below would have little or nothing
    // to check.
    QVERIFY(messages.size() > 10);
    for (const Message& m : messages) {
        if (!m.type.isEmpty() || m.translation.isEmpty())
            continue; // not shipped: the source text shows
        const QString where = m.context + QStringLiteral(": ") + m.source;
        QVERIFY2(Placeholders(m.translation) == Placeholders(m.source), qPrintable(where));
        // Only the presence of an accelerator must agree, not its letter: "&Screencolor" and
        // "Bildschirm&farbe" pass with S and F.
        QVERIFY2(QKeySequence::mnemonic(m.translation).isEmpty() ==
                     QKeySequence::mnemonic(m.source).isEmpty(),
                 qPrintable(where));
    }
}

void TestTranslations::germanIsComplete() {
#ifndef KROMLO_LUPDATE
    QSKIP("built without Qt's LinguistTools");
#else
    // lupdate brings a copy of the German file up to date with the sources:
    // a text added to the program and not yet translated shows as unfinished.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString copy = dir.filePath(QStringLiteral("kromlo_de.ts"));
    // lupdate rewrites the file it is given, so it works on a copy in the temporary directory and
    // the source tree stays unchanged.
    QVERIFY(QFile::copy(kTranslations + QStringLiteral("/kromlo_de.ts"), copy));
    QProcess lupdate;
    // With -no-obsolete, texts no longer in the sources are dropped from the copy, so they cannot
    // count as untranslated below.
    lupdate.start(QStringLiteral(KROMLO_LUPDATE),
                  {QStringLiteral("-no-obsolete"), QStringLiteral("-locations"),
                   QStringLiteral("none"), QStringLiteral(KROMLO_SOURCE_DIR "/src"),
                   QStringLiteral("-ts"), copy});
    // Waits up to two minutes. The result is also false when the program could not be started.
    QVERIFY(lupdate.waitForFinished(120000));
    QCOMPARE(lupdate.exitCode(), 0);

    const QList<Message> messages = ReadTs(copy);
    QVERIFY(messages.size() > 40);
    QStringList untranslated;
    for (const Message& m : messages) {
        // The condition that skips a message in the placeholder test counts as a failure here. All
        // such texts are collected first, so one run lists everything left to translate.
        if (!m.type.isEmpty() || m.translation.isEmpty())
            untranslated << m.context + QStringLiteral(": ") + m.source;
    }
    QVERIFY2(untranslated.isEmpty(), qPrintable(untranslated.join(QLatin1Char('\n'))));
#endif
}

// Creates a QApplication, which the widgets built in these tests need.
QTEST_MAIN(TestTranslations)
#include "tst_translations.moc"
