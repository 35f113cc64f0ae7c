// The settings file reader on any bytes.
//
// A document read and written again reads back to the same values and keys,
// and writing it again gives the same bytes. Nothing is lost on the way: a
// current-form 8-bit file (UTF-8, with Latin-1 lines or not) comes back byte
// for byte, a UTF-16 file comes back as the same characters in UTF-8, and an
// older-form file keeps every key and comment line in order. Setting a value
// changes that value alone, reads back after a write, and keeps every key and
// comment line.

#include "FuzzSupport.h"
#include "registry/RegFile.h"

#include <QStringList>
#include <utility>
#include <vector>

namespace {

const QString kOwnKey = QStringLiteral("HKEY_CURRENT_USER\\Software\\Vellmark\\Kromlo");

// Key paths and value names that the text mentions, found with a rough
// reading of its lines (at most 16 of each), plus the program's own.
struct Names {
    QStringList paths{kOwnKey};
    QStringList names{QString(), QStringLiteral("Color1"), QStringLiteral("Top")};
};

Names Mentioned(const QString& text) {
    Names found;
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            QString path = line.mid(1, line.size() - 2);
            if (path.startsWith(QLatin1Char('-')))
                path.remove(0, 1);
            if (found.paths.size() < 16 && !path.isEmpty() && !found.paths.contains(path))
                found.paths << path;
        } else if (line.startsWith(QLatin1Char('"'))) {
            QString name;
            for (qsizetype i = 1; i < line.size() && line[i] != QLatin1Char('"'); ++i) {
                if (line[i] == QLatin1Char('\\') && i + 1 < line.size() &&
                    (line[i + 1] == QLatin1Char('\\') || line[i + 1] == QLatin1Char('"')))
                    ++i;
                name += line[i];
            }
            if (found.names.size() < 16 && !found.names.contains(name))
                found.names << name;
        }
    }
    return found;
}

// Lines that open, delete or comment, in order: what an older-form file and
// every setting must keep.
QStringList KeyAndCommentLines(const QString& text) {
    QStringList kept;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        // Carriage returns at the end belong to the line break: a setting may
        // end a last line that ends in a bare one with a line break of its own.
        while (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString body = line.trimmed();
        if (body.startsWith(QLatin1Char('[')) || body.startsWith(QLatin1Char(';')))
            kept << line;
    }
    return kept;
}

// The characters of the file as the reader takes them.
QString Decoded(const QByteArray& bytes, bool* utf16) {
    *utf16 = bytes.startsWith("\xFF\xFE");
    if (*utf16) {
        QString text;
        for (qsizetype i = 2; i + 1 < bytes.size(); i += 2)
            text += QChar(char16_t(uchar(bytes[i]) | (uchar(bytes[i + 1]) << 8)));
        return text;
    }
    // Line by line: UTF-8, or Latin-1 for a line that is not UTF-8.
    QString text;
    const QByteArray body = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
    for (const QByteArray& line : body.split('\n')) {
        const QString utf8 = QString::fromUtf8(line);
        text += utf8.toUtf8() == line ? utf8 : QString::fromLatin1(line);
        text += QLatin1Char('\n');
    }
    text.chop(1); // split() gives one line more than there are line breaks
    return text;
}

bool IsOlderForm(const QString& text) {
    return text.section(QLatin1Char('\n'), 0, 0).trimmed() == QLatin1String("REGEDIT4");
}

void CheckSameValues(const RegDocument& a, const RegDocument& b, const Names& names,
                     const char* what, const std::pair<QString, QString>* except = nullptr) {
    for (const QString& path : names.paths) {
        for (const QString& name : names.names) {
            if (except && path.compare(except->first, Qt::CaseInsensitive) == 0 &&
                name.compare(except->second, Qt::CaseInsensitive) == 0)
                continue;
            FUZZ_CHECK(a.Value(path, name) == b.Value(path, name), "%s: value [%s] \"%s\" differs",
                       what, FUZZ_Q(path), FUZZ_Q(name));
        }
        if (!except)
            FUZZ_CHECK(a.KeyExists(path) == b.KeyExists(path), "%s: key [%s] differs", what,
                       FUZZ_Q(path));
    }
}

RegValue TakeValue(FuzzInput& in) {
    const std::uint8_t kind = in.Byte() % 4;
    if (kind == 0)
        return RegValue::Dword(std::int32_t(in.Word()));
    if (kind == 1)
        return RegValue::String(QString::fromUtf8(in.Bytes()));
    RegValue v;
    v.type = kind == 2 ? in.Word() : RegTypeBinary;
    v.data = in.Bytes();
    return v;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first bytes script a setting; the file is the whole input, so a
    // seed file is a valid input as it is.
    FuzzInput script(data, size);
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<RegDocument> doc = RegDocument::Parse(bytes);
    if (!doc)
        return 0;

    bool utf16 = false;
    const QString text = Decoded(bytes, &utf16);
    const Names names = Mentioned(text);
    const QByteArray written = doc->ToBytes();
    bool ignored = false;

    if (IsOlderForm(text)) {
        FUZZ_CHECK(KeyAndCommentLines(Decoded(written, &ignored)) == KeyAndCommentLines(text),
                   "older-form file lost key or comment lines");
    } else if (utf16) {
        FUZZ_CHECK(written == text.toUtf8(), "UTF-16 file not written back as read");
    } else {
        FUZZ_CHECK(written == bytes, "8-bit file not written back byte for byte");
    }

    const std::optional<RegDocument> again = RegDocument::Parse(written);
    FUZZ_CHECK(again, "the written file does not read");
    CheckSameValues(*doc, *again, names, "read, write, read");
    FUZZ_CHECK(again->ToBytes() == written, "writing again gives other bytes");

    // A setting, as the program makes them.
    RegDocument changed = *again;
    // Settings name full paths under a root, as the program's own key.
    QStringList fullPaths;
    for (const QString& p : names.paths)
        if (p.startsWith(QLatin1String("HKEY_")))
            fullPaths << p;
    const QString path = fullPaths[script.Byte() % fullPaths.size()];
    const QString name = names.names[script.Byte() % names.names.size()];
    const RegValue value = TakeValue(script);
    changed.SetValue(path, name, value);
    FUZZ_CHECK(changed.Value(path, name) == value, "[%s] \"%s\" not set", FUZZ_Q(path),
               FUZZ_Q(name));
    const QByteArray changedBytes = changed.ToBytes();
    const std::optional<RegDocument> reread = RegDocument::Parse(changedBytes);
    FUZZ_CHECK(reread, "the file with [%s] \"%s\" set does not read", FUZZ_Q(path), FUZZ_Q(name));
    FUZZ_CHECK(reread->Value(path, name) == value, "[%s] \"%s\" does not read back", FUZZ_Q(path),
               FUZZ_Q(name));
    FUZZ_CHECK(reread->KeyExists(path), "key [%s] missing after a setting", FUZZ_Q(path));
    const std::pair<QString, QString> set{path, name};
    CheckSameValues(*again, *reread, names, "after a setting", &set);
    const QStringList before = KeyAndCommentLines(Decoded(written, &ignored));
    const QStringList after = KeyAndCommentLines(Decoded(changedBytes, &ignored));
    for (qsizetype i = 0, j = 0; i < before.size(); ++i, ++j) {
        while (j < after.size() && after[j] != before[i])
            ++j;
        FUZZ_CHECK(j < after.size(), "a setting lost the line '%s'", FUZZ_Q(before[i]));
    }
    return 0;
}
