#include "base/Exceptions.h"
#include "registry/RegFile.h"
#include "registry/Registry.h"
#include "registry/RegistryBackend.h"

#include "RegistryCases.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>
#include <QtTest>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#ifndef Q_OS_WIN
#include <cerrno>
#include <sys/stat.h>
#endif

namespace {

const QString kKeyPath = QStringLiteral("\\Software\\Vellmark\\Kromlo");
const QString kKey = QStringLiteral("HKEY_CURRENT_USER\\Software\\Vellmark\\Kromlo");
const char* const kHeader = "Windows Registry Editor Version 5.00\r\n\r\n";

QString ConfigHome() {
    return QFile::decodeName(qgetenv("XDG_CONFIG_HOME"));
}

QString Folder() {
    return ConfigHome() + "/Vellmark";
}

QString SettingsPath() {
    return Folder() + "/Kromlo.reg";
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void WriteAll(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

QByteArray Fixture(const char* name) {
    return ReadAll(QStringLiteral(KROMLO_TEST_DATA "/reg/") + QLatin1String(name));
}

using RegistryCases::ErrorOf;

// The settings file, for the cases shared with the Windows registry. A
// planted line is the whole file below the key's line.
class SettingsFile : public RegistryCases::StoreUnderTest {
public:
    QString KeyPath() const override { return kKeyPath; }
    void Plant(const QString& subkey, const QStringList&, const QString& line) override {
        WriteAll(
            SettingsPath(),
            (QString::fromLatin1(kHeader) + "[" + Key(subkey) + "]\r\n" + line + "\r\n").toUtf8());
    }
    std::optional<RegValue> Stored(const QString& subkey, const QString& name) const override {
        const auto doc = RegDocument::Parse(ReadAll(SettingsPath()));
        return doc ? doc->Value(Key(subkey), name) : std::nullopt;
    }
    bool KeyExists() const override {
        const auto doc = RegDocument::Parse(ReadAll(SettingsPath()));
        return doc && doc->KeyExists(kKey);
    }

private:
    static QString Key(const QString& subkey) {
        return subkey.isEmpty() ? kKey : kKey + "\\" + subkey;
    }
};

QString ColorText(int n) {
    return QStringLiteral("$%1").arg(std::uint32_t(n), 8, 16, QLatin1Char('0')).toUpper();
}

// Child process: saves the nine settings values over and over, as the main
// window does at each close, and says "ready" after the first full save.
int RunSaveLoop() {
    TRegistry registry;
    if (!registry.OpenKey(kKeyPath, true))
        return 2;
    try {
        for (int i = 0; i < 5000; ++i) {
            registry.BeginUpdate();
            registry.WriteInteger("Top", i);
            registry.WriteInteger("Left", -i);
            for (int n = 1; n <= 7; ++n)
                registry.WriteString(QStringLiteral("Color%1").arg(n), ColorText(i * n));
            registry.EndUpdate();
            if (i == 0) {
                std::fputs("ready\n", stdout);
                std::fflush(stdout);
            }
        }
    } catch (const ERegistryException&) {
        return 3;
    }
    return 0;
}

// Child process: writes `count` new values named prefix0, prefix1, ...
int RunWriteValues(const QString& prefix, int count) {
    TRegistry registry;
    if (!registry.OpenKey(kKeyPath, true))
        return 2;
    try {
        for (int i = 0; i < count; ++i)
            registry.WriteInteger(prefix + QString::number(i), i);
    } catch (const ERegistryException&) {
        return 3;
    }
    return 0;
}

} // namespace

class TestRegistry : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void savesAndLoadsTheSettings();
    void typedReads_data();
    void typedReads();
    void foreignValuesKept_data();
    void foreignValuesKept();
    void openReadOnlyNeverCreates_data();
    void openReadOnlyNeverCreates();
    void damagedFileIsKeptAside_data();
    void damagedFileIsKeptAside();
    void noFileInItsPlaceIsLeftAlone_data();
    void noFileInItsPlaceIsLeftAlone();
    void fileSystemWithoutLinksOrModes_data();
    void fileSystemWithoutLinksOrModes();
    void updateStoresOnceUpToTheFailure_data();
    void updateStoresOnceUpToTheFailure();
    void failedFileWriteRaises();
    void unchangedSaveWritesNothing();
    void readOnlyFileIsNeverReplaced_data();
    void readOnlyFileIsNeverReplaced();
    void readOnlyKeyRefusesWrites();
    void keyPaths();
    void configFolder_data();
    void configFolder();
    void symbolicLinkStays();
    void concurrentWritersKeepEachOthersValues();
    void updateStoresOnWhatItRead();
    void killedWriterLeavesACompleteFile();

private:
    QByteArray savedConfigHome_;
    SettingsFile store_;
};

void TestRegistry::initTestCase() {
#ifdef Q_OS_WIN
    QSKIP("On Windows the store is the registry itself; these tests cover the settings file.");
#endif
}

void TestRegistry::init() {
    savedConfigHome_ = qgetenv("XDG_CONFIG_HOME");
    QVERIFY(!savedConfigHome_.isEmpty()); // never the real home
    QDir(Folder()).removeRecursively();
}

void TestRegistry::cleanup() {
    TRegistry::SetWriteFailureHookForTesting(nullptr);
#ifndef Q_OS_WIN
    SetFileCallHookForTesting(nullptr);
#endif
    qputenv("XDG_CONFIG_HOME", savedConfigHome_);
}

// A first save creates the file in the form the registry editor exports; a
// later load reads back every value.
void TestRegistry::savesAndLoadsTheSettings() {
    {
        TRegistry registry;
        QVERIFY(registry.OpenKey(kKeyPath, true));
        RegistryCases::WriteTheSample(registry);
    }
    QCOMPARE(QString::fromUtf8(ReadAll(SettingsPath())),
             QString::fromLatin1(kHeader) + "[HKEY_CURRENT_USER\\Software\\Vellmark\\Kromlo]\r\n"
                                            "\"Top\"=dword:fffffffb\r\n"
                                            "\"Left\"=dword:000004b0\r\n"
                                            "\"Color1\"=\"$00FFFFFF\"\r\n"
                                            "\"Color2\"=\"$000000FF\"\r\n"
                                            "\"Color3\"=\"$00FFFFFF\"\r\n"
                                            "\"Color4\"=\"$00FFFFFF\"\r\n"
                                            "\"Color5\"=\"$00FFFFFF\"\r\n"
                                            "\"Color6\"=\"$00FFFFFF\"\r\n"
                                            "\"Color7\"=\"$00FFFFFF\"\r\n"
                                            "\r\n");
    QVERIFY(!QFile::exists(SettingsPath() + ".tmp"));

    TRegistry registry;
    RegistryCases::ReadsTheSample(registry, store_);
    if (QTest::currentTestFailed())
        return;

    // Saving the same values again leaves the file as it is.
    const QByteArray before = ReadAll(SettingsPath());
    TRegistry writer;
    QVERIFY(writer.OpenKey(kKeyPath, true));
    writer.WriteInteger("Top", -5);
    writer.WriteString("Color2", "$000000FF");
    QCOMPARE(ReadAll(SettingsPath()), before);

    // An update still open at the end is stored.
    {
        TRegistry updater;
        QVERIFY(updater.OpenKey(kKeyPath, true));
        updater.BeginUpdate();
        updater.WriteInteger("Top", 7);
    }
    QCOMPARE(registry.ReadInteger("Top"), 7);
}

void TestRegistry::typedReads_data() {
    RegistryCases::AddTypedReads();
}

// Reads fail and succeed by the value's type and size.
void TestRegistry::typedReads() {
    RegistryCases::TypedRead(store_);
}

void TestRegistry::foreignValuesKept_data() {
    RegistryCases::AddForeignValues();
}

// A save writes its nine values and keeps what others stored beside them:
// the line itself, unchanged.
void TestRegistry::foreignValuesKept() {
    RegistryCases::ForeignValueKept(store_);
    QFETCH(QString, line);
    const QByteArray after = ReadAll(SettingsPath());
    QVERIFY2(after.contains(line.toUtf8()), after.constData());
}

void TestRegistry::openReadOnlyNeverCreates_data() {
    QTest::addColumn<QByteArray>("content"); // "<none>": no file
    QTest::addColumn<bool>("folder");
    QTest::newRow("no folder") << QByteArray("<none>") << false;
    QTest::newRow("no file") << QByteArray("<none>") << true;
    QTest::newRow("empty file") << QByteArray() << true;
    QTest::newRow("other keys only")
        << QByteArray("Windows Registry Editor Version 5.00\r\n\r\n"
                      "[HKEY_CURRENT_USER\\Software\\Vellmark\\KromloX]\r\n\"Top\"=dword:1\r\n")
        << true;
    QTest::newRow("key deleted")
        << QByteArray("Windows Registry Editor Version 5.00\r\n\r\n"
                      "[HKEY_CURRENT_USER\\Software\\Vellmark\\Kromlo]\r\n\"Top\"=dword:1\r\n"
                      "[-HKEY_CURRENT_USER\\Software\\Vellmark]\r\n")
        << true;
}

void TestRegistry::openReadOnlyNeverCreates() {
    QFETCH(QByteArray, content);
    QFETCH(bool, folder);
    if (folder)
        QVERIFY(QDir().mkpath(Folder()));
    if (content != "<none>")
        WriteAll(SettingsPath(), content);
    const QStringList before = QDir(Folder()).entryList(QDir::AllEntries | QDir::Hidden);

    RegistryCases::OpensNoMissingKey(store_);
    QCOMPARE(QFileInfo::exists(Folder()), folder);
    QCOMPARE(QDir(Folder()).entryList(QDir::AllEntries | QDir::Hidden), before);
    if (content != "<none>")
        QCOMPARE(ReadAll(SettingsPath()), content);

    RegistryCases::OpeningToWriteCreates(store_);
}

void TestRegistry::damagedFileIsKeptAside_data() {
    QTest::addColumn<QByteArray>("content");
    QByteArray garbage(64 * 1024, Qt::Uninitialized);
    QRandomGenerator random(7);
    for (char& c : garbage)
        c = char(random.bounded(256));
    const QByteArray valid = QByteArray(kHeader) + "[" + kKey.toUtf8() + "]\r\n\"Top\"=dword:1\r\n";
    QTest::newRow("binary garbage") << garbage;
    QTest::newRow("no header") << QByteArray("[" + kKey.toUtf8() + "]\r\n\"Top\"=dword:1\r\n");
    QTest::newRow("lines ending in CR alone") << QByteArray(valid).replace("\r\n", "\r");
    QTest::newRow("UTF-16 cut inside a character") << QByteArray("\xFF\xFEW\0i\0n", 7);
    // Valid but too large: a settings file is never this big.
    QTest::newRow("over 4 MiB") << valid + QByteArray(4 * 1024 * 1024, ';');
}

// A file that cannot be read as a whole counts as no key for reading, and
// reading reports nothing. Opening the key to write keeps it aside under a
// name that says so, beside any kept earlier, and starts a new file, so the
// settings are saved from then on; a file found damaged at a later write is
// kept aside the same way.
void TestRegistry::damagedFileIsKeptAside() {
    QFETCH(QByteArray, content);
    const QByteArray earlier("kept at an earlier save");
    WriteAll(SettingsPath() + ".unreadable", earlier);
    WriteAll(SettingsPath(), content);

    TRegistry registry;
    QVERIFY(!registry.OpenKeyReadOnly(kKeyPath));
    QCOMPARE(ErrorOf([&] { registry.ReadInteger("Top"); }), "Failed to get data for 'Top'");
    QCOMPARE(ReadAll(SettingsPath()), content); // reading changes nothing

    // No new file can be made: the damaged one stays as the only copy.
    QVERIFY(QDir().mkpath(SettingsPath() + ".tmp/blocked"));
    QVERIFY(!registry.OpenKey(kKeyPath, true));
    QCOMPARE(ReadAll(SettingsPath()), content);
    QVERIFY(!QFile::exists(SettingsPath() + ".unreadable.2"));
    QVERIFY(QDir(SettingsPath() + ".tmp").removeRecursively());

    QVERIFY(registry.OpenKey(kKeyPath, true));
    QCOMPARE(ReadAll(SettingsPath() + ".unreadable"), earlier);
    QCOMPARE(ReadAll(SettingsPath() + ".unreadable.2"), content);
    registry.WriteInteger("Top", 5);
    QVERIFY(TRegistry().OpenKeyReadOnly(kKeyPath));
    QCOMPARE(registry.ReadInteger("Top"), 5);

    WriteAll(SettingsPath(), content);
    registry.WriteInteger("Left", 6);
    QCOMPARE(ReadAll(SettingsPath() + ".unreadable.3"), content);
    QCOMPARE(ReadAll(SettingsPath() + ".unreadable.2"), content);
    QCOMPARE(ReadAll(SettingsPath() + ".unreadable"), earlier);
    QCOMPARE(registry.ReadInteger("Left"), 6);
    QCOMPARE(QDir(Folder()).entryList(QDir::Files | QDir::Hidden).size(), 4);
}

void TestRegistry::noFileInItsPlaceIsLeftAlone_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("a folder in its place") << "folder";
    QTest::newRow("a named pipe in its place") << "fifo";
    QTest::newRow("a link that points to itself") << "loop";
}

