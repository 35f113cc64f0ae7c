// The settings store on Windows: TRegistry over the registry itself, checked
// against the registry through the system's own calls. The same tables of
// cases as the settings file's test (RegistryCases.h). Cross-built here and
// run under Wine, in a registry of its own (tests/windows/wine_tests.sh).
//
// The tests work below their own key, never the program's, so that running
// them on a real Windows leaves the user's settings alone.

#include "base/Exceptions.h"
#include "registry/RegFile.h"
#include "registry/Registry.h"

#include "RegistryCases.h"

#include <QtTest>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <optional>
#include <string>

namespace {

const QString kKeyPath = QStringLiteral("\\Software\\Vellmark\\Kromlo Tests");
const QString kKey = QStringLiteral("HKEY_CURRENT_USER\\Software\\Vellmark\\Kromlo Tests");
const char* const kHeader = "Windows Registry Editor Version 5.00\r\n\r\n";

std::wstring Wide(const QString& text) {
    return text.toStdWString();
}

// The key below HKEY_CURRENT_USER, without the leading backslash.
std::wstring SubKey(const QString& subkey) {
    return Wide(kKeyPath.mid(1) + (subkey.isEmpty() ? QString() : "\\" + subkey));
}

void DeleteTestKey() {
    ::RegDeleteTreeW(HKEY_CURRENT_USER, SubKey(QString()).c_str());
    ::RegDeleteKeyW(HKEY_CURRENT_USER, SubKey(QString()).c_str());
}

bool KeyExists(const QString& subkey) {
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, SubKey(subkey).c_str(), 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return false;
    ::RegCloseKey(key);
    return true;
}

// Stores a typed value as it is, with the system's own calls.
bool Put(const QString& subkey, const QString& name, const RegValue& value) {
    HKEY key = nullptr;
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, SubKey(subkey).c_str(), 0, nullptr,
                          REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                          nullptr) != ERROR_SUCCESS)
        return false;
    const LSTATUS status = ::RegSetValueExW(key, Wide(name).c_str(), 0, DWORD(value.type),
                                            reinterpret_cast<const BYTE*>(value.data.constData()),
                                            DWORD(value.data.size()));
    ::RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

// The value's type and data as the registry holds them, or nothing.
std::optional<RegValue> Stored(const QString& subkey, const QString& name) {
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, SubKey(subkey).c_str(), 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return std::nullopt;
    const std::wstring valueName = Wide(name);
    DWORD type = 0;
    DWORD size = 0;
    std::optional<RegValue> result;
    if (::RegQueryValueExW(key, valueName.c_str(), nullptr, &type, nullptr, &size) ==
        ERROR_SUCCESS) {
        RegValue value;
        value.type = type;
        value.data.resize(qsizetype(size));
        if (::RegQueryValueExW(key, valueName.c_str(), nullptr, &type,
                               reinterpret_cast<BYTE*>(value.data.data()),
                               &size) == ERROR_SUCCESS) {
            value.data.resize(qsizetype(size));
            result = value;
        }
    }
    ::RegCloseKey(key);
    return result;
}

// The typed value that a line of a .reg file stands for under the test key,
// as the registry editor would import it; nothing when the line sets none.
std::optional<RegValue> Imported(const QString& subkey, const QString& name, const QString& line) {
    const QString key = subkey.isEmpty() ? kKey : kKey + "\\" + subkey;
    const auto doc = RegDocument::Parse(
        (QString::fromLatin1(kHeader) + "[" + key + "]\r\n" + line + "\r\n").toUtf8());
    return doc ? doc->Value(key, name) : std::nullopt;
}

// What the error of a call is, or "" when it succeeds.
template <typename Call> QString ErrorOf(Call call) {
    try {
        call();
    } catch (const ERegistryException& e) {
        return e.Message();
    }
    return QString();
}

} // namespace

class TestRegistryWin : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void savesAndLoadsTheSettings();
    void typedReads_data();
    void typedReads();
    void foreignValuesKept_data();
    void foreignValuesKept();
    void writeFailures_data();
    void writeFailures();
    void openReadOnlyNeverCreates();
    void keyPaths();
};

void TestRegistryWin::init() {
    DeleteTestKey();
    QVERIFY(!KeyExists(QString()));
}

void TestRegistryWin::cleanup() {
    TRegistry::SetWriteFailureHookForTesting(nullptr);
    DeleteTestKey();
}

// A first save creates the key with the values typed as the program's
// settings are; a later load reads them back.
void TestRegistryWin::savesAndLoadsTheSettings() {
    {
        TRegistry registry;
        QVERIFY(registry.OpenKey(kKeyPath, true));
        registry.WriteInteger("Top", -5);
        registry.WriteInteger("Left", 1200);
        registry.WriteString("Color2", "$000000FF");
    }
    // Little-endian 32 bits; "$000000FF" and its NUL in UTF-16LE, 20 bytes.
    const RegValue top{RegTypeDword, QByteArray("\xfb\xff\xff\xff", 4)};
    const RegValue left{RegTypeDword, QByteArray("\xb0\x04\0\0", 4)};
    const RegValue color{RegTypeString,
                         QByteArray(reinterpret_cast<const char*>(u"$000000FF"), 20)};
    QCOMPARE(Stored("", "Top"), top);
    QCOMPARE(Stored("", "Left"), left);
    QCOMPARE(Stored("", "Color2"), color);

    TRegistry registry;
    QVERIFY(registry.OpenKeyReadOnly(kKeyPath));
    QVERIFY(registry.ValueExists("Top"));
    QVERIFY(registry.ValueExists("color2")); // names compare without case
    QVERIFY(!registry.ValueExists("Color3"));
    QCOMPARE(registry.ReadInteger("Top"), -5);
    QCOMPARE(registry.ReadInteger("Left"), 1200);
    QCOMPARE(registry.ReadString("Color2"), "$000000FF");
}

