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

// Stores a typed value as it is, with the system's own calls; with no value,
// creates the key alone.
bool Put(const QString& subkey, const QString& name, const std::optional<RegValue>& value) {
    HKEY key = nullptr;
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, SubKey(subkey).c_str(), 0, nullptr,
                          REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                          nullptr) != ERROR_SUCCESS)
        return false;
    const LSTATUS status =
        value ? ::RegSetValueExW(key, Wide(name).c_str(), 0, DWORD(value->type),
                                 reinterpret_cast<const BYTE*>(value->data.constData()),
                                 DWORD(value->data.size()))
              : ERROR_SUCCESS;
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

// The registry below the test key, for the cases shared with the settings
// file. A planted line is imported as the registry editor would.
class Registry : public RegistryCases::StoreUnderTest {
public:
    QString KeyPath() const override { return kKeyPath; }
    void Plant(const QString& subkey, const QStringList& names, const QString& line) override {
        QVERIFY(Put(subkey, QString(), std::nullopt));
        for (const QString& name : names) {
            if (const auto value = RegistryCases::ValueOfLine(name, line))
                QVERIFY(Put(subkey, name, value));
        }
    }
    std::optional<RegValue> Stored(const QString& subkey, const QString& name) const override {
        return ::Stored(subkey, name);
    }
    bool KeyExists() const override { return ::KeyExists(QString()); }
};

using RegistryCases::ErrorOf;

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

private:
    Registry store_;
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
        RegistryCases::WriteTheSample(registry);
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
    RegistryCases::ReadsTheSample(registry, store_);
}

void TestRegistryWin::typedReads_data() {
    RegistryCases::AddTypedReads();
}

// Reads fail and succeed by the value's type and size, as with the file.
void TestRegistryWin::typedReads() {
    RegistryCases::TypedRead(store_);
}

void TestRegistryWin::foreignValuesKept_data() {
    RegistryCases::AddForeignValues();
}

// A save writes its nine values and keeps what others stored beside them.
void TestRegistryWin::foreignValuesKept() {
    RegistryCases::ForeignValueKept(store_);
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
    RegistryCases::OpensNoMissingKey(store_);
    RegistryCases::OpeningToWriteCreates(store_);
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