// No file that could be kept aside: nothing is read, nothing created or
// written, and writing fails.
void TestRegistry::noFileInItsPlaceIsLeftAlone() {
    QFETCH(QString, kind);
    if (kind == "folder") {
        QVERIFY(QDir().mkpath(SettingsPath()));
    } else if (kind == "fifo") {
#ifndef Q_OS_WIN
        QVERIFY(QDir().mkpath(Folder()));
        QCOMPARE(::mkfifo(QFile::encodeName(SettingsPath()).constData(), 0644), 0);
#endif
    } else {
        QVERIFY(QDir().mkpath(Folder()));
        QVERIFY(QFile::link(SettingsPath(), SettingsPath()));
    }
    const QStringList before =
        QDir(Folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);

    TRegistry registry;
    QVERIFY(!registry.OpenKeyReadOnly(kKeyPath));
    QVERIFY(!registry.OpenKey(kKeyPath, true));
    QCOMPARE(ErrorOf([&] { registry.WriteInteger("Top", 1); }), "Failed to set data for 'Top'");
    QCOMPARE(ErrorOf([&] { registry.ReadInteger("Top"); }), "Failed to get data for 'Top'");
    QCOMPARE(QDir(Folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System), before);
}

void TestRegistry::fileSystemWithoutLinksOrModes_data() {
    QTest::addColumn<int>("linkError");   // what `link` gives; 0: it works
    QTest::addColumn<int>("fchmodError"); // what `fchmod` gives; 0: it works
    QTest::addColumn<bool>("saves");
#ifndef Q_OS_WIN
    QTest::newRow("no hard links (EPERM, as on FAT)") << EPERM << 0 << true;
    QTest::newRow("no hard links (EOPNOTSUPP)") << EOPNOTSUPP << 0 << true;
    QTest::newRow("no modes (ENOSYS, as on FAT through FUSE)") << 0 << ENOSYS << true;
    QTest::newRow("no modes (EOPNOTSUPP)") << 0 << EOPNOTSUPP << true;
    QTest::newRow("no modes (EPERM)") << 0 << EPERM << true;
    QTest::newRow("neither links nor modes") << EPERM << ENOSYS << true;
    // A call that the file system has but that failed is a failed save.
    QTest::newRow("link fails (EIO)") << EIO << 0 << false;
    QTest::newRow("fchmod fails (EIO)") << 0 << EIO << false;
#endif
}

