/*
 * Feeds registry export text, from literals, fixtures and generated bytes, to RegDocument::Parse
 * and checks what comes out. Lookups with Value and KeyExists compare typed values, and ToBytes
 * compares the text written back, mostly byte for byte. Tests that change a document call SetValue
 * or CreateKey, write it out and usually parse the result again, so that the answers in memory and
 * those of the saved text must agree. Table-driven tests take their rows from the slot of the same
 * name ending in _data. No test shares a document with another.
 */
#include "registry/RegFile.h"

#include <QFile>
#include <QRandomGenerator>
#include <QtTest>

#include <malloc.h>

namespace {

const QString kKey = QStringLiteral("HKEY_CURRENT_USER\\Software\\Vellmark\\Kromlo");

// Opened without the text flag, so CR LF and stray bytes arrive unchanged. A missing file aborts
// the run: empty input parses successfully as an empty document, so returning no bytes would only
// fail later and less clearly.
QByteArray ReadFixture(const char* name) {
    QFile file(QStringLiteral(KROMLO_TEST_DATA "/reg/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return file.readAll();
}

// Writes the low byte of each UTF-16 unit first: U+2603 becomes 03 26. Units are copied without
// checking surrogate pairs, which is what lets badInput_data build a file with a lone surrogate.
QByteArray Utf16LeWithBom(const QString& text) {
    QByteArray bytes("\xFF\xFE", 2);
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

// Takes the data as hex digits, so "0102" is two bytes, and stores them as they are, without
// adding a terminator. With another type it also builds values whose size does not suit that type.
RegValue Binary(const QByteArray& hex, std::uint32_t type = RegTypeBinary) {
    return RegValue{type, QByteArray::fromHex(hex)};
}

// A literal's bytes, NULs included.
template <std::size_t N> QByteArray Bytes(const char (&literal)[N]) {
    // N counts the literal's closing NUL, which is left off: "a\0" gives two bytes. Without an
    // explicit length QByteArray would stop at the first NUL.
    return QByteArray(literal, N - 1);
}

// For input that must parse. It aborts through qFatal because QVERIFY returns without a value and
// so cannot be used in a function that returns one. Tests of rejected input call
// RegDocument::Parse themselves.
RegDocument ParseOrFail(const QByteArray& bytes) {
    auto doc = RegDocument::Parse(bytes);
    if (!doc)
        qFatal("not parsed: %s", bytes.left(200).constData());
    return *doc;
}

} // namespace

// Needed for RegValue as a column type in addColumn and QFETCH. The macro has to stand at global
// scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(RegValue)

// How a failed comparison prints a value.
char* toString(const RegValue& value) {
    // QCOMPARE releases the text with delete[], so it must be a qstrdup copy and not a pointer
    // into the temporary byte array.
    return qstrdup("type " + QByteArray::number(value.type) + ", data " + value.data.toHex(','));
}

// Lets a comparison of lookup results tell a missing value from one with empty data. Both branches
// allocate, as the caller frees either result.
char* toString(const std::optional<RegValue>& value) {
    return value ? toString(*value) : qstrdup("no value");
}

// QtTest runs the private slots in the order declared here and calls a slot once for each row of
// its _data slot. There is no init or cleanup slot, so a test has to build what it uses.
class TestRegFile : public QObject {
    Q_OBJECT
private slots:
    void windowsExportInUtf16();
    void olderFormInLatin1();
    void strayByteChangesOnlyItsLine();
    void foreignContentRoundTrips();
    void updatesInPlaceAndAppends();
    void parseValues_data();
    void parseValues();
    void writeValues_data();
    void writeValues();
    void badInput_data();
    void badInput();
    void lookupsAfterChanges();
    void longByteListWrapsAndReadsBack();
    void cutOffByteList_data();
    void cutOffByteList();
    void largeFileStaysSmall_data();
    void largeFileStaysSmall();
};

// A file as the registry editor exports it on Windows: UTF-16LE with a byte
// order mark, CR LF line breaks, a byte list running on over two lines.
void TestRegFile::windowsExportInUtf16() {
    const QString text = QStringLiteral(
        "Windows Registry Editor Version 5.00\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\Software\\Vellmark\\Kromlo]\r\n"
        "\"Top\"=dword:ffffff9c\r\n"
        "\"Left\"=dword:00000190\r\n"
        "\"Color1\"=\"$000000FF\"\r\n"
        "\"Path\"=hex(2):25,00,54,00,45,00,4d,00,50,00,25,00,00,00\r\n"
        "\"Blob\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,\\\r\n"
        "  16,17\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\Software\\Vellmark\\Kromlo\\Caf\u00e9]\r\n"
        "@=\"\u2603\"\r\n"
        "\r\n");
    RegDocument doc = ParseOrFail(Utf16LeWithBom(text));

    // The eight digits are the 32-bit pattern of a signed number: ffffff9c is 100 below 2^32 and
    // so reads as -100, while 00000190 is 400.
    QCOMPARE(doc.Value(kKey, "Top"), RegValue::Dword(-100));
    QCOMPARE(doc.Value(kKey, "left"), RegValue::Dword(400));
    QCOMPARE(doc.Value(kKey, "Color1"), RegValue::String("$000000FF"));
    // The 14 listed bytes are the six UTF-16 units of the text and a NUL. They equal
    // RegValue::String only because that stores the terminator too.
    QCOMPARE(doc.Value(kKey, "Path"), RegValue::String("%TEMP%", RegTypeExpandString));
    // 22 bytes stand on the first line and 2 on the continuation, 24 in all. value_or turns a
    // missing value into a failed comparison instead of a read from an empty optional.
    QCOMPARE(doc.Value(kKey, "Blob").value_or(RegValue()).data.size(), 24);
    // Key names also ignore case beyond ASCII, and the empty name asks for the default value,
    // written as @.
    QCOMPARE(doc.Value(kKey + QString::fromUtf8("\\CAF\u00c9"), ""), RegValue::String("\u2603"));
    QVERIFY(!doc.Value(kKey, "Color2"));

    // Written back as UTF-8 without a byte order mark, every line as it was.
    QCOMPARE(doc.ToBytes(), text.toUtf8());

    doc.SetValue(kKey, "Color2", RegValue::String("$00FFFFFF"));
    // The new line must follow the whole byte list, not come between its two halves, and must
    // stand before the blank line that ends the block.
    QVERIFY(doc.ToBytes().contains("\"Blob\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,"
                                   "10,11,12,13,14,15,\\\r\n  16,17\r\n\"Color2\"=\"$00FFFFFF\"\r\n"
                                   "\r\n[HKEY_CURRENT_USER\\Software\\Vellmark\\Kromlo\\Caf"));
}

// Older files are byte-string text: Latin-1 here, and hex(2) holds bytes of
// that code page, which the current header would read as UTF-16.
void TestRegFile::olderFormInLatin1() {
    RegDocument doc = ParseOrFail(ReadFixture("regedit4.reg"));
    QCOMPARE(doc.Value(kKey, "Name"), RegValue::String(QString::fromUtf8("Caf\u00e9")));
    QCOMPARE(doc.Value(kKey, "Expand"),
             RegValue::String(QString::fromUtf8("%TEMP%\\\u00e9"), RegTypeExpandString));
    QCOMPARE(doc.Value(kKey, "Top"), RegValue::Dword(28));
    QCOMPARE(doc.Value(kKey, "Color2"), RegValue::String("clRed"));

    // The header and the byte list change meaning; every other line stays as
    // it was, the Latin-1 one included.
    const QByteArray expected("Windows Registry Editor Version 5.00\r\n"
                              "\r\n"
                              "[HKEY_CURRENT_USER\\Software\\Vellmark\\Kromlo]\r\n"
                              "\"Color2\"=\"clRed\"\r\n"
                              "\"Name\"=\"Caf\xE9\"\r\n"
                              "\"Expand\"=hex(2):25,00,54,00,45,00,4d,00,50,00,25,00,5c,"
                              "00,e9,00,00,00\r\n"
                              "\"Top\"=dword:0000001c\r\n"
                              "\r\n");
    // Expand grows to 18 bytes: eight characters and a NUL, two bytes each, so the single byte E9
    // becomes e9,00. The Name line keeps its lone E9, which is still readable because a line that
    // is not UTF-8 is read as Latin-1.
    QCOMPARE(doc.ToBytes(), expected);
    // The header and the byte list have to change together: under the new header the old
    // single-byte list would be paired up into wrong UTF-16 units. Reading the output again shows
    // that they match.
    const RegDocument again = ParseOrFail(expected);
    QCOMPARE(again.Value(kKey, "Expand"), doc.Value(kKey, "Expand"));
    QCOMPARE(again.Value(kKey, "Name"), doc.Value(kKey, "Name"));
}

// A byte that is not UTF-8 makes only its own line read as Latin-1; no line
// that a setting does not touch is decoded and encoded again.
void TestRegFile::strayByteChangesOnlyItsLine() {
    const QByteArray file("Windows Registry Editor Version 5.00\r\n"
                          "; saved by an old tool \xFF\r\n"
                          "[HKEY_CURRENT_USER\\Software\\Vellmark\\Kromlo]\r\n"
                          "\"Name\"=\"M\xC3\xBCller\"\r\n"
                          "\"Old\"=\"Caf\xE9\"\r\n"
                          "\"Top\"=dword:00000001\r\n");
    RegDocument doc = ParseOrFail(file);
    // This line is valid UTF-8 and must be read as such, although the file also holds the bytes FF
    // and E9. Falling back to Latin-1 for the whole file would turn the one letter C3 BC into two.
    QCOMPARE(doc.Value(kKey, "Name"), RegValue::String(QString::fromUtf8("M\u00fcller")));
    QCOMPARE(doc.Value(kKey, "Old"), RegValue::String(QString::fromUtf8("Caf\u00e9")));
    QCOMPARE(doc.ToBytes(), file);

    doc.SetValue(kKey, "Top", RegValue::Dword(2));
    doc.SetValue(kKey, "Color1", RegValue::String(QString::fromUtf8("\u00e9")));
    // New text is written as UTF-8, so the same letter stands as C3 A9 in Color1 and still as E9
    // in the untouched Old line. The replacement works on a copy, which keeps the input intact.
    QCOMPARE(doc.ToBytes(),
             QByteArray(file).replace("dword:00000001\r\n", "dword:00000002\r\n"
                                                            "\"Color1\"=\"\xC3\xA9\"\r\n"));
}

void TestRegFile::foreignContentRoundTrips() {
    const QByteArray bytes = ReadFixture("foreign.reg");
    const RegDocument doc = ParseOrFail(bytes);
    QCOMPARE(doc.ToBytes(), bytes);

    // A UTF-8 byte order mark is part of what is kept, unlike the UTF-16 one, which goes away when
    // such a file is written back as UTF-8.
    const QByteArray withBom = "\xEF\xBB\xBF" + bytes;
    QCOMPARE(ParseOrFail(withBom).ToBytes(), withBom);

    QCOMPARE(doc.Value(kKey, "Top"), RegValue::Dword(100));
    QCOMPARE(doc.Value(kKey, "color1"), RegValue::String("$00FFFFFF"));
    QCOMPARE(doc.Value(kKey, "Unknown"), Binary("0100000000000000", RegTypeQword));
    QCOMPARE(doc.Value(kKey, QString::fromUtf8("Z\u00dcRICH")),
             RegValue::String(QString::fromUtf8("na\u00efve \u2603")));
    QVERIFY(!doc.Value(kKey, "Broken")); // unparsable data: skipped, like an import does
    QVERIFY(!doc.Value(kKey, "Gone"));
    QCOMPARE(doc.Value("HKEY_CURRENT_USER\\Software\\Other Vendor\\Tool", "Flags"),
             Binary("0102030405"));
    QCOMPARE(doc.Value("HKEY_CURRENT_USER\\Software\\Other Vendor\\Tool", "Path"),
             RegValue::String("C:\\Program Files\\Tool"));
    QVERIFY(doc.KeyExists("HKEY_CURRENT_USER\\Software\\Vellmark"));
    QVERIFY(!doc.KeyExists("HKEY_CURRENT_USER\\Software\\Old Vendor"));
    // Keys match by whole path parts: the shortened name Su must not be found through a longer one
    // such as Sub.
    QVERIFY(!doc.KeyExists("HKEY_CURRENT_USER\\Software\\Vellmark\\Kromlo\\Su"));
}

// Changed values are rewritten where they stand, new ones go to the end of
// their key's block, a new key to the end of the file.
void TestRegFile::updatesInPlaceAndAppends() {
    RegDocument doc = ParseOrFail(ReadFixture("foreign.reg"));
    doc.SetValue(kKey, "Top", RegValue::Dword(200));
    doc.SetValue(kKey, "Color1", RegValue::String("$000000FF"));
    doc.SetValue(kKey, "BROKEN", RegValue::Dword(7));
    doc.SetValue(kKey, "Left", RegValue::Dword(-1));
    doc.SetValue(kKey, "Gone", RegValue::String("back"));
    doc.SetValue(kKey + "\\Sub", "Inner", RegValue::String("y"));
    doc.SetValue("HKEY_CURRENT_USER\\Software\\Other Vendor\\Tool", "",
                 RegValue::String("new default"));
    doc.SetValue("HKEY_CURRENT_USER\\Software\\New", "N", Binary("0102"));
    doc.CreateKey(kKey); // exists: no change
    QCOMPARE(QString::fromUtf8(doc.ToBytes()),
             QString::fromUtf8(ReadFixture("foreign-updated.reg")));
    QCOMPARE(ParseOrFail(doc.ToBytes()).Value(kKey, "gone"), RegValue::String("back"));

    // A deleted key comes back as a new block after its deletion.
    RegDocument again = ParseOrFail(ReadFixture("foreign.reg"));
    again.SetValue("HKEY_CURRENT_USER\\Software\\Old Vendor\\X", "V", RegValue::Dword(1));
    // The added block uses the LF breaks of this file, not the CR LF that a new document gets, and
    // ends with a blank line.
    QVERIFY(again.ToBytes().endsWith("break\n\n[HKEY_CURRENT_USER\\Software\\Old Vendor\\X]\n"
                                     "\"V\"=dword:00000001\n\n"));
    // The deletion took the parent key away, and creating X below it later in the file brings the
    // parent back.
    QVERIFY(ParseOrFail(again.ToBytes()).KeyExists("HKEY_CURRENT_USER\\Software\\Old Vendor"));
}

// The lines of a row go directly under the line of key K, and name is then looked up there. Where
// found is false, parseValues never compares value.
void TestRegFile::parseValues_data() {
    QTest::addColumn<QString>("lines"); // after "[HKEY_CURRENT_USER\K]"
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("found");
    QTest::addColumn<RegValue>("value");
    const RegValue none;
    auto row = [](const char* tag, const QString& lines, const QString& name, const RegValue& v) {
        QTest::newRow(tag) << lines << name << true << v;
    };
    // These rows look up V, so their lines must leave no such value in key K. The empty value only
    // fills the column.
    auto absent = [&none](const char* tag, const QString& lines) {
        QTest::newRow(tag) << lines << "V" << false << none;
    };
    row("dword", R"("V"=dword:0000001c)", "V", RegValue::Dword(28));
    row("dword, short and upper case", R"("V"=DWORD:FFFFFFFF)", "V", RegValue::Dword(-1));
    row("dword, one digit", R"("V"=dword:7)", "V", RegValue::Dword(7));
    // Digits are counted before the number matters: this one is just 1 but has nine digits, and
    // eight is the limit.
    absent("dword, nine digits", R"("V"=dword:000000001)");
    absent("dword, no digits", R"("V"=dword:)");
    absent("dword, sign", R"("V"=dword:-1)");
    row("string escapes", R"("V"="a\\b\"c")", "V", RegValue::String(R"(a\b"c)"));
    // Only a backslash before a quote or another backslash is undone in these rows. Before t it
    // stays, so a hand-written path keeps its characters.
    row("unknown escape kept", R"("V"="C:\temp")", "V", RegValue::String(R"(C:\temp)"));
    row("empty string", R"("V"="")", "V", RegValue::String(""));
    // Four UTF-16 units are expected: a, the NUL from the text, b and the terminator. A NUL inside
    // the quotes does not end the string.
    row("NUL inside", QStringLiteral("\"V\"=\"a") + QChar(0) + "b\"", "V",
        RegValue{RegTypeString, Bytes("a\0\0\0b\0\0\0")});
    absent("string not closed", R"("V"="abc)");
    absent("string, text after it", R"("V"="abc" x)");
    absent("name not closed", R"("V=dword:1)");
    absent("no data", R"("V"=)");
    absent("unknown form", R"("V"=qword:1)");
    row("white space around =", "\t\"V\" = dword:1 ", "V", RegValue::Dword(1));
    row("escaped name", R"("a\"b"=dword:2)", "a\"b", RegValue::Dword(2));
    row("default value", R"(@="d")", "", RegValue::String("d"));
    row("binary", R"("V"=hex:de,ad,BE,ef)", "V", Binary("deadbeef"));
    row("binary, empty", R"("V"=hex:)", "V", Binary(""));
    row("binary, one-digit bytes", R"("V"=hex:1, 2 ,3)", "V", Binary("010203"));
    row("binary, trailing comma", R"("V"=hex:01,)", "V", Binary("01"));
    // LF and CR LF breaks are mixed here, and the white space before the next byte may be spaces
    // or a tab.
    row("continued lines", "\"V\"=hex:01,02,\\\n  03,\\\r\n\t04", "V", Binary("01020304"));
    row("expandable string", R"("V"=hex(2):25,00,00,00)", "V", Binary("25000000", 2));
    // The type in the brackets is hexadecimal: b is 11, and A in a row below is 10.
    row("qword", R"("V"=hex(b):01,00,00,00,00,00,00,00)", "V", Binary("0100000000000000", 11));
    row("type 0", R"("V"=hex(0):)", "V", Binary("", 0));
    row("type in upper case", R"("V"=hex(A):00)", "V", Binary("00", 10));
    absent("bad byte", R"("V"=hex:01,2x)");
    absent("three-digit byte", R"("V"=hex:100)");
    // One comma after the last byte is accepted above, but a gap between two commas makes the
    // whole value unreadable.
    absent("empty byte", R"("V"=hex:01,,02)");
    absent("bad type", R"("V"=hex(zz):00)");
    absent("type not closed", R"("V"=hex(2:00)");
    // A list that promises more and gets nothing yields no value at all, not the byte 01 read so
    // far.
    absent("continued at the end", "\"V\"=hex:01,\\");
    absent("cut off by a blank line", "\"V\"=hex:01,\\\n\n  02");
    // The key line ends the list of X and still counts as a key line. V therefore belongs to K2
    // and must be absent from K.
    absent("cut off by a key line", "\"X\"=hex:01,\\\n[HKEY_CURRENT_USER\\K2]\n\"V\"=dword:1");
    absent("deleted", "\"V\"=\"x\"\n\"V\"=-");
    row("later line wins, names ignore case", "\"V\"=\"x\"\n\"v\"=dword:1", "V",
        RegValue::Dword(1));
    row("names ignore case beyond ASCII", QStringLiteral("\"\u00c4rger\"=dword:4"),
        QStringLiteral("\u00e4RGER"), RegValue::Dword(4));
    // U+212A, the Kelvin sign, folds to k. It takes three bytes in UTF-8 where k takes one, so a
    // lookup must not rule a line out because its encoded name differs in length.
    row("a sign that folds to a letter", QStringLiteral("\"\u212aey\"=dword:3"), "key",
        RegValue::Dword(3));
    // V is set to 1, then to 5 in lower case. The lines between and after have names that merely
    // resemble it, and none of them may match.
    row("among many other values",
        QStringList({"\"V\"=dword:1", "\"W\"=dword:2", "\"VV\"=dword:3", "@=\"d\"",
                     "\"\\\"V\"=dword:4", "\"v\"=dword:5", "\"U\"=-", "\"X\"=hex:01"})
            .join(QLatin1Char('\n')),
        "V", RegValue::Dword(5));
    // An unreadable line is skipped. It neither replaces the value nor deletes it, as "V"=- would.
    row("bad later line leaves the earlier value", "\"V\"=\"x\"\n\"V\"=dword:zz", "V",
        RegValue::String("x"));
    absent("key deleted later", "\"V\"=\"x\"\n[-HKEY_CURRENT_USER\\K]");
    absent("parent deleted later", "\"V\"=\"x\"\n[-hkey_current_user]");
    row("subkey deleted later", "\"V\"=\"x\"\n[-HKEY_CURRENT_USER\\K\\Sub]", "V",
        RegValue::String("x"));
    row("key again, other case", "[-HKEY_CURRENT_USER\\K]\n[hkey_current_user\\k]\n\"V\"=dword:2",
        "V", RegValue::Dword(2));
    absent("in another key", "[HKEY_CURRENT_USER\\K2]\n\"V\"=\"x\"");
    // A key line without its closing bracket still ends the block of K, so the value below it
    // belongs to no key. The next row expects the same after a deletion line.
    absent("after a broken key line", "[HKEY_CURRENT_USER\\K\n\"V\"=\"x\"");
    absent("after a deleted key", "[-HKEY_CURRENT_USER\\Other]\n\"V\"=\"x\"");
}

void TestRegFile::parseValues() {
    QFETCH(QString, lines);
    QFETCH(QString, name);
    QFETCH(bool, found);
    QFETCH(RegValue, value);
    // No line break follows the row's lines, so the last one must also be read correctly where the
    // file simply ends.
    const QByteArray bytes =
        ("Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\K]\n" + lines).toUtf8();
    const RegDocument doc = ParseOrFail(bytes);
    const auto got = doc.Value("HKEY_CURRENT_USER\\K", name);
    QCOMPARE(bool(got), found);
    if (found)
        QCOMPARE(*got, value);
    // Holds for the rejected rows too: a line that gives no value is still written back unchanged.
    QCOMPARE(doc.ToBytes(), bytes);
}

void TestRegFile::writeValues_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<RegValue>("value");
    QTest::addColumn<QString>("line");
    QTest::newRow("dword") << "Top" << RegValue::Dword(-1) << R"("Top"=dword:ffffffff)";
    QTest::newRow("dword, small") << "Left" << RegValue::Dword(28) << R"("Left"=dword:0000001c)";
    QTest::newRow("color text") << "Color1" << RegValue::String("$00FFFFFF")
                                << R"("Color1"="$00FFFFFF")";
    // Quotes and backslashes are escaped in the name as well as in the text, so the name of three
    // characters takes five between its quotes.
    QTest::newRow("escapes") << R"(q"\)" << RegValue::String(R"(a\b"c)") << R"("q\"\\"="a\\b\"c")";
    QTest::newRow("empty text") << "E" << RegValue::String("") << R"("E"="")";
    QTest::newRow("default value") << "" << RegValue::String("d") << R"(@="d")";
    // A quoted string has to fit on one line, so text with a line break is written as its UTF-16
    // bytes under type 1.
    QTest::newRow("line break in text")
        << "T" << RegValue::String("a\nb") << R"("T"=hex(1):61,00,0a,00,62,00,00,00)";
    // The quoted form gains a terminator when read, which would turn these two bytes into four.
    // The byte list keeps the exact data.
    QTest::newRow("text without NUL")
        << "T" << RegValue{RegTypeString, Bytes("a\0")} << R"("T"=hex(1):61,00)";
    QTest::newRow("expandable") << "X" << RegValue::String("%X%", RegTypeExpandString)
                                << R"("X"=hex(2):25,00,58,00,25,00,00,00)";
    QTest::newRow("binary, empty") << "B" << Binary("") << R"("B"=hex:)";
    // The dword form stands for exactly four bytes. Two bytes of that type need a byte list with
    // type 4 to come back the same size.
    QTest::newRow("short dword") << "D" << Binary("0102", RegTypeDword) << R"("D"=hex(4):01,02)";
    QTest::newRow("qword") << "Q" << Binary("ffffffffffffffff", 11)
                           << R"("Q"=hex(b):ff,ff,ff,ff,ff,ff,ff,ff)";
}

