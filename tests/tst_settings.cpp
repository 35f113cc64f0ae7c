// The main window's position and slot colors across runs: what a window
// loads from the settings file when it is created, what it writes when it is
// closed, and how it copes with values it cannot read or write.

#include "FormDriver.h"
#include "TestSupport.h"

#include "platform/ErrorBox.h"
#include "platform/WindowPlacement.h"
#include "registry/RegFile.h"
#include "registry/Registry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScreen>
#include <QtEndian>
#include <QtTest>

#include <cstdlib>
#include <cstring>
#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

namespace {

const QString kKey = QStringLiteral("HKEY_CURRENT_USER\\Software\\Vellmark\\Kromlo");
const QPoint kLayoutPos(456, 214); // where the window opens with no position stored
const TColor kWhite = 0x00FFFFFF;
const TColor kRed = 0x000000FF; // 0x00BBGGRR

QString SettingsFolder() {
    return QFile::decodeName(qgetenv("XDG_CONFIG_HOME")) + QStringLiteral("/Vellmark");
}

QString SettingsPath() {
    return SettingsFolder() + QStringLiteral("/Kromlo.reg");
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
}

void WriteSettings(const QByteArray& bytes) {
    QDir().mkpath(SettingsFolder());
    QFile file(SettingsPath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(SettingsPath()));
}

QByteArray Fixture(const char* name) {
    return ReadAll(QStringLiteral(KROMLO_TEST_DATA "/settings/") + QLatin1String(name));
}

// A settings file as the registry editor exports it, holding the program's
// key with the given value lines.
QByteArray SettingsFile(const QStringList& valueLines) {
    QString text = QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n[") + kKey +
                   QStringLiteral("]\r\n");
    for (const QString& line : valueLines)
        text += line + QStringLiteral("\r\n");
    return (text + QStringLiteral("\r\n")).toUtf8();
}

QString DwordLine(const char* name, int value) {
    return QStringLiteral("\"%1\"=dword:%2")
        .arg(QLatin1String(name))
        .arg(std::uint32_t(value), 8, 16, QLatin1Char('0'));
}

// The color hex text as stored: "$" and eight upper-case hex digits.
QString HexText(TColor color) {
    return QStringLiteral("$%1").arg(std::uint32_t(color), 8, 16, QLatin1Char('0')).toUpper();
}

QList<int> White7() {
    return QList<int>(7, kWhite);
}

QList<int> SlotColors(const TColorForm* f) {
    QList<int> colors;
    for (int n = 1; n <= 7; ++n)
        colors << f->SlotPanel(n)->Color();
    return colors;
}

QStringList OwnedNames() {
    QStringList names{QStringLiteral("Top"), QStringLiteral("Left")};
    for (int n = 1; n <= 7; ++n)
        names << QStringLiteral("Color%1").arg(n);
    return names;
}

// The nine values the window owns as they stand in the settings file, each as
// "Name=dword:<decimal>" or "Name=sz:<text>" with its NULs shown as "\0"
// ("Name=-" when absent), so a comparison shows every difference at once.
QStringList StoredValues() {
    const auto doc = RegDocument::Parse(ReadAll(SettingsPath()));
    QStringList values;
    for (const QString& name : OwnedNames()) {
        const auto v = doc ? doc->Value(kKey, name) : std::nullopt;
        if (!v)
            values << name + QStringLiteral("=-");
        else if (v->type == RegTypeDword && v->data.size() == 4)
            values << name + QStringLiteral("=dword:") +
                          QString::number(qFromLittleEndian<qint32>(v->data.constData()));
        else if (v->type == RegTypeString)
            values << name + QStringLiteral("=sz:") +
                          QString::fromUtf16(reinterpret_cast<const char16_t*>(v->data.constData()),
                                             v->data.size() / 2)
                              .replace(QChar(0), QStringLiteral("\\0"));
        else
            values << name + QStringLiteral("=type %1").arg(v->type);
    }
    return values;
}

// What StoredValues() shows after a save of this position and these slot colors:
// each color text with its terminating NUL.
QStringList SavedValues(QPoint pos, const QList<int>& slotColors) {
    QStringList values{QStringLiteral("Top=dword:%1").arg(pos.y()),
                       QStringLiteral("Left=dword:%1").arg(pos.x())};
    for (int n = 1; n <= 7; ++n)
        values << QStringLiteral("Color%1=sz:%2").arg(n).arg(HexText(slotColors[n - 1])) +
                      QStringLiteral("\\0");
    return values;
}

QRect PrimaryArea() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// The smallest rectangle holding the available area of every screen.
QRect AllScreens() {
    QRect all;
    for (const QScreen* screen : QGuiApplication::screens())
        all |= screen->availableGeometry();
    return all;
}

// What one instance stores at a close in the concurrency test: every value
// names the instance and the round, so a file holding values of two closes
// shows it. Positions stay far apart from any screen; they are not shown.
int SaverPosition(int saver, int round) {
    return saver * 100000 + round;
}

TColor SaverColor(int saver, int round, int slot) {
    return TColor((saver << 20) | (round << 4) | slot);
}

// Child process: one instance that closes `rounds` times, each time with
// other values, as fast as it can.
int RunCloseLoop(int saver, int rounds) {
    int argc = 1;
    char name[] = "tst_settings";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Kromlo"));
    bool failed = false;
    const HookGuard errors(SetErrorBoxHook,
                           [&failed](const QString&, const QString&) { failed = true; });
    TColorForm form;
    for (int round = 0; round < rounds && !failed; ++round) {
        form.move(SaverPosition(saver, round), SaverPosition(saver, round));
        for (int n = 1; n <= 7; ++n)
            form.SlotPanel(n)->setColor(SaverColor(saver, round, n));
        failed = !form.FormClose(&form);
    }
    return failed ? 3 : 0;
}

// The saver whose close the stored values all come from, or -1 with a
// description of what is mixed in `why`.
int OneSaver(const QByteArray& bytes, QString* why) {
    const auto doc = RegDocument::Parse(bytes);
    if (!doc) {
        *why = QStringLiteral("no settings file: ") + QString::fromUtf8(bytes.left(200));
        return -1;
    }
    QStringList values;
    QSet<int> closes;
    for (const QString& name : OwnedNames()) {
        const auto v = doc->Value(kKey, name);
        if (!v) {
            *why = name + QStringLiteral(" missing");
            return -1;
        }
        int close = -1;
        if (v->type == RegTypeDword && v->data.size() == 4) {
            close = qFromLittleEndian<qint32>(v->data.constData());
        } else {
            const QString text = QString::fromUtf16(
                reinterpret_cast<const char16_t*>(v->data.constData()), v->data.size() / 2 - 1);
            const int color = text.mid(1).toInt(nullptr, 16);
            close = (color >> 20) * 100000 + ((color >> 4) & 0xFFFF);
        }
        closes << close;
        values << name + QLatin1Char('=') + QString::number(close);
    }
    if (closes.size() != 1) {
        *why = QStringLiteral("values of several closes: ") + values.join(QLatin1Char(' '));
        return -1;
    }
    return *closes.begin() / 100000;
}

} // namespace

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void firstRunAndRestart();
    void load_data();
    void load();
    void windowsExportLoads();
    void foreignContentSurvivesSave();
    void damagedFileIsKeptAside_data();
    void damagedFileIsKeptAside();
    void writeFailureKeepsWindowOpen_data();
    void writeFailureKeepsWindowOpen();
    void instancesClosingTogetherNeverMix();
    void twoWindowsKeepEachOthersSlots_data();
    void twoWindowsKeepEachOthersSlots();
    void placeLeftToDesktop_data();
    void placeLeftToDesktop();
};