// Where the file system lacks hard links or modes, a damaged file is still
// kept aside, as a copy under a name that no file held, and every save after
// it succeeds; a call that fails for another reason fails the save, leaving
// everything as it was.
void TestRegistry::fileSystemWithoutLinksOrModes() {
#ifdef Q_OS_WIN
    QSKIP("No such calls on Windows.");
#else
    QFETCH(int, linkError);
    QFETCH(int, fchmodError);
    QFETCH(bool, saves);
    QStringList calls;
    SetFileCallHookForTesting([&](const char* call) {
        calls << QLatin1String(call);
        return QByteArray(call) == "link" ? linkError : fchmodError;
    });
    const QByteArray earlier("kept at an earlier save");
    const QByteArray damaged("no registry file\r\n");
    WriteAll(SettingsPath() + ".unreadable", earlier);
    WriteAll(SettingsPath(), damaged);
    const QStringList before = QDir(Folder()).entryList(QDir::AllEntries | QDir::Hidden);

    TRegistry registry;
    QCOMPARE(registry.OpenKey(kKeyPath, true), saves);
    QVERIFY(calls.contains("link"));
    QCOMPARE(ReadAll(SettingsPath() + ".unreadable"), earlier);
    if (!saves) {
        QCOMPARE(ErrorOf([&] { registry.WriteInteger("Top", 1); }), "Failed to set data for 'Top'");
        QCOMPARE(ReadAll(SettingsPath()), damaged);
        QCOMPARE(QDir(Folder()).entryList(QDir::AllEntries | QDir::Hidden), before);
        return;
    }
    QCOMPARE(ReadAll(SettingsPath() + ".unreadable.2"), damaged);
    // Every later save, each of which replaces an existing file.
    for (int top = 1; top <= 3; ++top) {
        registry.WriteInteger("Top", top);
        TRegistry reader;
        QVERIFY(reader.OpenKeyReadOnly(kKeyPath));
        QCOMPARE(reader.ReadInteger("Top"), top);
    }
    QVERIFY(calls.contains("fchmod"));
    QCOMPARE(QDir(Folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList({"Kromlo.reg", "Kromlo.reg.unreadable", "Kromlo.reg.unreadable.2"}));
#endif
}

void TestRegistry::updateStoresOnceUpToTheFailure_data() {
    RegistryCases::AddWriteFailures();
    QTest::newRow("file cannot be replaced") << ""
                                             << "blocked"
                                             << "Failed to set data for 'Top'" << 0;
    QTest::newRow("Color3 fails, file cannot be replaced") << "Color3"
                                                           << "blocked"
                                                           << "Failed to set data for 'Top'" << 0;
}

// As the main window saves: the nine values in one update. Nothing reaches
// the file before the update ends, and then everything at once: the values
// before the first one that fails, none from it on. Reads see the update's
// writes at once.
void TestRegistry::updateStoresOnceUpToTheFailure() {
    QFETCH(QString, failing);
    QFETCH(QString, cause);
    QFETCH(QString, error);
    QFETCH(int, stored);
    const QStringList names = RegistryCases::SettingsNames();
    {
        TRegistry registry;
        QVERIFY(registry.OpenKey(kKeyPath, true));
        registry.BeginUpdate();
        for (const QString& name : names)
            registry.WriteInteger(name, 0);
        registry.EndUpdate();
    }
    const QByteArray before = ReadAll(SettingsPath());
    if (cause == "blocked") // a folder with content takes the temporary file's place
        QVERIFY(QDir().mkpath(SettingsPath() + ".tmp/blocked"));
    QStringList asked;
    bool storedEarly = false;
    TRegistry::SetWriteFailureHookForTesting([&](const QString& name) {
        storedEarly = storedEarly || ReadAll(SettingsPath()) != before;
        asked << name;
        return name == failing;
    });

    TRegistry registry;
    QVERIFY(registry.OpenKey(kKeyPath, true));
    QList<int> readBack;
    const QString message = ErrorOf([&] {
        registry.BeginUpdate();
        for (int i = 0; i < names.size(); ++i) {
            registry.WriteInteger(names[i], i + 1);
            readBack << registry.ReadInteger(names[i]);
        }
        registry.EndUpdate();
    });
    QCOMPARE(message, error);
    QVERIFY(!storedEarly);
    const qsizetype tried = failing.isEmpty() ? names.size() : names.indexOf(failing) + 1;
    QCOMPARE(asked, names.mid(0, tried));
    for (int i = 0; i < readBack.size(); ++i)
        QCOMPARE(readBack[i], i + 1);
    if (stored == 0)
        QCOMPARE(ReadAll(SettingsPath()), before);
    const auto doc = RegDocument::Parse(ReadAll(SettingsPath()));
    QVERIFY(doc);
    for (int i = 0; i < names.size(); ++i)
        QCOMPARE(doc->Value(kKey, names[i]), RegValue::Dword(i < stored ? i + 1 : 0));
}

// The file cannot be replaced: the temporary file's place is taken by a
// folder with content, which neither the program nor a rename can remove.
void TestRegistry::failedFileWriteRaises() {
    TRegistry registry;
    QVERIFY(registry.OpenKey(kKeyPath, true));
    registry.WriteInteger("Top", 1);
    const QByteArray before = ReadAll(SettingsPath());
    QVERIFY(QDir().mkpath(SettingsPath() + ".tmp/blocked"));

    // Every write is tried, also one that changes nothing.
    QCOMPARE(ErrorOf([&] { registry.WriteInteger("Top", 1); }), "Failed to set data for 'Top'");
    QCOMPARE(ErrorOf([&] { registry.WriteInteger("Top", 2); }), "Failed to set data for 'Top'");
    QCOMPARE(ErrorOf([&] { registry.WriteString("Color1", "x"); }),
             "Failed to set data for 'Color1'");
    QCOMPARE(ReadAll(SettingsPath()), before);
    QCOMPARE(registry.ReadInteger("Top"), 1);

    QVERIFY(QDir(SettingsPath() + ".tmp").removeRecursively());
    registry.WriteInteger("Top", 2);
    QCOMPARE(registry.ReadInteger("Top"), 2);
}

// A save that changes no byte of the file leaves it alone: the same file,
// not rewritten, and no temporary file; a save that changes one replaces it.
void TestRegistry::unchangedSaveWritesNothing() {
    {
        TRegistry registry;
        QVERIFY(registry.OpenKey(kKeyPath, true));
        registry.WriteInteger("Top", 3);
        registry.WriteString("Color1", "$00FFFFFF");
    }
    const QByteArray path = QFile::encodeName(SettingsPath());
    struct stat before {};
    QCOMPARE(::stat(path.constData(), &before), 0);
    QThread::msleep(20); // a rewrite would show a later modification time
    {
        TRegistry registry;
        QVERIFY(registry.OpenKey(kKeyPath, true));
        registry.WriteInteger("Top", 3);
        registry.BeginUpdate(); // as the close saves
        registry.WriteInteger("Top", 3);
        registry.WriteString("color1", "$00FFFFFF");
        registry.EndUpdate();
    }
    struct stat after {};
    QCOMPARE(::stat(path.constData(), &after), 0);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    QVERIFY(!QFile::exists(SettingsPath() + ".tmp"));

    TRegistry registry;
    QVERIFY(registry.OpenKey(kKeyPath, true));
    registry.WriteInteger("Top", 4);
    QCOMPARE(::stat(path.constData(), &after), 0);
    QVERIFY(after.st_ino != before.st_ino);
    QCOMPARE(registry.ReadInteger("Top"), 4);
}

void TestRegistry::readOnlyFileIsNeverReplaced_data() {
    QTest::addColumn<bool>("throughLink");
    QTest::newRow("the file") << false;
    QTest::newRow("the file a link points to") << true;
}

// A settings file the user made read-only is not replaced, though its folder
// would allow it: every write fails and the file stays as it was.
void TestRegistry::readOnlyFileIsNeverReplaced() {
    QFETCH(bool, throughLink);
    const QString file = throughLink ? ConfigHome() + "/elsewhere.reg" : SettingsPath();
    QFile::remove(file);
    WriteAll(file, QByteArray(kHeader) + "[" + kKey.toUtf8() + "]\r\n\"Top\"=dword:1\r\n");
    if (throughLink) {
        QVERIFY(QDir().mkpath(Folder()));
        QVERIFY(QFile::link(file, SettingsPath()));
    }
    QCOMPARE(::chmod(QFile::encodeName(file).constData(), 0444), 0);
    const QByteArray before = ReadAll(file);
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(file).constData(), &st), 0);
    const ino_t inode = st.st_ino;

    TRegistry registry;
    QVERIFY(registry.OpenKey(kKeyPath, true)); // the key exists: opening writes nothing
    // Also a write that would change no byte fails.
    QCOMPARE(ErrorOf([&] { registry.WriteInteger("Top", 1); }), "Failed to set data for 'Top'");
    QCOMPARE(ErrorOf([&] {
                 registry.BeginUpdate();
                 registry.WriteInteger("Top", 2);
                 registry.WriteString("Color1", "x");
                 registry.EndUpdate();
             }),
             "Failed to set data for 'Top'");
    QCOMPARE(ReadAll(file), before);
    QCOMPARE(::stat(QFile::encodeName(file).constData(), &st), 0);
    QCOMPARE(st.st_ino, inode); // not replaced by another file
    QCOMPARE(st.st_mode & 07777, mode_t(0444));
    QCOMPARE(QFileInfo(SettingsPath()).isSymLink(), throughLink);
    QVERIFY(!QFile::exists(file + ".tmp"));
    QCOMPARE(::chmod(QFile::encodeName(file).constData(), 0644), 0);
}