void TestRegFile::writeValues() {
    QFETCH(QString, name);
    QFETCH(RegValue, value);
    QFETCH(QString, line);
    // Starts from an empty document, so the first SetValue has to supply the header, the key line
    // and the blank line after the block.
    RegDocument doc;
    doc.SetValue(kKey, name, value);
    const QByteArray bytes = doc.ToBytes();
    QCOMPARE(QString::fromUtf8(bytes), "Windows Registry Editor Version 5.00\r\n\r\n"
                                       "[HKEY_CURRENT_USER\\Software\\Vellmark\\Kromlo]\r\n" +
                                           line + "\r\n\r\n");
    QCOMPARE(ParseOrFail(bytes).Value(kKey, name), value);

    // Rewritten in place: the same line comes back once.
    RegDocument again = ParseOrFail(bytes);
    // Storing a different value first forces the line to change. Setting the original at once
    // could pass without anything being rewritten.
    again.SetValue(kKey, name, RegValue::Dword(5));
    again.SetValue(kKey, name, value);
    QCOMPARE(again.ToBytes(), bytes);
}

void TestRegFile::badInput_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("parsed");
    const QByteArray header("Windows Registry Editor Version 5.00\r\n");
    // The fixed seed gives the same garbage on each run, so a failure can be repeated.
    QRandomGenerator random(20240611);
    QByteArray garbage(256 * 1024, Qt::Uninitialized);
    for (char& c : garbage)
        c = char(random.bounded(256));

    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("blank lines only") << QByteArray("\n\r\n  \n") << true;
    QTest::newRow("binary garbage") << garbage << false;
    QTest::newRow("garbage after the header") << header + garbage << true;
    QTest::newRow("NUL bytes in lines")
        << header + Bytes("\"V\"=\"a\0b\"\n[K\0]\n\0\0\0\n") << true;
    QTest::newRow("no header") << QByteArray("[HKEY_CURRENT_USER\\K]\n\"V\"=dword:1\n") << false;
    QTest::newRow("header misspelt")
        << QByteArray("Windows Registry Editor Version 4.00\n") << false;
    // Dropping the last byte leaves half of the final unit 0A 00, and the input is rejected as a
    // whole.
    QTest::newRow("UTF-16 cut inside a character")
        << Utf16LeWithBom("Windows Registry Editor Version 5.00\r\n").chopped(1) << false;
    QTest::newRow("UTF-16 lone surrogate")
        << Utf16LeWithBom("Windows Registry Editor Version 5.00\r\n\"V\"=\"" +
                          QString(QChar(0xD800)) + "\"\r\n")
        << false;
    QTest::newRow("UTF-16 big-endian") << Bytes("\xFE\xFF\0W") << false;
    // A mark with nothing after it counts as an empty file, which needs no header.
    QTest::newRow("BOM only") << QByteArray("\xFF\xFE") << true;
    // Each of the 1,048,576 letters becomes the three characters "0f,", which makes 3 MiB on a
    // single line.
    QTest::newRow("one long line of 3 MiB")
        << header + "[HKEY_CURRENT_USER\\K]\r\n\"V\"=hex:" +
               QByteArray(1024 * 1024, 'f').replace("f", "0f,") + "00\r\n"
        << true;
    // 200,001 bytes spread over as many lines: joining them must not take time that grows with the
    // square of their number, nor recurse once per line.
    QTest::newRow("many continuation lines")
        << header +
               "[HKEY_CURRENT_USER\\K]\r\n\"V\"=hex:" + QByteArray("01,\\\r\n").repeated(200000) +
               "02\r\n"
        << true;
    QTest::newRow("many unclosed quotes") << header + QByteArray("\"").repeated(1 << 20) << true;
}