void TestRegistryWin::typedReads_data() {
    RegistryCases::AddTypedReads();
}

// Reads fail and succeed by the value's type and size, as with the file.
void TestRegistryWin::typedReads() {
    QFETCH(QString, line);
    QFETCH(bool, asInteger);
    QFETCH(QVariant, result);
    QFETCH(QString, error);
    QVERIFY(Put("", "Other", RegValue::Dword(1))); // the key exists in every case
    for (const QString name : {"V", "W"}) {
        if (const auto value = Imported("", name, line))
            QVERIFY(Put("", name, *value));
    }

    TRegistry registry;
    QVERIFY(registry.OpenKeyReadOnly(kKeyPath));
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

void TestRegistryWin::foreignValuesKept_data() {
    RegistryCases::AddForeignValues();
}

// A save writes its nine values and keeps what others stored beside them.
void TestRegistryWin::foreignValuesKept() {
    QFETCH(QString, subkey);
    QFETCH(QString, name);
    QFETCH(QString, line);
    const auto value = Imported(subkey, name, line);
    QVERIFY(value);
    QVERIFY(Put(subkey, name, *value));

    TRegistry registry;
    QVERIFY(registry.OpenKey(kKeyPath, true));
    RegistryCases::SaveTheSettings(registry);

    QCOMPARE(Stored(subkey, name), value);
    QCOMPARE(Stored("", "Top"), RegValue::Dword(120));
    QCOMPARE(Stored("", "Color7"), RegValue::String("$00FFFFFF"));
}

void TestRegistryWin::writeFailures_data() {
    RegistryCases::AddWriteFailures();
    QTest::newRow("a key opened for reading only") << ""
                                                   << "read-only"
                                                   << "Failed to set data for 'Top'" << 0;
    QTest::newRow("the key deleted while open") << ""
                                                << "deleted"
                                                << "Failed to set data for 'Top'" << 0;
}

// As the main window saves: the failing value stops the save with the
// registry's message naming it; the values before it are written, nothing of
// it or of those after it.
void TestRegistryWin::writeFailures() {
    QFETCH(QString, failing);
    QFETCH(QString, cause);
    QFETCH(QString, error);
    QFETCH(int, stored);
    QVERIFY(Put("", "Other", RegValue::Dword(1)));
    TRegistry::SetWriteFailureHookForTesting(
        [failing](const QString& name) { return name == failing; });
    TRegistry registry;
    if (cause == "read-only") {
        QVERIFY(registry.OpenKeyReadOnly(kKeyPath));
    } else {
        QVERIFY(registry.OpenKey(kKeyPath, true));
    }
    if (cause == "deleted") {
        DeleteTestKey();
        QVERIFY(!KeyExists(QString()));
    }

    QCOMPARE(ErrorOf([&] {
                 registry.BeginUpdate();
                 RegistryCases::SaveTheSettings(registry);
                 registry.EndUpdate();
             }),
             error);
    const QStringList names = RegistryCases::SettingsNames();
    for (int i = 0; i < names.size(); ++i) {
        const auto want =
            i < stored ? std::optional(RegistryCases::SavedValue(names[i])) : std::nullopt;
        QCOMPARE(Stored("", names[i]), want);
    }
    QCOMPARE(KeyExists(QString()), cause != "deleted");
}

void TestRegistryWin::openReadOnlyNeverCreates() {
    TRegistry registry;
    QVERIFY(!registry.OpenKeyReadOnly(kKeyPath));
    QVERIFY(!registry.OpenKey(kKeyPath, false));
    QVERIFY(!KeyExists(QString()));
    QVERIFY(!registry.ValueExists("Top"));

    QVERIFY(registry.OpenKey(kKeyPath, true));
    QVERIFY(KeyExists(QString()));
    QVERIFY(TRegistry().OpenKeyReadOnly(kKeyPath));
}

// A path without a leading backslash is relative to the open key; a failed
// open leaves that key open.
void TestRegistryWin::keyPaths() {
    TRegistry registry;
    QVERIFY(registry.OpenKey(kKeyPath + "\\", true));
    QVERIFY(registry.OpenKey("Sub\\Deeper", true));
    registry.WriteInteger("Top", 3);
    QVERIFY(!registry.OpenKeyReadOnly("Missing"));
    registry.WriteInteger("Left", 4);
    QVERIFY(registry.OpenKey(kKeyPath, false));
    registry.WriteInteger("Top", 5);

    QCOMPARE(Stored("Sub\\Deeper", "Top"), RegValue::Dword(3));
    QCOMPARE(Stored("Sub\\Deeper", "Left"), RegValue::Dword(4));
    QCOMPARE(Stored("", "Top"), RegValue::Dword(5));
    QVERIFY(!KeyExists("Sub\\Deeper\\Missing"));
}

QTEST_GUILESS_MAIN(TestRegistryWin)

#include "tst_registry_win.moc"