void TestRegistry::readOnlyKeyRefusesWrites() {
    TRegistry writer;
    QVERIFY(writer.OpenKey(kKeyPath, true));
    writer.WriteInteger("Top", 1);
    const QByteArray before = ReadAll(SettingsPath());

    TRegistry reader;
    QVERIFY(reader.OpenKeyReadOnly(kKeyPath));
    QCOMPARE(ErrorOf([&] { reader.WriteInteger("Top", 2); }), "Failed to set data for 'Top'");
    QCOMPARE(ErrorOf([&] { reader.WriteString("Color1", "x"); }),
             "Failed to set data for 'Color1'");
    QCOMPARE(ReadAll(SettingsPath()), before);
}

// A path without a leading backslash is relative to the open key; with no
// key open, values belong to the root key.
void TestRegistry::keyPaths() {
    TRegistry registry;
    QVERIFY(!registry.OpenKey("\\Software\\Vellmark", false));
    QVERIFY(registry.OpenKey("\\Software\\", true));
    QVERIFY(registry.OpenKey("Vellmark\\Kromlo", true));
    registry.WriteInteger("Top", 3);
    QVERIFY(!registry.OpenKeyReadOnly("Missing")); // the open key stays
    registry.WriteInteger("Left", 4);
    registry.CloseKey();
    registry.WriteInteger("AtRoot", 5);
    QVERIFY(registry.OpenKey("\\Software\\Vellmark", false));

    const auto doc = RegDocument::Parse(ReadAll(SettingsPath()));
    QVERIFY(doc);
    QCOMPARE(doc->Value(kKey, "Top"), RegValue::Dword(3));
    QCOMPARE(doc->Value(kKey, "Left"), RegValue::Dword(4));
    QCOMPARE(doc->Value("HKEY_CURRENT_USER", "AtRoot"), RegValue::Dword(5));
    QVERIFY(doc->KeyExists("HKEY_CURRENT_USER\\Software"));
}