// Never a crash or a hang; what parses is kept character for character.
void TestRegFile::badInput() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, parsed);
    const auto doc = RegDocument::Parse(bytes);
    QCOMPARE(bool(doc), parsed);
    if (!doc)
        return;
    // A UTF-16 file is written back as UTF-8, so its bytes cannot be compared with the input.
    if (!bytes.startsWith("\xFF\xFE"))
        QCOMPARE(doc->ToBytes(), bytes);
    QVERIFY(!doc->Value("HKEY_CURRENT_USER\\Nothing", "V"));

    RegDocument changed = *doc;
    changed.SetValue("HKEY_CURRENT_USER\\K", "V", RegValue::Dword(3));
    // Some rows end without a line break, such as the run of quotes. The added key has to start on
    // a line of its own, or this second parse would not find it.
    const auto reread = RegDocument::Parse(changed.ToBytes());
    QVERIFY(reread);
    QCOMPARE(reread->Value("HKEY_CURRENT_USER\\K", "V"), RegValue::Dword(3));
}

// Lookups before and after settings that add lines in front of the values
// looked up, and blocks and keys after them, see the document as it is now.
void TestRegFile::lookupsAfterChanges() {
    const QString other = QStringLiteral("HKEY_CURRENT_USER\\Software\\Other");
    // The key has two blocks with another key between them: A is set to 1 in the first and deleted
    // in the second, so the later line decides.
    RegDocument doc =
        ParseOrFail("Windows Registry Editor Version 5.00\r\n\r\n[" + kKey.toUtf8() +
                    "]\r\n\"A\"=dword:1\r\n\r\n[" + other.toUtf8() + "]\r\n\"B\"=dword:2\r\n\r\n[" +
                    kKey.toUtf8() + "]\r\n\"C\"=dword:3\r\n\"A\"=-\r\n");
    QVERIFY(!doc.Value(kKey, "A"));
    QCOMPARE(doc.Value(kKey, "C"), RegValue::Dword(3));
    doc.SetValue(other, "New", RegValue::Dword(4)); // a line in front of the key's second block
    QCOMPARE(doc.Value(kKey, "C"), RegValue::Dword(3));
    QVERIFY(!doc.Value(kKey, "A"));
    doc.SetValue(kKey, "a", RegValue::Dword(5)); // the deletion rewritten in place
    doc.SetValue(kKey, "D", RegValue::Dword(6)); // a new line
    QCOMPARE(doc.Value(other, "B"), RegValue::Dword(2));
    // The first block still says 1. The new 5 counts because it replaced the deletion in the
    // second block; written to the first, it would be undone further down.
    QCOMPARE(doc.Value(kKey, "A"), RegValue::Dword(5));
    QCOMPARE(doc.Value(kKey, "D"), RegValue::Dword(6));
    QCOMPARE(doc.Value(kKey, "C"), RegValue::Dword(3));
    // Asked before the key is created, so that a remembered "no" would show up in the check after
    // CreateKey.
    QVERIFY(!doc.KeyExists(kKey + "\\Sub"));
    doc.CreateKey(kKey + "\\Sub");
    QVERIFY(doc.KeyExists(kKey + "\\Sub"));
    QCOMPARE(doc.Value(kKey, "C"), RegValue::Dword(3));
    const RegDocument back = ParseOrFail(doc.ToBytes());
    for (const char* name : {"A", "C", "D"})
        QCOMPARE(back.Value(kKey, name), doc.Value(kKey, name));
    QCOMPARE(back.Value(other, "New"), RegValue::Dword(4));
}

