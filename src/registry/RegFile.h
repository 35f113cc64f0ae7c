#pragma once

#include "registry/RegValue.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <optional>
#include <vector>

// The text of a `.reg` file as the registry editor exports and imports it,
// held line by line so that everything this program does not change is written
// back exactly as it was read.
//
// Reading follows the editor's import: the first line is the header
// ("Windows Registry Editor Version 5.00", or "REGEDIT4" for the older
// byte-string form); "[path]" opens a key block, "[-path]" deletes a key and its
// subkeys, "\"name\"=data" or "@=data" sets a value of the current block and
// "\"name\"=-" deletes it. Later lines win over earlier ones. Value names and key
// paths compare without regard to case, as in the registry.
//
// Data forms: "text" (REG_SZ; \\ and \" are the escapes), dword:1 to 8 hex
// digits, hex: comma-separated bytes (REG_BINARY) and hex(N): bytes of type N
// (N in hex: 2 is REG_EXPAND_SZ, 7 REG_MULTI_SZ, b REG_QWORD). Byte lists may
// run on over several lines, each but the last ending in a backslash. A list
// whose continuation mark is followed by a key line, a blank line or the end
// of the file is cut off: it reads as data that does not parse, and the line
// after it keeps its own meaning.
//
// A value line whose data cannot be parsed is kept as a line but sets nothing,
// as an import skips it: the value stays as earlier lines left it, usually
// absent. Writing that value replaces the line.
class RegDocument {
public:
    // The header written: the current form, UTF-8 text.
    static const char* const Header;

    // A new, empty document (no header until something is set).
    RegDocument() = default;

    // Decodes and parses file bytes: UTF-16LE with its byte order mark, or
    // 8-bit text with or without a UTF-8 byte order mark, decoded line by line:
    // UTF-8, and a line that is not valid UTF-8 as Latin-1 (the byte-string
    // code page), so one stray byte changes how no other line reads. Empty
    // input is an empty document. Returns nothing when the bytes are not a
    // registry file: no known header on the first line, UTF-16 with an odd
    // byte count or broken surrogates, or UTF-16 big-endian. Never throws;
    // linear in the size of the input.
    static std::optional<RegDocument> Parse(const QByteArray& bytes);

    // The file bytes: UTF-8 (with a byte order mark only when the file read had
    // one) and the current header. A line not changed since Parse comes back
    // byte for byte, never decoded and encoded again, unless the file read was
    // UTF-16: its lines come back as the same characters in UTF-8. An
    // older-form file gets the current header, and its text values written as
    // byte lists are rewritten as UTF-16 lists, since that is what the current
    // header makes them mean.
    QByteArray ToBytes() const;

    // Key paths are full paths under a root, e.g.
    // "HKEY_CURRENT_USER\\Software\\Vellmark\\Kromlo". A key exists when a block
    // for it or for one of its subkeys follows its last deletion.
    bool KeyExists(const QString& keyPath) const;

    // The value's type and data, or nothing when the key or value does not
    // exist. The name "" is the key's default value ("@").
    std::optional<RegValue> Value(const QString& keyPath, const QString& name) const;

    // Sets a value. An existing value line is rewritten in place (its name as
    // spelled in the file is kept); a new one goes at the end of the key's
    // block; a missing key gets a new block at the end of the document.
    void SetValue(const QString& keyPath, const QString& name, const RegValue& value);

    // Adds an empty block for the key at the end when the key does not exist.
    void CreateKey(const QString& keyPath);

    struct PhysicalLine; // one line of the file as read, decoded

private:
    enum class Kind {
        Header,       // first line
        Blank,        // only white space
        Comment,      // starts with ';'
        Key,          // [path]
        DeletedKey,   // [-path]
        Value,        // "name"=data that parses
        DeletedValue, // "name"=-
        BadValue,     // "name"=data that does not parse
        BadKey,       // starts with '[' but is no key line; ends a block
        Other,        // anything else
    };

    struct Line {
        Kind kind = Kind::Other;
        QByteArray bytes;     // as read, line break(s) included; empty when `dirty`
        QString eol;          // the line break after the last physical line ("" at the end)
        QString path;         // Key, DeletedKey: the path; value lines: the owning block's path
        bool inBlock = false; // value lines: whether a key block owns the line
        QString name;         // value lines: the value name ("" = default value)
        QString nameToken;    // value lines: the text up to '=' and the blanks after it
        RegValue value;       // Kind::Value
        bool dirty = false;   // rendered from `value` (or as the header) on output
        bool cutOff = false;  // a byte list whose last line ends in its continuation mark
    };

    struct Lookup {
        bool keyExists = false;
        int lastBlock = -1;   // the key's last block that follows its last deletion
        int valueLine = -1;   // the line that sets the value now, or -1
        int lastMention = -1; // the last line naming the value after that deletion
    };

    // The key block that the lines being read belong to.
    struct Block {
        bool open = false; // false before the first key and after a deletion
        QString path;
    };

    Line HeaderLine(const PhysicalLine& p) const;
    Line ParseLine(const std::vector<PhysicalLine>& physical, std::size_t& i, Block& block) const;
    static void ParseKeyLine(QStringView body, Line& line, Block& block);
    void ParseValueLine(const std::vector<PhysicalLine>& physical, std::size_t& i,
                        const Block& block, Line& line) const;
    static void ReadContinuations(const std::vector<PhysicalLine>& physical, std::size_t& i,
                                  Line& line, std::vector<QStringView>& pieces);
    int AppendKeyBlock(const QString& keyPath);
    Lookup Find(const QString& keyPath, const QString* name) const;
    void AppendLine(Kind kind, const QString& path, const QString& text);
    int BlockEnd(int keyLine) const;
    QString RenderLine(const Line& line) const;
    void EnsureHeader();
    void EnsureLastLineEnds();
    void InsertBlankLine(int at);

    std::vector<Line> lines_;
    QString eol_ = QStringLiteral("\r\n"); // the line break of new lines
    bool byteOrderMark_ = false;           // UTF-8 file with a byte order mark
    bool olderForm_ = false;               // read as REGEDIT4
};
