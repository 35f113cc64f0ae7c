#pragma once

// Cases that every backend of the settings store must pass, as QtTest rows
// and the test bodies that check them: the settings file (tst_registry) and
// the Windows registry itself (tests/windows/tst_registry_win, run under Wine
// here). Each test program describes its store as a `StoreUnderTest`: where
// its test key lies, how another program plants a value there and what the
// store holds. Values are given as lines of a `.reg` file, which both can
// hold: the file test writes the line, the Windows test stores the typed
// value that the line means, as an import by the registry editor would.

#include "base/Exceptions.h"
#include "registry/RegFile.h"
#include "registry/Registry.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtTest>

#include <optional>

namespace RegistryCases {

// A backend of the settings store as the shared test bodies see it.
class StoreUnderTest {
public:
    virtual ~StoreUnderTest() = default;
    // The test key as TRegistry opens it ("\\Software\\...").
    virtual QString KeyPath() const = 0;
    // Plants the value of any of `names` that `line`, a line of a .reg file,
    // sets, under the test key or its `subkey` ("" for the key itself), as
    // another program would; the key exists afterwards, also where the line
    // sets none of them.
    virtual void Plant(const QString& subkey, const QStringList& names, const QString& line) = 0;
    // The value's type and data as the store holds them, or nothing.
    virtual std::optional<RegValue> Stored(const QString& subkey, const QString& name) const = 0;
    // Whether the store holds the test key.
    virtual bool KeyExists() const = 0;
};

// What the error of a call is, or "" when it succeeds.
template <typename Call> QString ErrorOf(Call call) {
    try {
        call();
    } catch (const ERegistryException& e) {
        return e.Message();
    }
    return QString();
}

// The typed value that a line of a .reg file sets for `name`, or nothing.
inline std::optional<RegValue> ValueOfLine(const QString& name, const QString& line) {
    const QString key = QStringLiteral("HKEY_CURRENT_USER\\Line");
    const auto doc = RegDocument::Parse(
        ("Windows Registry Editor Version 5.00\r\n\r\n[" + key + "]\r\n" + line + "\r\n").toUtf8());
    return doc ? doc->Value(key, name) : std::nullopt;
}

// Columns: line (the value "V" as a line of a .reg file), asInteger (read with
// ReadInteger, else ReadString), result, error ("" when the read succeeds).
// Reads succeed or fail by the value's type and size.
inline void AddTypedReads() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("asInteger");
    QTest::addColumn<QVariant>("result");
    QTest::addColumn<QString>("error");
    const QString invalid = "Invalid data type for 'V'";
    const QString failed = "Failed to get data for 'V'";
    auto integer = [](const char* tag, const char* line, const QVariant& result,
                      const QString& error) {
        QTest::newRow(tag) << QString::fromUtf8(line) << true << result << error;
    };
    auto text = [](const char* tag, const char* line, const QVariant& result,
                   const QString& error) {
        QTest::newRow(tag) << QString::fromUtf8(line) << false << result << error;
    };
    integer("dword", R"("V"=dword:0000001c)", 28, "");
    integer("negative dword", R"("V"=dword:ffffff9c)", -100, "");
    integer("short dword", R"("V"=hex(4):01,02)", 0x0201, "");
    integer("text of three characters", R"("V"="100")", {}, invalid);
    integer("text of four characters", R"("V"="1000")", {}, failed);
    integer("empty text", R"("V"="")", {}, invalid);
    integer("expandable text of four characters", R"("V"=hex(2):31,00,32,00,33,00,34,00,00,00)", {},
            failed);
    integer("four bytes of binary", R"("V"=hex:01,02,03,04)", {}, invalid);
    integer("five bytes of binary", R"("V"=hex:01,02,03,04,05)", {}, failed);
    integer("qword", R"("V"=hex(b):01,00,00,00,00,00,00,00)", {}, failed);
    integer("big-endian dword", R"("V"=hex(5):00,00,00,01)", {}, invalid);
    integer("missing", R"("W"=dword:1)", {}, failed);
    // An import skips the line, so the value is missing.
    integer("data that does not parse", R"("V"=dword:xyz)", {}, failed);
    text("text", R"("V"="$00FFFFFF")", "$00FFFFFF", "");
    text("text with odd characters", "\"V\"=\"na\u00efve \\\" \u2603\"", "na\u00efve \" \u2603",
         "");
    text("empty text", R"("V"="")", "", "");
    text("expandable text, not expanded",
         R"("V"=hex(2):25,00,54,00,45,00,4d,00,50,00,25,00,5c,00,78,00,00,00)", "%TEMP%\\x", "");
    text("up to the first NUL", R"("V"=hex(1):41,00,00,00,42,00,00,00)", "A", "");
    text("text without its NUL", R"("V"=hex(1):41,00,42,00)", "AB", "");
    text("odd byte count", R"("V"=hex(1):41,00,42)", "AB", "");
    text("dword", R"("V"=dword:000000ff)", {}, invalid);
    text("binary", R"("V"=hex:41,00)", {}, invalid);
    text("multi-string", R"("V"=hex(7):41,00,00,00,00,00)", {}, invalid);
    text("size 0 of binary", R"("V"=hex:)", "", "");
    text("size 0 of a dword", R"("V"=hex(4):)", "", "");
    text("missing", R"("W"="x")", "", "");
}

