#pragma once

#include "registry/RegValue.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// The text of a `.reg` file as the registry editor exports and imports it,
// held as the bytes read so that everything this program does not change is
// written back exactly as it was read. Only the lines of a key that is asked
// for are read one by one; the rest stay ranges of those bytes.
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
    // linear in the size of the input. The document holds the bytes and about
    // 160 bytes for each key line (the line and the block after it); a key's
    // value lines get 20 bytes each in an index by name when a value of the
    // key is first asked for, its lines 80 bytes each when one of its values
    // is set, and a value's data is read when that value is.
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

private:
    enum class Kind : std::uint8_t {
        Header,     // the first line
        Unread,     // lines not read one by one yet: a key's block, or lines no key owns
        Lines,      // lines kept as they are: blank, comment, any that sets nothing
        Blank,      // a blank line this program added
        Key,        // [path]
        DeletedKey, // [-path]
        Value,      // "name"=data or @=data; what the data says is read when asked
    };

    // What a value line's data says, once read.
    enum class Data : std::uint8_t { Unknown, Value, Deleted, Bad };

    // A value line as this program writes it.
    struct Setting {
        QString nameToken; // the text up to '=' and the blanks after it
        RegValue value;
    };

    struct Line {
        Kind kind = Kind::Lines;
        mutable Data data = Data::Unknown; // Value
        bool inBlock = false;              // Unread, Lines, Value: a key block owns the lines
        bool cutOff = false;    // Value: a byte list whose last line ends in its continuation mark
        bool eolAdded = false;  // the document's line break follows the last line, which had none
        bool dirty = false;     // written from `setting` (or as the header) on output
        bool plainName = false; // Key, DeletedKey, Value: the name is ASCII text in source_
        qsizetype begin = 0;    // the bytes in source_, line breaks included; added lines: none
        qsizetype end = 0;
        qsizetype nameAt = 0; // a plain name's bytes in source_
        qsizetype nameSize = 0;
        QString text; // Key, DeletedKey, Value: the name when not plain; added lines: the key path
        std::shared_ptr<const Setting> setting; // dirty Value lines
    };

    struct Lookup {
        bool keyExists = false;
        int lastBlock = -1;   // the key's last block that follows its last deletion
        int valueLine = -1;   // the line that sets the value now, or -1
        int lastMention = -1; // the last line naming the value after that deletion
    };

    // The lines that set values of one key, found in one pass over the
    // document, so that looking up another value of the key does not go
    // through all of its lines again: the key's own lookup, and the value
    // lines of its blocks after its last deletion in a hash table by name
    // (a hash that case does not change), each bucket a chain from the last
    // line to the first. A value line of a block not read line by line is
    // found where it starts, and read again when its name is asked for.
    struct KeyIndex {
        struct Entry {
            qsizetype at = -1; // where an unread value line starts; -1: the line itself
            int line = 0;      // the value line, or the unread lines it is one of
            int next = -1;     // the chain's next entry, or -1
        };
        QString keyPath;
        Lookup key;
        bool unread = false;      // some of the value lines are not read one by one
        std::vector<int> buckets; // the chain's first entry, or -1
        std::vector<Entry> entries;
    };

    // One physical line of source_: [begin, contentEnd) without its line
    // break, which ends at `next`.
    struct Span {
        qsizetype begin = 0;
        qsizetype contentEnd = 0;
        qsizetype next = 0;
    };

    enum class Form { None, Current, Older };

    // Reading: the bytes, the header, the blocks; a block's lines when asked.
    bool TakeBytes(const QByteArray& bytes, qsizetype& start);
    std::optional<Form> ReadHeader(qsizetype start) const;
    void SplitBlocks(qsizetype from);
    void ReadKeyLine(const Span& span, bool& blockOpen, qsizetype& runStart);
    void ReadBlock(int index) const;
    template <typename F> void ForEachValueLine(const Line& run, F&& use) const;
    qsizetype ReadValueLine(const Span& span, bool inBlock, qsizetype limit, Line& line) const;
    bool EndsInBackslash(const Span& span) const;
    Data ReadData(const Line& line, RegValue* value, QString* nameToken = nullptr,
                  bool* byteList = nullptr) const;
    void ReadOlderForm();

    // The bytes of source_, as lines.
    Span SpanAt(qsizetype pos, qsizetype limit) const;
    QString Decoded(qsizetype begin, qsizetype end) const;
    int FirstChar(const Span& span) const;
    qsizetype NextLineStartingWith(qsizetype pos, qsizetype limit, char a, char b) const;
    bool IsAscii(qsizetype begin, qsizetype end) const;

    // What the lines say.
    template <typename F> auto WithName(const Line& line, F&& use) const;
    Data DataOf(const Line& line) const;
    QString Eol(const Line& line) const;
    bool EndsInBlankLine(const Line& line) const;
    bool EndsBlock(const Line& line) const;
    Lookup Find(const QString& keyPath, const QString* name) const;
    const KeyIndex& IndexOf(const QString& keyPath) const;
    template <typename F>
    void ForEachMention(const KeyIndex& index, const QString& name, F&& use) const;
    void ReadKeyBlocks(const QString& keyPath) const;
    void LinesMoved() const { index_.reset(); }
    int BlockEnd(int keyLine) const;

    // Writing.
    void AppendTo(QByteArray& bytes, const Line& line) const;
    int AppendKeyBlock(const QString& keyPath);
    void AppendLine(Kind kind, const QString& path);
    void EnsureHeader();
    void EnsureLastLineEnds();
    void InsertBlankLine(int at);

    QByteArray source_;       // the bytes read (UTF-16 input: as UTF-8)
    bool wideSource_ = false; // read as UTF-16: every line is UTF-8
    // Mutable only for reading a block's lines when they are first asked for,
    // which changes nothing that a caller can see.
    mutable std::vector<Line> lines_;
    // The index of the key last looked up; gone whenever lines_ gains or
    // loses a line.
    mutable std::optional<KeyIndex> index_;
    QString eol_ = QStringLiteral("\r\n"); // the line break of new lines
    bool byteOrderMark_ = false;           // UTF-8 file with a byte order mark
    bool olderForm_ = false;               // read as REGEDIT4
};