void TestRegistry::configFolder_data() {
    QTest::addColumn<QByteArray>("value"); // of XDG_CONFIG_HOME; "<unset>" unsets it
    QTest::addColumn<QString>("folder");   // below the test's config home
    QTest::newRow("set") << QByteArray("<config>/other") << "other/Vellmark";
    QTest::newRow("unset") << QByteArray("<unset>") << "home/.config/Vellmark";
    QTest::newRow("empty") << QByteArray("") << "home/.config/Vellmark";
    QTest::newRow("relative") << QByteArray("relative/config") << "home/.config/Vellmark";
}

void TestRegistry::configFolder() {
    QFETCH(QByteArray, value);
    QFETCH(QString, folder);
    const QString base = ConfigHome();
    const QByteArray savedHome = qgetenv("HOME");
    QDir(base + "/home").removeRecursively();
    QDir(base + "/other").removeRecursively();
    qputenv("HOME", QFile::encodeName(base + "/home"));
    if (value == "<unset>")
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", QByteArray(value).replace("<config>", QFile::encodeName(base)));

    TRegistry registry;
    const bool opened = registry.OpenKey(kKeyPath, true);
    qputenv("HOME", savedHome);
    QVERIFY(opened);
    QVERIFY2(QFile::exists(base + "/" + folder + "/Kromlo.reg"), qPrintable(folder));
    QVERIFY(!QFileInfo::exists(QDir::current().filePath("relative")));
}

