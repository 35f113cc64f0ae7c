#pragma once

// Registry values and the grammar of their data in a `.reg` file, apart from
// the document that holds the lines: what a value line's text after '=' means,
// and how a value is written there again. Every function here is pure, never
// throws, and is linear in the size of its input.

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>
#include <vector>

// Registry value types by their numbers. Not the system's macro names, so this
// header can sit beside the system headers on Windows.
enum RegValueType : std::uint32_t {
    RegTypeNone = 0,
    RegTypeString = 1,       // text, UTF-16LE with a terminating NUL
    RegTypeExpandString = 2, // the same, holding %VARIABLE% references
    RegTypeBinary = 3,
    RegTypeDword = 4,       // 4 bytes, little-endian
    RegTypeMultiString = 7, // NUL-separated texts, UTF-16LE, ending in two NULs
    RegTypeQword = 11,
};

// One typed registry value: its type number and its raw data bytes, exactly as
// the registry would hand them out (a string value includes its terminating
// NUL, so sizes are those of the real registry).
struct RegValue {
    std::uint32_t type = RegTypeNone;
    QByteArray data;

    static RegValue Dword(std::int32_t value);
    static RegValue String(const QString& text, std::uint32_t type = RegTypeString);
    bool operator==(const RegValue& other) const {
        return type == other.type && data == other.data;
    }
    bool operator!=(const RegValue& other) const { return !(*this == other); }
};

namespace RegText {

// Value names and key paths compare as the registry compares them: without
// regard to case.
bool SameName(QStringView a, QStringView b);

// White space (QChar::isSpace) cut off one end.
QStringView TrimLeft(QStringView s);
QStringView TrimRight(QStringView s);

// UTF-8 when the bytes are valid UTF-8 (they come back unchanged from a
// round trip), otherwise Latin-1: the byte-string code page of older files.
QString DecodeBytes(const QByteArray& bytes);

// Reads a quoted text starting at s[pos] == '"'. The escapes are a doubled
// backslash and a backslash before a quote; any other backslash stands for
// itself, so a hand-written "C:\temp" reads as meant. Returns the position
// after the closing quote, or -1 when the text is not closed.
qsizetype ReadQuoted(QStringView s, qsizetype pos, QString& out);

// The text in quotes with the two escapes: what ReadQuoted reads back.
QString Quote(const QString& text);

// Whether value data (after '=' and white space) is a byte list, the only
// data that may run on over several lines.
bool IsByteList(QStringView data);

// Types whose data is UTF-16 text.
bool IsTextType(std::uint32_t type);

// What value data says: a value, the deletion of the value ("-"), or data
// that does not parse, which an import skips.
enum class DataKind { Value, Deleted, Bad };

// Parses value data. `pieces` are the physical lines' parts of a byte list
// running on over several lines, each but the last ending in its backslash;
// for any other data there is one piece. In an older-form file (`olderForm`)
// text types hold byte-string bytes, which come back as UTF-16.
DataKind ParseData(const std::vector<QStringView>& pieces, bool olderForm, RegValue& value);

// The data as the editor writes it: "text", dword:8 digits, or a byte list
// wrapped within 80 columns, its lines joined by `eol` and indented by two
// spaces. `column` is where the data starts on its line.
QString RenderData(const RegValue& value, int column, const QString& eol);

} // namespace RegText