void TestRegFile::longByteListWrapsAndReadsBack() {
    QByteArray data;
    // The conversion to char wraps, so the data runs from 00 to ff and then from 00 to 2b.
    for (int i = 0; i < 300; ++i)
        data.append(char(i));
    RegDocument doc;
    doc.SetValue(kKey, "Blob", RegValue{RegTypeBinary, data});
    const QByteArray bytes = doc.ToBytes();
    const QList<QByteArray> lines = bytes.split('\n');
    QVERIFY(lines.size() > 10);
    // Splitting at LF leaves the CR on each line, hence one more than the 80 columns.
    for (const QByteArray& line : lines)
        QVERIFY2(line.size() <= 81, line.constData()); // 80 columns and the CR
    QVERIFY(bytes.contains("\"Blob\"=hex:00,01,02,"));
    QVERIFY(bytes.contains(",\\\r\n  "));
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    QCOMPARE(ParseOrFail(bytes).Value(kKey, "Blob"), (RegValue{RegTypeBinary, data}));
}

void TestRegFile::cutOffByteList_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("cutOff"); // the line that is cut off, as it stands in the file
    const QByteArray start =
        "Windows Registry Editor Version 5.00\r\n\r\n[" + kKey.toUtf8() + "]\r\n";
    const QByteArray other = "[HKEY_CURRENT_USER\\Software\\Other]\r\n\"Name\"=\"x\"\r\n";
    // The file ends right after the backslash, so a value added later needs a line break first, or
    // it would be taken for the continuation.
    QTest::newRow("at the end of the file") << start + "\"Flags\"=hex:01,02,\\"
                                            << "\"Flags\"=hex:01,02,\\";
    QTest::newRow("before a key line")
        << start + "\"Color1\"=hex(2):32,00,\\\r\n" + other << "\"Color1\"=hex(2):32,00,\\\r\n";
    QTest::newRow("before a blank line")
        << start + "\"Flags\"=hex:01,\\\r\n\r\n" + other << "\"Flags\"=hex:01,\\\r\n";
}