// A settings file kept elsewhere through a link is written where the link
// points.
void TestRegistry::symbolicLinkStays() {
    const QString elsewhere = ConfigHome() + "/elsewhere.reg";
    QFile::remove(elsewhere);
    WriteAll(elsewhere, QByteArray(kHeader));
    QVERIFY(QDir().mkpath(Folder()));
    QVERIFY(QFile::link(elsewhere, SettingsPath()));

    TRegistry registry;
    QVERIFY(registry.OpenKey(kKeyPath, true));
    registry.WriteInteger("Top", 9);
    QVERIFY(QFileInfo(SettingsPath()).isSymLink());
    QVERIFY(ReadAll(elsewhere).contains("\"Top\"=dword:00000009"));
    QVERIFY(!QFile::exists(elsewhere + ".tmp"));
}

// Two programs writing at the same time: every write of each is kept.
void TestRegistry::concurrentWritersKeepEachOthersValues() {
    constexpr int count = 40;
    QProcess a, b;
    a.start(QCoreApplication::applicationFilePath(),
            {"--write-values", "A", QString::number(count)});
    b.start(QCoreApplication::applicationFilePath(),
            {"--write-values", "B", QString::number(count)});
    QVERIFY(a.waitForFinished(60000));
    QVERIFY(b.waitForFinished(60000));
    QCOMPARE(a.exitCode(), 0);
    QCOMPARE(b.exitCode(), 0);

    const auto doc = RegDocument::Parse(ReadAll(SettingsPath()));
    QVERIFY(doc);
    for (int i = 0; i < count; ++i) {
        QCOMPARE(doc->Value(kKey, "A" + QString::number(i)), RegValue::Dword(i));
        QCOMPARE(doc->Value(kKey, "B" + QString::number(i)), RegValue::Dword(i));
    }
}