// Columns: subkey (below the settings key, "" for the key itself), name, line
// (that value as a line of a .reg file). Values that another program or the
// user put beside ours: a save of the nine settings values keeps each of them
// exactly, type and data.
inline void AddForeignValues() {
    QTest::addColumn<QString>("subkey");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("line");
    auto row = [](const char* tag, const char* subkey, const QString& name, const char* line) {
        QTest::newRow(tag) << QString::fromUtf8(subkey) << name << QString::fromUtf8(line);
    };
    row("qword", "", "Unknown", R"("Unknown"=hex(b):01,00,00,00,00,00,00,00)");
    row("binary", "", "Flags", R"("Flags"=hex:01,02,03,04,05)");
    row("empty binary", "", "Empty", R"("Empty"=hex:)");
    row("expandable text", "", "Path", R"("Path"=hex(2):25,00,54,00,4d,00,50,00,25,00,00,00)");
    row("multi-string", "", "List", R"("List"=hex(7):41,00,00,00,42,00,00,00,00,00)");
    row("the default value", "", "", R"(@="default")");
    row("a name beyond Latin-1", "", QString::fromUtf8("Z\u00fcrich \u2603"),
        "\"Z\u00fcrich \u2603\"=\"na\u00efve\"");
    row("a name like ours", "", "Color8", R"("Color8"=dword:00000008)");
    row("one of our names in a subkey", "Sub", "Top", R"("Top"="not ours")");
    row("text in a subkey", "Sub", "Inner", R"("Inner"="x")");
}

// Columns: failing (the value whose write the failure hook refuses; "" for
// none), cause (a way of the backend under test to refuse every write: ""
// for none; each test adds rows of its own causes after these), error (""
// when the save succeeds), stored (how many of the nine values, in the order
// of the save, are stored afterwards). A save stops at the value that cannot
// be written, names it in the error, and keeps the values before it.
inline void AddWriteFailures() {
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("stored");
    QTest::newRow("all written") << ""
                                 << ""
                                 << "" << 9;
    QTest::newRow("Top fails") << "Top"
                               << ""
                               << "Failed to set data for 'Top'" << 0;
    QTest::newRow("Color3 fails") << "Color3"
                                  << ""
                                  << "Failed to set data for 'Color3'" << 4;
    QTest::newRow("Color7 fails") << "Color7"
                                  << ""
                                  << "Failed to set data for 'Color7'" << 8;
}

// The names of the nine values of a save, in its order.
inline QStringList SettingsNames() {
    return {"Top", "Left", "Color1", "Color2", "Color3", "Color4", "Color5", "Color6", "Color7"};
}