void TestSettings::initTestCase() {
    // The error box takes its caption from the application title, which the
    // program entry sets.
    QCoreApplication::setApplicationName(QStringLiteral("Kromlo"));
    QVERIFY(!qEnvironmentVariableIsEmpty("XDG_CONFIG_HOME")); // never the real settings
#ifdef Q_OS_WIN
    QSKIP("On Windows the settings live in the registry; these tests use the settings file.");
#endif
    const QRect area = PrimaryArea();
    // The window (235x320) must fit on the primary screen with room around it.
    QVERIFY2(area.width() >= 400 && area.height() >= 400,
             qPrintable(QStringLiteral("screen %1x%2").arg(area.width()).arg(area.height())));
}

void TestSettings::init() {
    QDir(SettingsFolder()).removeRecursively();
}

void TestSettings::cleanup() {
    TRegistry::SetWriteFailureHookForTesting({});
    SetCanPlaceWindowsForTesting({});
    QDir(SettingsFolder()).removeRecursively();
}

// No file: the layout position and white slots; the first close creates the
// file with all nine values in order; the next run loads what the last one
// left, including a slot set to red and a moved window.
void TestSettings::firstRunAndRestart() {
    ErrorBoxRecorder errors;
    QStringList written;
    {
        FormDriver d;
        TColorForm* f = d.form();
        QCOMPARE(f->pos(), kLayoutPos);
        QCOMPARE(SlotColors(f), White7());
        QVERIFY(!QFile::exists(SettingsPath())); // loading creates nothing

        TRegistry::SetWriteFailureHookForTesting([&written](const QString& name) {
            written << name;
            return false; // only watches
        });
        d.click(f->CloseButton);
        QVERIFY(!f->isVisible());
    }
    QCOMPARE(written, OwnedNames());
    QCOMPARE(QString::fromUtf8(ReadAll(SettingsPath())),
             QStringLiteral("Windows Registry Editor Version 5.00\r\n"
                            "\r\n"
                            "[HKEY_CURRENT_USER\\Software\\Vellmark\\Kromlo]\r\n"
                            "\"Top\"=dword:000000d6\r\n"
                            "\"Left\"=dword:000001c8\r\n"
                            "\"Color1\"=\"$00FFFFFF\"\r\n"
                            "\"Color2\"=\"$00FFFFFF\"\r\n"
                            "\"Color3\"=\"$00FFFFFF\"\r\n"
                            "\"Color4\"=\"$00FFFFFF\"\r\n"
                            "\"Color5\"=\"$00FFFFFF\"\r\n"
                            "\"Color6\"=\"$00FFFFFF\"\r\n"
                            "\"Color7\"=\"$00FFFFFF\"\r\n"
                            "\r\n"));

    const QPoint moved = PrimaryArea().topLeft() + QPoint(23, 41);
    {
        FormDriver d;
        TColorForm* f = d.form();
        QCOMPARE(f->pos(), kLayoutPos);
        f->SAvedColor3Panel->setColor(RgbColor(255, 0, 0));
        f->move(moved);
        QVERIFY(f->close());
    }
    QVERIFY(ReadAll(SettingsPath()).contains("\"Color3\"=\"$000000FF\"\r\n"));
    {
        FormDriver d;
        TColorForm* f = d.form();
        QCOMPARE(f->pos(), moved);
        QCOMPARE(SlotColors(f), QList<int>({kWhite, kWhite, kRed, kWhite, kWhite, kWhite, kWhite}));
    }
    QCOMPARE(errors.messages, QStringList());
}