// What an update reads is what the store holds when the update is stored:
// another program's write cannot fall in between and be lost under the
// update's writes; it waits and lands after them.
void TestRegistry::updateStoresOnWhatItRead() {
    {
        TRegistry setup;
        QVERIFY(setup.OpenKey(kKeyPath, true));
        setup.WriteInteger("C0", 5);
    }
    TRegistry registry;
    QVERIFY(registry.OpenKey(kKeyPath, true));
    registry.BeginUpdate();
    const int read = registry.ReadInteger("C0");
    QProcess other; // writes C0 = 0
    other.start(QCoreApplication::applicationFilePath(), {"--write-values", "C", "1"});
    QVERIFY(other.waitForStarted(10000));
    // Time for the other program to write, were it not held back.
    QVERIFY(!other.waitForFinished(1000));
    registry.WriteInteger("C0", read + 1);
    registry.EndUpdate();
    QVERIFY(other.waitForFinished(10000));
    QCOMPARE(other.exitCode(), 0);
    const auto doc = RegDocument::Parse(ReadAll(SettingsPath()));
    QVERIFY(doc);
    QCOMPARE(doc->Value(kKey, "C0"), RegValue::Dword(0));
}

// A saving program killed at random moments: the file always loads with
// every value and every line of others.
void TestRegistry::killedWriterLeavesACompleteFile() {
    const QByteArray foreign = Fixture("foreign.reg");
    WriteAll(SettingsPath(), foreign);
    QStringList othersLines;
    for (const QString& line : QString::fromUtf8(foreign).split('\n')) {
        static const QRegularExpression ours(R"re(^\s*"(Top|Left|Color\d)")re");
        if (!ours.match(line).hasMatch())
            othersLines << line;
    }
    QRandomGenerator random(12345);
    for (int round = 0; round < 50; ++round) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {"--save-loop"});
        QVERIFY(child.waitForStarted(10000));
        while (!child.canReadLine()) // after its first full save
            QVERIFY2(child.waitForReadyRead(10000), "the child never saved");
        QThread::usleep(random.bounded(20000u));
        child.kill();
        QVERIFY(child.waitForFinished(10000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        const QByteArray bytes = ReadAll(SettingsPath());
        const auto doc = RegDocument::Parse(bytes);
        QVERIFY2(doc, bytes.left(200).constData());
        for (const char* name : {"Top", "Left"}) {
            const auto position = doc->Value(kKey, name);
            QVERIFY2(position, name);
            QCOMPARE(position->type, std::uint32_t(RegTypeDword));
        }
        for (int n = 1; n <= 7; ++n) {
            const auto color = doc->Value(kKey, QStringLiteral("Color%1").arg(n));
            QVERIFY(color);
            QCOMPARE(color->type, std::uint32_t(RegTypeString));
            QCOMPARE(color->data.size(), 20); // "$" and 8 digits, NUL: 10 UTF-16 units
        }
        const QString text = QString::fromUtf8(bytes);
        for (const QString& line : othersLines)
            QVERIFY2(text.contains(line), qPrintable(line));
    }
}

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--save-loop") == 0)
        return RunSaveLoop();
    if (argc == 4 && std::strcmp(argv[1], "--write-values") == 0)
        return RunWriteValues(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    QCoreApplication app(argc, argv);
    TestRegistry test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_registry.moc"