// The nine values a save of the main window writes, in its order, and the
// typed value that each of them stores.
inline void SaveTheSettings(TRegistry& registry) {
    registry.WriteInteger("Top", 120);
    registry.WriteInteger("Left", -40);
    for (int n = 1; n <= 7; ++n)
        registry.WriteString(QStringLiteral("Color%1").arg(n), QStringLiteral("$00FFFFFF"));
}
inline RegValue SavedValue(const QString& name) {
    if (name == "Top")
        return RegValue::Dword(120);
    if (name == "Left")
        return RegValue::Dword(-40);
    return RegValue::String("$00FFFFFF");
}

// A save with every kind of value, written as the main window writes them:
// the position as integers, negative too, and the seven slots as texts.
inline void WriteTheSample(TRegistry& registry) {
    registry.WriteInteger("Top", -5);
    registry.WriteInteger("Left", 1200);
    for (int n = 1; n <= 7; ++n)
        registry.WriteString(QStringLiteral("Color%1").arg(n),
                             n == 2 ? QStringLiteral("$000000FF") : QStringLiteral("$00FFFFFF"));
}

// The sample saved before reads back through the key opened for reading.
inline void ReadsTheSample(TRegistry& registry, const StoreUnderTest& store) {
    QVERIFY(registry.OpenKeyReadOnly(store.KeyPath()));
    QVERIFY(registry.ValueExists("Top"));
    QVERIFY(registry.ValueExists("color2")); // names compare without case
    QVERIFY(registry.ValueExists("color7"));
    QVERIFY(!registry.ValueExists("Color8"));
    QCOMPARE(registry.ReadInteger("Top"), -5);
    QCOMPARE(registry.ReadInteger("Left"), 1200);
    QCOMPARE(registry.ReadString("Color2"), "$000000FF");
}

// Test body over AddTypedReads: reads fail and succeed by the value's type
// and size.
inline void TypedRead(StoreUnderTest& store) {
    QFETCH(QString, line);
    QFETCH(bool, asInteger);
    QFETCH(QVariant, result);
    QFETCH(QString, error);
    store.Plant("", {"V", "W"}, line);

    TRegistry registry;
    QVERIFY(registry.OpenKeyReadOnly(store.KeyPath()));
    QVariant got;
    const QString message = ErrorOf([&] {
        if (asInteger)
            got = registry.ReadInteger("V");
        else
            got = registry.ReadString("V");
    });
    QCOMPARE(message, error);
    if (error.isEmpty())
        QCOMPARE(got, result);
}

// Test body over AddForeignValues: a save writes its nine values and keeps
// what others stored beside them, type and data.
inline void ForeignValueKept(StoreUnderTest& store) {
    QFETCH(QString, subkey);
    QFETCH(QString, name);
    QFETCH(QString, line);
    const auto value = ValueOfLine(name, line);
    QVERIFY(value);
    store.Plant(subkey, {name}, line);

    TRegistry registry;
    QVERIFY(registry.OpenKey(store.KeyPath(), true));
    SaveTheSettings(registry);

    QCOMPARE(store.Stored(subkey, name), value);
    QCOMPARE(store.Stored("", "Top"), RegValue::Dword(120));
    QCOMPARE(store.Stored("", "Color7"), RegValue::String("$00FFFFFF"));
}

// Where the store has no test key, opening it to read or without creating
// fails and creates nothing.
inline void OpensNoMissingKey(const StoreUnderTest& store) {
    TRegistry registry;
    QVERIFY(!registry.OpenKeyReadOnly(store.KeyPath()));
    QVERIFY(!registry.OpenKey(store.KeyPath(), false));
    QVERIFY(!registry.ValueExists("Top"));
    QVERIFY(!store.KeyExists());
}

// Opening the missing key to write creates it.
inline void OpeningToWriteCreates(const StoreUnderTest& store) {
    TRegistry registry;
    QVERIFY(registry.OpenKey(store.KeyPath(), true));
    QVERIFY(store.KeyExists());
    QVERIFY(TRegistry().OpenKeyReadOnly(store.KeyPath()));
}

} // namespace RegistryCases