// A byte list cut off after its continuation mark reads as nothing and never
// swallows the line after it, neither when read nor after values are added
// behind it.
void TestRegFile::cutOffByteList() {
    QFETCH(QByteArray, file);
    QFETCH(QString, cutOff);
    const QString other = QStringLiteral("HKEY_CURRENT_USER\\Software\\Other");
    const bool hasOther = file.contains("Other]");
    RegDocument doc = ParseOrFail(file);
    QCOMPARE(doc.ToBytes(), file);
    QVERIFY(!doc.Value(kKey, "Flags"));
    QVERIFY(!doc.Value(kKey, "Color1"));
    // Name stands under the other key. Finding it here would mean that the cut-off list had
    // swallowed that key's line and its values had moved to this key.
    QVERIFY(!doc.Value(kKey, "Name"));
    QCOMPARE(doc.Value(other, "Name"),
             hasOther ? std::optional(RegValue::String("x")) : std::nullopt);

    doc.SetValue(kKey, "Top", RegValue::Dword(5));
    doc.SetValue(kKey, "Color2", RegValue::String("$00FFFFFF"));
    const QByteArray saved = doc.ToBytes();
    QVERIFY2(saved.contains(cutOff.toUtf8()), saved.constData()); // kept as it was
    // The text on its own has to show that Top and Color2 became lines of their own and were not
    // read as more bytes of the cut-off list.
    const RegDocument back = ParseOrFail(saved);
    QCOMPARE(back.Value(kKey, "Top"), RegValue::Dword(5));
    QCOMPARE(back.Value(kKey, "Color2"), RegValue::String("$00FFFFFF"));
    QVERIFY(!back.Value(kKey, "Flags"));
    QVERIFY(!back.Value(kKey, "Name"));
    QCOMPARE(back.KeyExists(other), hasOther);
    QCOMPARE(back.Value(other, "Name"), doc.Value(other, "Name"));
}