void TestSettings::load_data() {
    QTest::addColumn<QStringList>("values");    // value lines of the program's key
    QTest::addColumn<QPoint>("pos");            // where the window opens
    QTest::addColumn<QList<int>>("slotColors"); // the slots' colors once open
    QTest::addColumn<QString>("error");         // the error box's text, "" for none

    const QRect area = PrimaryArea();
    const QPoint onScreen = area.topLeft() + QPoint(40, 30);
    const QStringList position{DwordLine("Top", onScreen.y()), DwordLine("Left", onScreen.x())};
    const QStringList someColors{"\"Color1\"=\"$00010203\"", "\"Color2\"=\"$00040506\"",
                                 "\"Color3\"=\"$00070809\"", "\"Color4\"=\"$000A0B0C\"",
                                 "\"Color5\"=\"$000D0E0F\"", "\"Color6\"=\"$00101112\"",
                                 "\"Color7\"=\"$00131415\""};
    const QList<int> someSlots{0x010203, 0x040506, 0x070809, 0x0A0B0C,
                               0x0D0E0F, 0x101112, 0x131415};
    const QList<int> slot2Red{kWhite, kRed, kWhite, kWhite, kWhite, kWhite, kWhite};

    QTest::newRow("all nine") << position + someColors << onScreen << someSlots << "";
    QTest::newRow("Color2 a color name")
        << QStringList{"\"Color2\"=\"clRed\""} << kLayoutPos << slot2Red << "";
    QTest::newRow("Color2 decimal")
        << QStringList{"\"Color2\"=\"255\""} << kLayoutPos << slot2Red << "";
    QTest::newRow("Color2 lower-case hex")
        << QStringList{"\"Color2\"=\"$000000ff\""} << kLayoutPos << slot2Red << "";
    QTest::newRow("only Color5") << QStringList{"\"Color5\"=\"$00C0FFEE\""} << kLayoutPos
                                 << QList<int>{kWhite,   kWhite, kWhite, kWhite,
                                               0xC0FFEE, kWhite, kWhite}
                                 << "";

    // A value that cannot be read stops the load there: what came before it
    // stays, nothing after it is read.
    QStringList badColor4 = position + someColors;
    badColor4[5] = "\"Color4\"=\"bluish\"";
    QTest::newRow("Color4 no color")
        << badColor4 << onScreen
        << QList<int>{0x010203, 0x040506, 0x070809, kWhite, kWhite, kWhite, kWhite}
        << "'bluish' is not a valid integer value.";
    QTest::newRow("Color1 empty") << position + QStringList{"\"Color1\"=\"\"", "\"Color2\"=\"255\""}
                                  << onScreen << White7() << "'' is not a valid integer value.";
    QTest::newRow("Color3 a number")
        << QStringList{"\"Color1\"=\"$000000FF\"", "\"Color3\"=dword:000000ff",
                       "\"Color4\"=\"$000000FF\""}
        << kLayoutPos << QList<int>{kRed, kWhite, kWhite, kWhite, kWhite, kWhite, kWhite}
        << "Invalid data type for 'Color3'";
    QTest::newRow("Top short text") << QStringList{"\"Top\"=\"100\""} + position.mid(1) + someColors
                                    << kLayoutPos << White7() << "Invalid data type for 'Top'";
    QTest::newRow("Top long text") << QStringList{"\"Top\"=\"1000\""} + position.mid(1) + someColors
                                   << kLayoutPos << White7() << "Failed to get data for 'Top'";
    // The box shows a long value shortened; reading and converting it take
    // their time.
    const QString longText = QStringLiteral("$00") + QString(640000, QLatin1Char('F')) + "x";
    QTest::newRow("Color1 of 640,000 characters")
        << position + QStringList{"\"Color1\"=\"" + longText + "\""} << onScreen << White7()
        << "'$00" + QString(37, QLatin1Char('F')) + QChar(0x2026) + QString(38, QLatin1Char('F')) +
               "x' is not a valid integer value.";
    QTest::newRow("Left text") << QStringList{DwordLine("Top", onScreen.y()), "\"Left\"=\"50\""} +
                                      someColors
                               << QPoint(kLayoutPos.x(), onScreen.y()) << White7()
                               << "Invalid data type for 'Left'";

    // Positions are used as stored while the window shows on some screen;
    // one that would show on none opens at the layout position.
    const QRect all = AllScreens();
    const auto at = [](QPoint p) {
        return QStringList{DwordLine("Top", p.y()), DwordLine("Left", p.x())};
    };
    const QPoint aboveLeft = area.topLeft() - QPoint(100, 50);
    QTest::newRow("above and left of the screen") << at(aboveLeft) << aboveLeft << White7() << "";
    const QPoint lastColumn(area.right(), area.top() + 10); // one pixel column on screen
    QTest::newRow("one column on screen") << at(lastColumn) << lastColumn << White7() << "";
    const QPoint lastRow(area.left() + 10, area.top() - 319); // window is 320 high
    QTest::newRow("one row on screen") << at(lastRow) << lastRow << White7() << "";
    QTest::newRow("right of every screen")
        << at(QPoint(all.right() + 1, area.top() + 10)) << kLayoutPos << White7() << "";
    QTest::newRow("above every screen")
        << at(QPoint(area.left() + 10, all.top() - 320)) << kLayoutPos << White7() << "";
    QTest::newRow("far away") << at(QPoint(-30000, 30000)) << kLayoutPos << White7() << "";
}