void TestRegFile::largeFileStaysSmall_data() {
    QTest::addColumn<QByteArray>("line");      // repeated after the program's key
    QTest::addColumn<QByteArray>("block");     // ... or in its block
    QTest::addColumn<int>("bytesPerFileByte"); // what the document may hold beyond the file
    // The limit works out at two bytes for each two-byte line, so not even one pointer per line
    // fits: eight bytes each would be four times the file's size.
    QTest::newRow("blank lines") << QByteArray("\r\n") << QByteArray() << 1;
    QTest::newRow("other keys")
        << QByteArray("[HKEY_CURRENT_USER\\Software\\Other\\K]\r\n\"v\"=dword:1\r\n; x\r\n")
        << QByteArray() << 3;
    // Each line is 24 bytes long, so a factor of 4 leaves 96 bytes for whatever is kept about a
    // value of the key.
    QTest::newRow("values of the key")
        << QByteArray() << QByteArray("\"Extra\"=dword:00000001\r\n") << 4;
}

// A file as large as the size cap admits, of short lines: the document holds
// the bytes and little more, also when the key's own lines have been read.
void TestRegFile::largeFileStaysSmall() {
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, block);
    QFETCH(int, bytesPerFileByte);
    const qsizetype size = 4 * 1024 * 1024;
    QByteArray bytes = QByteArray(RegDocument::Header) + "\r\n\r\n[" + kKey.toUtf8() + "]\r\n";
    bytes.reserve(size + 256);
    // Half of the key's values go in front of Top and the rest behind it, so the lookup has to
    // cope with both. The emptiness check also ends the loop, since adding nothing would never
    // reach the size.
    while (!block.isEmpty() && bytes.size() < size / 2)
        bytes += block;
    bytes += "\"Top\"=dword:00000007\r\n";
    // Stopping 256 bytes early leaves room for the line that passes the mark, so the file stays
    // just below 4 MiB.
    while (!line.isEmpty() && bytes.size() < size - 256)
        bytes += line;
    while (!block.isEmpty() && bytes.size() < size - 256)
        bytes += block;

    // Heap in use, the blocks of their own that large allocations get included.
    const auto inUse = [] {
        const struct mallinfo2 info = mallinfo2();
        return qint64(info.uordblks + info.hblkhd);
    };
    // The counters cover the whole process, so only the difference says anything. The file's bytes
    // are already allocated at this point and do not count.
    const qint64 before = inUse();
    std::optional<RegDocument> doc = RegDocument::Parse(bytes);
    QVERIFY(doc);
    // Both lookups run before the measurement, so anything the document builds to answer them is
    // included. The missing Color1 also tests a name that no line of the key has.
    QCOMPARE(doc->Value(kKey, "Top"), RegValue::Dword(7));
    QVERIFY(!doc->Value(kKey, "Color1"));
    const qint64 held = inUse() - before;
    QVERIFY2(
        held <= bytesPerFileByte * bytes.size(),
        qPrintable(QStringLiteral("%1 bytes held for a file of %2").arg(held).arg(bytes.size())));
    // Comes after the measurement, so memory used for writing the document out is not counted as
    // held.
    QCOMPARE(doc->ToBytes(), bytes);
}

// Creates no application object, so these tests must not come to depend on one. The moc output is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_APPLESS_MAIN(TestRegFile)
#include "tst_regfile.moc"