// The window opens with what the file holds up to any error, the load leaves
// the file as it was, and the close then writes the whole set the window shows.
void TestSettings::load() {
    QFETCH(QStringList, values);
    QFETCH(QPoint, pos);
    QFETCH(QList<int>, slotColors);
    QFETCH(QString, error);

    const QByteArray file = SettingsFile(values);
    WriteSettings(file);
    ErrorBoxRecorder errors;
    FormDriver d;
    TColorForm* f = d.form();
    QVERIFY(f->isVisible());
    QCOMPARE(f->pos(), pos);
    QCOMPARE(SlotColors(f), slotColors);
    QCOMPARE(errors.messages, error.isEmpty() ? QStringList() : QStringList{error});
    QCOMPARE(errors.captions, error.isEmpty() ? QStringList() : QStringList{"Kromlo"});
    QCOMPARE(ReadAll(SettingsPath()), file);

    QVERIFY(f->close());
    QCOMPARE(StoredValues(), SavedValues(pos, slotColors));
    QCOMPARE(errors.messages.size(), error.isEmpty() ? 0 : 1);
}

// A file the registry editor exported on Windows: UTF-16LE with a byte order
// mark and CRLF line breaks.
void TestSettings::windowsExportLoads() {
    const QPoint stored = PrimaryArea().topLeft() + QPoint(70, 9);
    const QString text = QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n[") + kKey +
                         QStringLiteral("]\r\n") + DwordLine("Top", stored.y()) +
                         QStringLiteral("\r\n") + DwordLine("Left", stored.x()) +
                         QStringLiteral("\r\n\"Color1\"=\"$00FFFFFF\"\r\n"
                                        "\"Color2\"=\"$000000FF\"\r\n"
                                        "\"Color3\"=\"$0000FF00\"\r\n"
                                        "\"Color4\"=\"$00FF0000\"\r\n"
                                        "\"Color5\"=\"$00808080\"\r\n"
                                        "\"Color6\"=\"$00000000\"\r\n"
                                        "\"Color7\"=\"$0000FFFF\"\r\n"
                                        "\"Größe\"=\"groß ☃\"\r\n\r\n");
    QByteArray bytes("\xFF\xFE", 2);
    for (const QChar c : text) {
        bytes += char(c.unicode() & 0xFF);
        bytes += char(c.unicode() >> 8);
    }
    WriteSettings(bytes);

    ErrorBoxRecorder errors;
    FormDriver d;
    TColorForm* f = d.form();
    QCOMPARE(f->pos(), stored);
    const QList<int> slotColors{kWhite, kRed, 0x00FF00, 0xFF0000, 0x808080, 0x000000, 0x00FFFF};
    QCOMPARE(SlotColors(f), slotColors);

    f->SAvedColor6Panel->setColor(0x00ABCDEF);
    QVERIFY(f->close());
    QList<int> saved = slotColors;
    saved[5] = 0x00ABCDEF;
    QCOMPARE(StoredValues(), SavedValues(stored, saved));
    const auto doc = RegDocument::Parse(ReadAll(SettingsPath()));
    QVERIFY(doc);
    QCOMPARE(doc->Value(kKey, QStringLiteral("Größe")),
             std::optional<RegValue>(RegValue::String(QStringLiteral("groß ☃"))));
    QCOMPARE(errors.messages, QStringList());
}

// Other programs' keys, unknown values, comments and the spelling of names all
// stay; the owned values are rewritten in place and a missing one is added to
// the key.
void TestSettings::foreignContentSurvivesSave() {
    WriteSettings(Fixture("foreign.reg"));
    ErrorBoxRecorder errors;
    FormDriver d;
    TColorForm* f = d.form();
    QCOMPARE(f->pos(), QPoint(0x32, 0x64));
    QCOMPARE(SlotColors(f),
             QList<int>({kWhite, kRed, 0x00FF00, 0x00FFFF, 0xFF0000, 0x123456, kWhite}));

    f->move(0x3c, 0x78);
    f->SAvedColor7Panel->setColor(0xABCDEF);
    QVERIFY(f->close());
    QCOMPARE(QString::fromUtf8(ReadAll(SettingsPath())),
             QString::fromUtf8(Fixture("foreign-saved.reg")));
    QCOMPARE(errors.messages, QStringList());
}

void TestSettings::damagedFileIsKeptAside_data() {
    QTest::addColumn<QByteArray>("content");
    const QByteArray valid = SettingsFile({"\"Color2\"=\"$000000FF\""});
    QByteArray random(4096, Qt::Uninitialized);
    for (qsizetype i = 0; i < random.size(); ++i)
        random[i] = char((i * 7919 + 13) % 251);
    QTest::newRow("no header") << QByteArray("Top=12\nColor1=$000000FF\n");
    QTest::newRow("random bytes") << random;
    QTest::newRow("lines ending in CR alone") << QByteArray(valid).replace("\r\n", "\r");
    QTest::newRow("UTF-16 of odd length") << QByteArray("\xFF\xFEW\0i\0n\0", 9);
    QTest::newRow("over 4 MiB") << valid + QByteArray(4 * 1024 * 1024, ';');
}

// A file that cannot be read as a whole: nothing is loaded and nothing
// reported; the close keeps the file aside under a name that says so and
// saves the settings in a new file, which the next run loads.
void TestSettings::damagedFileIsKeptAside() {
    QFETCH(QByteArray, content);
    WriteSettings(content);
    ErrorBoxRecorder errors;
    {
        FormDriver d;
        TColorForm* f = d.form();
        QCOMPARE(f->pos(), kLayoutPos);
        QCOMPARE(SlotColors(f), White7());
        f->SAvedColor1Panel->setColor(kRed);
        QVERIFY(f->close());
    }
    QCOMPARE(ReadAll(SettingsPath() + ".unreadable"), content);
    QList<int> saved = White7();
    saved[0] = kRed;
    QCOMPARE(StoredValues(), SavedValues(kLayoutPos, saved));
    {
        FormDriver d;
        QCOMPARE(SlotColors(d.form()), saved);
    }
    QCOMPARE(errors.messages, QStringList());
}

void TestSettings::writeFailureKeepsWindowOpen_data() {
    QTest::addColumn<QString>("obstacle"); // "hook:<value>", "no new file", "read-only file"
    QTest::addColumn<bool>("allChanged");  // else only slot 3 changes
    QTest::addColumn<QString>("failing");  // the value named in the error
    QTest::newRow("Top fails") << "hook:Top" << true << "Top";
    QTest::newRow("Color3 fails") << "hook:Color3" << true << "Color3";
    // Every value is written, changed or not: the first that cannot be is Top.
    QTest::newRow("folder takes no new file, one slot changed") << "no new file" << false << "Top";
    QTest::newRow("read-only file, one slot changed") << "read-only file" << false << "Top";
}

// A value that cannot be written stops the save there and abandons the close;
// the values before it are written and the file holds nothing of the rest.
// The next close writes the whole set.
void TestSettings::writeFailureKeepsWindowOpen() {
    QFETCH(QString, obstacle);
    QFETCH(bool, allChanged);
    QFETCH(QString, failing);
    const QPoint before = PrimaryArea().topLeft() + QPoint(40, 30);
    const QPoint after = allChanged ? before + QPoint(5, 7) : before;
    QList<int> newSlots = White7();
    for (int n = 1; n <= 7; ++n)
        if (allChanged || n == 3)
            newSlots[n - 1] = 0x11 * n;
    QStringList file{DwordLine("Top", before.y()), DwordLine("Left", before.x())};
    for (int n = 1; n <= 7; ++n)
        file << QStringLiteral("\"Color%1\"=\"$00FFFFFF\"").arg(n);
    WriteSettings(SettingsFile(file));

    ErrorBoxRecorder errors;
    FormDriver d;
    TColorForm* f = d.form();
    QCOMPARE(f->pos(), before);
    f->move(after);
    for (int n = 1; n <= 7; ++n)
        f->SlotPanel(n)->setColor(newSlots[n - 1]);

    const QByteArray path = QFile::encodeName(SettingsPath());
    if (obstacle.startsWith("hook:")) {
        const QString name = obstacle.mid(5);
        TRegistry::SetWriteFailureHookForTesting([name](const QString& n) { return n == name; });
    } else if (obstacle == "no new file") {
        // A folder with content where the new file would go: no file can be
        // made there, as in a folder without write permission.
        QVERIFY(QDir().mkpath(SettingsPath() + ".tmp/blocked"));
    } else {
        QCOMPARE(::chmod(path.constData(), 0444), 0);
    }
    const QByteArray fileBefore = ReadAll(SettingsPath());
    QVERIFY(!f->close());
    QVERIFY(f->isVisible());
    QCOMPARE(errors.messages, QStringList{"Failed to set data for '" + failing + "'"});
    QCOMPARE(errors.captions, QStringList{"Kromlo"});
    const int stop = OwnedNames().indexOf(failing);
    const QStringList expected =
        SavedValues(after, newSlots).mid(0, stop) + SavedValues(before, White7()).mid(stop);
    QCOMPARE(StoredValues(), expected);
    if (stop == 0)
        QCOMPARE(ReadAll(SettingsPath()), fileBefore);

    TRegistry::SetWriteFailureHookForTesting({});
    QDir(SettingsPath() + ".tmp").removeRecursively();
    QCOMPARE(::chmod(path.constData(), 0644), 0);
    QVERIFY(f->close());
    QVERIFY(!f->isVisible());
    QCOMPARE(StoredValues(), SavedValues(after, newSlots));
    QCOMPARE(errors.messages.size(), 1);
}

// Two instances closing over and over at the same time: the file always
// holds the nine values of one close, never some of each, both while they
// save and at the end.
void TestSettings::instancesClosingTogetherNeverMix() {
    constexpr int rounds = 100;
    QStringList file;
    for (const QString& name : OwnedNames())
        file << (name.startsWith("Color") ? "\"" + name + "\"=\"$00000000\""
                                          : "\"" + name + "\"=dword:0");
    WriteSettings(SettingsFile(file));

    QProcess savers[2];
    for (int i = 0; i < 2; ++i) {
        savers[i].setProcessChannelMode(QProcess::ForwardedChannels);
        savers[i].start(QCoreApplication::applicationFilePath(),
                        {"--close-loop", QString::number(i + 1), QString::number(rounds)});
    }
    for (QProcess& saver : savers)
        QVERIFY(saver.waitForStarted(10000));
    QString why;
    QSet<int> seen;
    const QDeadlineTimer deadline(120000);
    while (savers[0].state() != QProcess::NotRunning || savers[1].state() != QProcess::NotRunning) {
        QVERIFY2(!deadline.hasExpired(), "the savers did not finish");
        const int saver = OneSaver(ReadAll(SettingsPath()), &why);
        QVERIFY2(saver >= 0, qPrintable(why));
        seen << saver;
        QTest::qWait(1);
    }
    for (QProcess& saver : savers) {
        QCOMPARE(saver.exitStatus(), QProcess::NormalExit);
        QCOMPARE(saver.exitCode(), 0);
    }
    QVERIFY2(OneSaver(ReadAll(SettingsPath()), &why) > 0, qPrintable(why));
    QVERIFY(seen.contains(1) || seen.contains(2)); // the savers were seen at work
}

void TestSettings::twoWindowsKeepEachOthersSlots_data() {
    QTest::addColumn<QStringList>("values");  // value lines of the file both windows load
    QTest::addColumn<QList<int>>("slotsA");   // what window A's slots hold when it closes
    QTest::addColumn<QList<int>>("slotsB");   // what window B's slots hold when it closes
    QTest::addColumn<QString>("otherName");   // a value another program writes
    QTest::addColumn<QVariant>("otherValue"); // between the two closes (int: a number)
    QTest::addColumn<QList<int>>("stored");   // the slots in the file after both closed

    const QList<int> aRed{kRed, kWhite, kWhite, kWhite, kWhite, kWhite, kWhite};
    const QList<int> bBlue{kWhite, 0xFF0000, kWhite, kWhite, kWhite, kWhite, kWhite};
    const QList<int> bGreen{0x00FF00, kWhite, kWhite, kWhite, kWhite, kWhite, kWhite};
    QTest::newRow("no file: A slot 1, B slot 2")
        << QStringList() << aRed << bBlue << QString() << QVariant()
        << QList<int>{kRed, 0xFF0000, kWhite, kWhite, kWhite, kWhite, kWhite};
    QTest::newRow("both changed slot 1: the last close wins")
        << QStringList() << aRed << bGreen << QString() << QVariant() << bGreen;
    // B has stored colors; it changes slot 7 and keeps its other slots, as
    // stored in whichever form; A's red in slot 1 stays.
    QTest::newRow("stored colors in other forms")
        << QStringList{"\"Color1\"=\"$00123456\"", "\"Color2\"=\"clRed\"", "\"Color3\"=\"255\""}
        << QList<int>{kRed, kRed, kRed, kWhite, kWhite, kWhite, kWhite}
        << QList<int>{0x123456, kRed, kRed, kWhite, kWhite, kWhite, 0x0000AA} << QString()
        << QVariant() << QList<int>{kRed, kRed, kRed, kWhite, kWhite, kWhite, 0x0000AA};
    // What the file holds for an unchanged slot cannot be read at B's close:
    // B writes the color it started with.
    QTest::newRow("slot 4 unreadable at the close")
        << QStringList() << aRed << bBlue << "Color4" << QVariant(1)
        << QList<int>{kRed, 0xFF0000, kWhite, kWhite, kWhite, kWhite, kWhite};
    QTest::newRow("slot 5 no color at the close")
        << QStringList() << aRed << bBlue << "Color5" << QVariant("bluish")
        << QList<int>{kRed, 0xFF0000, kWhite, kWhite, kWhite, kWhite, kWhite};
}

// Two windows open at once, each started from the same file: A closes first,
// then B. B's close keeps what A saved in the slots B left alone, and stores
// B's own changes and place.
void TestSettings::twoWindowsKeepEachOthersSlots() {
    QFETCH(QStringList, values);
    QFETCH(QList<int>, slotsA);
    QFETCH(QList<int>, slotsB);
    QFETCH(QString, otherName);
    QFETCH(QVariant, otherValue);
    QFETCH(QList<int>, stored);
    if (!values.isEmpty())
        WriteSettings(SettingsFile(values));
    ErrorBoxRecorder errors;
    FormDriver a;
    FormDriver b;
    const QPoint placeB = kLayoutPos + QPoint(30, 20);
    b.form()->move(placeB);
    for (int n = 1; n <= 7; ++n) {
        a.form()->SlotPanel(n)->setColor(slotsA[n - 1]);
        b.form()->SlotPanel(n)->setColor(slotsB[n - 1]);
    }
    QVERIFY(a.form()->close());
    QCOMPARE(StoredValues(), SavedValues(kLayoutPos, slotsA));
    if (!otherName.isEmpty()) {
        TRegistry other;
        QVERIFY(other.OpenKey(QStringLiteral("\\Software\\Vellmark\\Kromlo"), false));
        if (otherValue.typeId() == QMetaType::Int)
            other.WriteInteger(otherName, otherValue.toInt());
        else
            other.WriteString(otherName, otherValue.toString());
    }
    QVERIFY(b.form()->close());
    QCOMPARE(StoredValues(), SavedValues(placeB, stored));
    QCOMPARE(errors.messages, QStringList());
}

void TestSettings::placeLeftToDesktop_data() {
    QTest::addColumn<QStringList>("values");    // value lines of the program's key
    QTest::addColumn<QList<int>>("slotColors"); // what the slots load
    QTest::addColumn<QString>("error");         // the load's error box, if any
    QTest::addColumn<QStringList>("place");     // Top and Left as stored after a close

    QTest::newRow("stored place")
        << QStringList{DwordLine("Top", 40), DwordLine("Left", -50),
                       QStringLiteral("\"Color2\"=\"$000000FF\"")}
        << QList<int>({kWhite, kRed, kWhite, kWhite, kWhite, kWhite, kWhite}) << QString()
        << QStringList{QStringLiteral("Top=dword:40"), QStringLiteral("Left=dword:-50")};
    QTest::newRow("no place stored")
        << QStringList{QStringLiteral("\"Color5\"=\"$000000FF\"")}
        << QList<int>({kWhite, kWhite, kWhite, kWhite, kRed, kWhite, kWhite}) << QString()
        << QStringList{QStringLiteral("Top=-"), QStringLiteral("Left=-")};
    QTest::newRow("Top of another type stops the load")
        << QStringList{QStringLiteral("\"Top\"=\"abc\""), DwordLine("Left", 7),
                       QStringLiteral("\"Color1\"=\"$000000FF\"")}
        << White7() << QStringLiteral("Invalid data type for 'Top'")
        << QStringList{QStringLiteral("Top=sz:abc\\0"), QStringLiteral("Left=dword:7")};
}

// Where the desktop places the windows (Wayland), the stored place is read
// as anywhere but not applied, and a close keeps it as it was, present or
// not, while the slot colors load and save as anywhere.
void TestSettings::placeLeftToDesktop() {
    QFETCH(QStringList, values);
    QFETCH(QList<int>, slotColors);
    QFETCH(QString, error);
    QFETCH(QStringList, place);

    SetCanPlaceWindowsForTesting(false);
    WriteSettings(SettingsFile(values));
    ErrorBoxRecorder errors;
    {
        FormDriver d;
        TColorForm* f = d.form();
        QCOMPARE(f->pos(), kLayoutPos);
        QCOMPARE(SlotColors(f), slotColors);
        QCOMPARE(errors.messages, error.isEmpty() ? QStringList() : QStringList{error});
        // Wherever the window seems to be, that is not stored.
        f->move(kLayoutPos + QPoint(31, 17));
        QVERIFY(f->close());
    }
    QStringList expected = SavedValues(kLayoutPos, slotColors);
    expected[0] = place[0];
    expected[1] = place[1];
    QCOMPARE(StoredValues(), expected);
}

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--close-loop") == 0)
        return RunCloseLoop(std::atoi(argv[2]), std::atoi(argv[3]));
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestSettings test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_settings.moc"
