// A `.reg` file as the bytes read and a list of lines over them, each kept as
// those bytes until this program changes it.
//
// Guarantees: reading never throws and is linear in the size of the file; a
// line not changed is written back byte for byte (from UTF-16 input: as the
// same characters in UTF-8); a value line that cannot be parsed sets nothing
// and stays as it was until that value is written; setting a value changes
// that value's line alone, or adds it at the end of its key's block. What a
// value's data means is the value grammar's business (RegValue.h).
//
// Reading costs what is asked: Parse finds the header and the key lines and
// keeps everything between them as byte ranges ("unread" blocks). The first
// lookup in a key finds its value lines in one pass over its blocks and keeps
// where each starts in an index by name, so a lookup in a key of many values
// reads only the lines that name the value; a block's lines become lines of
// their own only when a value of its key is set, and a value's data is read
// only when that value is. So a large file of lines this program does not own
// (blank lines, other programs' keys) costs one pass over its bytes and a
// small record per key line.

#include "registry/RegFile.h"

#include <QStringDecoder>
#include <QStringView>
#include <cstring>

using RegText::DataKind;
using RegText::TrimLeft;
using RegText::TrimRight;

const char* const RegDocument::Header = "Windows Registry Editor Version 5.00";

namespace {

const QLatin1String kOlderHeader("REGEDIT4");

// A name compares as the registry compares it, whether it is held as ASCII
// bytes of the file or as decoded text.
// (Case folding keeps lengths, so names of other lengths never compare equal.)
bool SameName(QStringView a, QStringView b) {
    return a.size() == b.size() && RegText::SameName(a, b);
}

bool SameName(QLatin1String a, QStringView b) {
    return a.size() == b.size() && b.compare(a, Qt::CaseInsensitive) == 0;
}

// True when `path` names a subkey of `key` (at any depth).
template <typename Path> bool IsBelow(Path path, QStringView key) {
    return path.size() > key.size() && QChar(path.at(key.size())) == u'\\' &&
           SameName(path.left(key.size()), key);
}

// True when `key` names a subkey of `path`.
template <typename Path> bool IsAbove(Path path, QStringView key) {
    return key.size() > path.size() && key.at(path.size()) == u'\\' &&
           SameName(path, key.left(path.size()));
}

// A hash of a name that agrees wherever SameName does: the length and each
// UTF-16 unit folded as the case-blind comparison folds it; the two units of
// a surrogate pair count as one constant each, which SameName then tells
// apart.
struct NameHash {
    std::uint32_t value = 2166136261u;
    void Add(char16_t unit) { value = (value ^ unit) * 16777619u; }
    static std::uint32_t Of(QLatin1String name) {
        NameHash h;
        for (const char c : name)
            h.Add(c >= 'A' && c <= 'Z' ? char16_t(c - 'A' + 'a') : char16_t(uchar(c)));
        h.Add(char16_t(name.size()));
        return h.value;
    }
    static std::uint32_t Of(QStringView name) {
        NameHash h;
        for (const QChar c : name)
            h.Add(c.isSurrogate() ? char16_t(0xD800) : c.toCaseFolded().unicode());
        h.Add(char16_t(name.size()));
        return h.value;
    }
};

bool IsAsciiSpace(uchar c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The name of a value line and where its data starts: after '=' and the
// blanks after it; `dataAt` is -1 when the line has no '=' after a name and
// so sets nothing.
struct NameToken {
    QString name;
    qsizetype nameStart = 0; // where a quoted name's text starts in the line
    qsizetype nameEnd = 0;   // and where its closing quote is
    bool escaped = false;    // ReadAsciiNameToken: the name has escapes, and was not taken
    bool quoted = false;
    qsizetype dataAt = -1;
};

NameToken ReadNameToken(QStringView content) {
    NameToken token;
    const QStringView body = TrimLeft(content);
    qsizetype pos = content.size() - body.size();
    if (body.front() == QLatin1Char('@')) {
        ++pos;
    } else {
        token.quoted = true;
        token.nameStart = pos + 1;
        pos = RegText::ReadQuoted(content, pos, token.name);
        token.nameEnd = pos - 1;
    }
    while (pos > 0 && pos < content.size() && content.at(pos).isSpace())
        ++pos;
    if (pos <= 0 || pos >= content.size() || content.at(pos) != QLatin1Char('='))
        return token;
    ++pos;
    while (pos < content.size() && content.at(pos).isSpace())
        ++pos;
    token.dataAt = pos;
    return token;
}

// The same for a line of ASCII bytes whose first character that is not
// white space is '"' or '@', without decoding it: the name is not taken, only
// its place, and `escaped` tells whether it would differ from its bytes.
NameToken ReadAsciiNameToken(const char* d, qsizetype size) {
    NameToken token;
    qsizetype pos = 0;
    while (pos < size && IsAsciiSpace(uchar(d[pos])))
        ++pos;
    if (d[pos] == '@') {
        ++pos;
    } else {
        token.quoted = true;
        token.nameStart = pos + 1;
        qsizetype i = pos + 1;
        for (; i < size && d[i] != '"'; ++i) {
            if (d[i] == '\\' && i + 1 < size && (d[i + 1] == '\\' || d[i + 1] == '"')) {
                token.escaped = true;
                ++i;
            }
        }
        if (i >= size)
            return token; // not closed
        token.nameEnd = i;
        pos = i + 1;
    }
    while (pos < size && IsAsciiSpace(uchar(d[pos])))
        ++pos;
    if (pos >= size || d[pos] != '=')
        return token;
    ++pos;
    while (pos < size && IsAsciiSpace(uchar(d[pos])))
        ++pos;
    token.dataAt = pos;
    return token;
}

// A key line's path: "[path]" opens a block, "[-path]" deletes the key; any
// other line that starts with '[' has no path and only ends the block
// before it. `at` is where the path starts in `content`.
struct KeyToken {
    QStringView path;
    qsizetype at = 0;
    bool deleted = false;
};

KeyToken ReadKeyToken(QStringView content) {
    KeyToken token;
    const QStringView body = TrimLeft(content);
    const QStringView inner = TrimRight(body);
    if (inner.size() < 2 || inner.back() != QLatin1Char(']'))
        return token;
    QStringView path = inner.mid(1, inner.size() - 2);
    token.at = content.size() - body.size() + 1;
    token.deleted = path.startsWith(QLatin1Char('-'));
    if (token.deleted) {
        path = path.mid(1);
        ++token.at;
    }
    token.path = path;
    return token;
}

} // namespace

// --- reading -----------------------------------------------------------------

std::optional<RegDocument> RegDocument::Parse(const QByteArray& bytes) {
    RegDocument doc;
    qsizetype start = 0;
    if (!doc.TakeBytes(bytes, start))
        return std::nullopt;
    const std::optional<Form> form = doc.ReadHeader(start);
    if (!form)
        return std::nullopt;
    doc.olderForm_ = *form == Form::Older;
    qsizetype from = start;
    if (*form != Form::None) {
        const Span first = doc.SpanAt(start, doc.source_.size());
        Line header;
        header.kind = Kind::Header;
        header.begin = first.begin;
        header.end = first.next;
        header.dirty = doc.olderForm_; // written with the current header
        doc.lines_.push_back(header);
        from = first.next;
    }
    doc.SplitBlocks(from);
    doc.lines_.shrink_to_fit(); // what growing it left over may be as large again
    if (doc.olderForm_)
        doc.ReadOlderForm();
    return doc;
}

// Takes the bytes by their byte order mark: UTF-16LE is held as UTF-8 (the
// form it is written in), 8-bit text as it is. False when the encoding is
// none the editor writes: UTF-16 with an odd byte count or broken
// surrogates, or UTF-16 big-endian. `start` is where the first line starts.
bool RegDocument::TakeBytes(const QByteArray& bytes, qsizetype& start) {
    const auto* b = reinterpret_cast<const uchar*>(bytes.constData());
    start = 0;
    if (bytes.size() >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
        const qsizetype units = (bytes.size() - 2) / 2;
        if ((bytes.size() - 2) % 2 != 0)
            return false; // cut off inside a character
        QString text(units, Qt::Uninitialized);
        QChar* out = text.data();
        for (qsizetype i = 0; i < units; ++i)
            out[i] = QChar(char16_t(b[2 + 2 * i] | (b[3 + 2 * i] << 8)));
        if (!text.isValidUtf16())
            return false; // could not be written as UTF-8 without loss
        source_ = text.toUtf8();
        wideSource_ = true;
    } else if (bytes.size() >= 2 && b[0] == 0xFE && b[1] == 0xFF) {
        return false; // the editor never writes big-endian text
    } else {
        source_ = bytes;
        if (bytes.size() >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
            byteOrderMark_ = true;
            start = 3;
        }
    }
    // New lines get the file's first line break.
    const Span first = SpanAt(start, source_.size());
    if (first.next > first.contentEnd)
        eol_ = first.next - first.contentEnd == 2 ? QStringLiteral("\r\n") : QStringLiteral("\n");
    return true;
}

// What the first line says. A text of blank lines is an empty document, with
// no header; any other text must start with one.
std::optional<RegDocument::Form> RegDocument::ReadHeader(qsizetype start) const {
    const Span first = SpanAt(start, source_.size());
    if (first.begin == first.next)
        return Form::None; // no bytes at all
    if (FirstChar(first) < 0) {
        for (qsizetype pos = first.next; pos < source_.size();) {
            const Span span = SpanAt(pos, source_.size());
            if (FirstChar(span) >= 0)
                return std::nullopt; // not a registry file
            pos = span.next;
        }
        return Form::None;
    }
    const QString content = Decoded(first.begin, first.contentEnd);
    const QStringView line = TrimRight(content);
    if (line == QLatin1String(Header))
        return Form::Current;
    if (line == kOlderHeader)
        return Form::Older;
    return std::nullopt; // not a registry file
}

// Finds the key lines; the lines between them stay unread byte ranges. A
// byte list never runs on into a line that starts with '[', so the blocks
// split there whatever their values say.
void RegDocument::SplitBlocks(qsizetype from) {
    bool blockOpen = false; // false before the first key and after a deletion
    qsizetype runStart = from;
    for (qsizetype pos = from; pos < source_.size();) {
        pos = NextLineStartingWith(pos, source_.size(), '[', '[');
        if (pos == source_.size())
            break;
        const Span span = SpanAt(pos, source_.size());
        ReadKeyLine(span, blockOpen, runStart);
        pos = span.next;
    }
    if (runStart < source_.size()) {
        Line run;
        run.kind = Kind::Unread;
        run.inBlock = blockOpen;
        run.begin = runStart;
        run.end = source_.size();
        lines_.push_back(run);
    }
}

// A line that starts with '[': it ends the unread lines before it, and opens
// a block, deletes a key, or starts lines that no key owns.
void RegDocument::ReadKeyLine(const Span& span, bool& blockOpen, qsizetype& runStart) {
    if (runStart < span.begin) {
        Line run;
        run.kind = Kind::Unread;
        run.inBlock = blockOpen;
        run.begin = runStart;
        run.end = span.begin;
        lines_.push_back(run);
    }
    const QString content = Decoded(span.begin, span.contentEnd);
    const KeyToken token = ReadKeyToken(content);
    if (token.path.isEmpty()) {
        blockOpen = false;
        runStart = span.begin; // kept with the lines after it
        return;
    }
    Line line;
    line.kind = token.deleted ? Kind::DeletedKey : Kind::Key;
    line.begin = span.begin;
    line.end = span.next;
    line.plainName = IsAscii(span.begin, span.contentEnd);
    if (line.plainName) {
        line.nameAt = span.begin + token.at;
        line.nameSize = token.path.size();
    } else {
        line.text = token.path.toString();
    }
    lines_.push_back(line);
    blockOpen = !token.deleted;
    runStart = span.next;
}

// Calls `use(line)` for each value line among the unread lines `run`, in
// order, read as a line of its own with the lines its byte list runs on to.
template <typename F> void RegDocument::ForEachValueLine(const Line& run, F&& use) const {
    for (qsizetype pos = run.begin; pos < run.end;) {
        pos = NextLineStartingWith(pos, run.end, '"', '@');
        if (pos == run.end)
            break;
        const Span span = SpanAt(pos, run.end);
        Line value;
        const qsizetype valueEnd = ReadValueLine(span, run.inBlock, run.end, value);
        if (valueEnd < 0) {
            pos = span.next;
            continue;
        }
        use(std::move(value));
        pos = valueEnd;
    }
}

// Reads the unread lines at `index` one by one: value lines become lines of
// their own, the lines between them ranges that set nothing.
void RegDocument::ReadBlock(int index) const {
    const Line run = lines_[std::size_t(index)];
    std::vector<Line> lines;
    qsizetype other = run.begin; // the start of lines that set nothing
    const auto keepOther = [&](qsizetype end) {
        if (other < end) {
            Line kept;
            kept.kind = Kind::Lines;
            kept.inBlock = run.inBlock;
            kept.begin = other;
            kept.end = end;
            lines.push_back(kept);
        }
    };
    ForEachValueLine(run, [&](Line&& value) {
        keepOther(value.begin);
        other = value.end;
        lines.push_back(std::move(value));
    });
    keepOther(run.end);
    lines_.erase(lines_.begin() + index);
    lines_.insert(lines_.begin() + index, lines.begin(), lines.end());
    LinesMoved();
}

// A value line and the lines its byte list runs on to, as `line`; returns
// where they end, or -1 when the line sets nothing. A byte list runs on while its line ends in a
// backslash, up to a line that ends a cut-off list: a blank line, a line
// that starts with '[' or the end of the block (which is one of those or the
// end of the file).
qsizetype RegDocument::ReadValueLine(const Span& span, bool inBlock, qsizetype limit,
                                     Line& line) const {
    // An ASCII line whose name has no escapes is read where it stands; any
    // other is decoded first.
    const bool ascii = IsAscii(span.begin, span.contentEnd);
    NameToken token;
    QString content;
    if (ascii)
        token = ReadAsciiNameToken(source_.constData() + span.begin, span.contentEnd - span.begin);
    const bool plain = ascii && !token.escaped;
    if (!plain) {
        content = Decoded(span.begin, span.contentEnd);
        token = ReadNameToken(content);
    }
    if (token.dataAt < 0)
        return -1;
    line.kind = Kind::Value;
    line.inBlock = inBlock;
    line.begin = span.begin;
    if (plain) {
        line.plainName = true;
        line.nameAt = span.begin + token.nameStart;
        line.nameSize = token.nameEnd - token.nameStart;
    } else {
        line.text = token.name;
    }
    Span last = span;
    const bool byteList =
        ascii ? span.contentEnd - span.begin - token.dataAt >= 3 &&
                    qstrnicmp(source_.constData() + span.begin + token.dataAt, "hex", 3) == 0
              : RegText::IsByteList(QStringView(content).mid(token.dataAt));
    if (byteList) {
        while (EndsInBackslash(last)) {
            const Span next = SpanAt(last.next, limit);
            const int first = last.next < limit ? FirstChar(next) : -1;
            if (first < 0 || first == '[') {
                line.cutOff = true;
                break;
            }
            last = next;
        }
    }
    line.end = last.next;
    return last.next;
}

// Whether the line, white space at its end aside, ends in a backslash: a byte
// list's mark that it runs on.
bool RegDocument::EndsInBackslash(const Span& span) const {
    if (!IsAscii(span.begin, span.contentEnd))
        return TrimRight(Decoded(span.begin, span.contentEnd)).endsWith(QLatin1Char('\\'));
    qsizetype end = span.contentEnd;
    while (end > span.begin && IsAsciiSpace(uchar(source_.at(end - 1))))
        --end;
    return end > span.begin && source_.at(end - 1) == '\\';
}

// What a value line's data says, read from its lines; with the value, the
// text before the data, and whether the data is a byte list.
RegDocument::Data RegDocument::ReadData(const Line& line, RegValue* value, QString* nameToken,
                                        bool* byteList) const {
    std::vector<QString> contents;
    for (qsizetype pos = line.begin; pos < line.end;) {
        const Span span = SpanAt(pos, line.end);
        contents.push_back(Decoded(span.begin, span.contentEnd));
        pos = span.next;
    }
    const NameToken token = ReadNameToken(contents.front());
    if (nameToken)
        *nameToken = contents.front().left(token.dataAt);
    std::vector<QStringView> pieces{QStringView(contents.front()).mid(token.dataAt)};
    for (std::size_t i = 1; i < contents.size(); ++i)
        pieces.push_back(contents[i]);
    if (byteList)
        *byteList = RegText::IsByteList(pieces.front());
    RegValue parsed;
    switch (RegText::ParseData(pieces, olderForm_, parsed)) {
    case DataKind::Value:
        if (value)
            *value = parsed;
        return Data::Value;
    case DataKind::Deleted:
        return Data::Deleted;
    case DataKind::Bad:
        break;
    }
    return Data::Bad;
}

// An older-form file is read whole: its text values written as byte lists
// hold byte-string bytes, which are written again as UTF-16 lists.
void RegDocument::ReadOlderForm() {
    for (int i = 0; i < int(lines_.size()); ++i) {
        if (lines_[std::size_t(i)].kind == Kind::Unread)
            ReadBlock(i);
        Line& line = lines_[std::size_t(i)];
        if (line.kind != Kind::Value)
            continue;
        auto setting = std::make_shared<Setting>();
        bool byteList = false;
        line.data = ReadData(line, &setting->value, &setting->nameToken, &byteList);
        if (line.data == Data::Value && byteList && RegText::IsTextType(setting->value.type)) {
            line.setting = std::move(setting);
            line.dirty = true;
        }
    }
}

// --- the bytes as lines ------------------------------------------------------

RegDocument::Span RegDocument::SpanAt(qsizetype pos, qsizetype limit) const {
    const char* d = source_.constData();
    const void* nl = pos < limit ? std::memchr(d + pos, '\n', std::size_t(limit - pos)) : nullptr;
    if (!nl)
        return {pos, limit, limit};
    const qsizetype at = static_cast<const char*>(nl) - d;
    // A "\r" before the "\n" belongs to the line break.
    const qsizetype end = at > pos && d[at - 1] == '\r' ? at - 1 : at;
    return {pos, end, at + 1};
}

bool RegDocument::IsAscii(qsizetype begin, qsizetype end) const {
    const char* d = source_.constData();
    for (qsizetype i = begin; i < end; ++i) {
        if (uchar(d[i]) >= 0x80)
            return false;
    }
    return true;
}

// One line's text, decoded by itself: UTF-8, and a line that is not valid
// UTF-8 as Latin-1 (the byte-string code page), so one stray byte changes
// how no other line reads. UTF-16 input is all UTF-8 here, a byte order mark
// inside it included.
QString RegDocument::Decoded(qsizetype begin, qsizetype end) const {
    const char* d = source_.constData() + begin;
    const qsizetype size = end - begin;
    if (IsAscii(begin, end))
        return QString::fromLatin1(d, size);
    if (wideSource_) {
        QStringDecoder decoder(QStringConverter::Utf8,
                               QStringConverter::Flag::Stateless |
                                   QStringConverter::Flag::ConvertInitialBom);
        return decoder.decode(QByteArrayView(d, size));
    }
    return RegText::DecodeBytes(QByteArray::fromRawData(d, size));
}

// The start of the first line from `pos` (a line's start) on whose first
// character that is not white space is `a` or `b`; `limit` when there is
// none. The same as FirstChar line by line, in one pass over the bytes: most
// lines are told by their first byte.
qsizetype RegDocument::NextLineStartingWith(qsizetype pos, qsizetype limit, char a, char b) const {
    const char* d = source_.constData();
    qsizetype line = pos;
    for (qsizetype i = pos; i < limit;) {
        const uchar c = uchar(d[i]);
        if (c == '\n') {
            line = ++i;
            continue;
        }
        if (IsAsciiSpace(c)) {
            ++i;
            continue;
        }
        if (c >= 0x80) {
            const Span span = SpanAt(line, limit);
            const int first = FirstChar(span);
            if (first == a || first == b)
                return line;
            line = i = span.next;
            continue;
        }
        if (c == uchar(a) || c == uchar(b))
            return line;
        const void* nl = std::memchr(d + i, '\n', std::size_t(limit - i));
        if (!nl)
            return limit;
        line = i = static_cast<const char*>(nl) - d + 1;
    }
    return limit;
}

// The line's first character that is not white space, -1 when it has none.
// ASCII is read as bytes; a line with any other character before that one is
// decoded, as its decoding decides what is white space.
int RegDocument::FirstChar(const Span& span) const {
    const char* d = source_.constData();
    for (qsizetype i = span.begin; i < span.contentEnd; ++i) {
        const uchar c = uchar(d[i]);
        if (IsAsciiSpace(c))
            continue;
        if (c < 0x80)
            return c;
        const QString content = Decoded(span.begin, span.contentEnd);
        const QStringView body = TrimLeft(content);
        return body.isEmpty() ? -1 : body.front().unicode();
    }
    return -1;
}

// --- what the lines say ------------------------------------------------------

// Calls `use` with the name of a key or value line: a QLatin1String of the
// file's bytes, or the decoded QStringView.
template <typename F> auto RegDocument::WithName(const Line& line, F&& use) const {
    if (line.plainName)
        return use(QLatin1String(source_.constData() + line.nameAt, line.nameSize));
    return use(QStringView(line.text));
}

RegDocument::Data RegDocument::DataOf(const Line& line) const {
    if (line.dirty)
        return Data::Value;
    if (line.data == Data::Unknown)
        line.data = ReadData(line, nullptr);
    return line.data;
}

// The line break after the line's last physical line ("" at the end).
QString RegDocument::Eol(const Line& line) const {
    if (line.begin == line.end || line.eolAdded)
        return eol_;
    const char* d = source_.constData();
    if (d[line.end - 1] != '\n')
        return QString();
    return line.end - line.begin >= 2 && d[line.end - 2] == '\r' ? QStringLiteral("\r\n")
                                                                 : QStringLiteral("\n");
}

// Whether the last physical line of kept lines is blank.
bool RegDocument::EndsInBlankLine(const Line& line) const {
    if (line.kind == Kind::Blank)
        return true;
    if (line.kind != Kind::Lines)
        return false;
    qsizetype end = line.end;
    if (end > line.begin && source_.at(end - 1) == '\n')
        --end;
    qsizetype begin = end;
    while (begin > line.begin && source_.at(begin - 1) != '\n')
        --begin;
    return FirstChar(SpanAt(begin, line.end)) < 0;
}

// A line that a key's block cannot run past: another key line, or lines that
// no key owns (after a line that starts with '[' but opens no block).
bool RegDocument::EndsBlock(const Line& line) const {
    if (line.kind == Kind::Key || line.kind == Kind::DeletedKey)
        return true;
    const bool read = line.begin < line.end;
    return read && !line.inBlock &&
           (line.kind == Kind::Unread || line.kind == Kind::Lines || line.kind == Kind::Value);
}

// One pass over the document for the key: whether it exists, its last block,
// and the value lines of its blocks after its last deletion. Lines not yet
// read one by one stay so: their value lines are found as ReadBlock finds
// them, and only where each starts is kept.
const RegDocument::KeyIndex& RegDocument::IndexOf(const QString& keyPath) const {
    if (index_ && index_->keyPath.size() == keyPath.size() && index_->keyPath == keyPath)
        return *index_;
    KeyIndex index;
    index.keyPath = keyPath;
    // The name's hash goes in `next` until the chains are made.
    const auto add = [this, &index](const Line& line, qsizetype at, int i) {
        const auto hash = WithName(line, [](auto name) { return NameHash::Of(name); });
        index.entries.push_back(KeyIndex::Entry{at, i, int(hash)});
    };
    bool keyBlock = false; // the lines after the key line before are the key's
    for (int i = 0; i < int(lines_.size()); ++i) {
        const Line& line = lines_[std::size_t(i)];
        switch (line.kind) {
        case Kind::Key:
            keyBlock = WithName(line, [&](auto path) { return SameName(path, keyPath); });
            if (keyBlock) {
                index.key.keyExists = true;
                index.key.lastBlock = i;
            } else if (WithName(line, [&](auto path) { return IsBelow(path, keyPath); })) {
                index.key.keyExists = true;
            }
            break;
        case Kind::DeletedKey:
            keyBlock = false;
            if (WithName(line, [&](auto path) {
                    return SameName(path, keyPath) || IsAbove(path, keyPath);
                })) {
                index.key = Lookup();
                index.entries.clear();
            }
            break;
        case Kind::Unread:
            if (!keyBlock || !line.inBlock)
                break;
            ForEachValueLine(line, [&](Line&& value) { add(value, value.begin, i); });
            break;
        case Kind::Value:
            if (keyBlock && line.inBlock)
                add(line, -1, i);
            break;
        default:
            break;
        }
    }
    // Chained in line order, so that each chain runs from the last line back;
    // up to four lines a bucket, which keeps the table small beside the lines.
    std::size_t size = 1;
    while (size * 4 < index.entries.size())
        size *= 2;
    index.buckets.assign(size, -1);
    for (std::size_t e = 0; e < index.entries.size(); ++e) {
        KeyIndex::Entry& entry = index.entries[e];
        int& first = index.buckets[std::uint32_t(entry.next) & (size - 1)];
        entry.next = first;
        first = int(e);
        index.unread = index.unread || entry.at >= 0;
    }
    index.entries.shrink_to_fit();
    index_ = std::move(index);
    return *index_;
}

// Calls `use(line, at)` for the key's lines that name the value, last first,
// until it returns true; `at` is the line's place in lines_, or -1 for a line
// not read one by one, which `line` then holds as ReadBlock would read it.
template <typename F>
void RegDocument::ForEachMention(const KeyIndex& index, const QString& name, F&& use) const {
    const std::uint32_t hash = NameHash::Of(QStringView(name));
    for (int e = index.buckets[hash & (index.buckets.size() - 1)]; e >= 0;
         e = index.entries[std::size_t(e)].next) {
        const KeyIndex::Entry& entry = index.entries[std::size_t(e)];
        const Line* line = &lines_[std::size_t(entry.line)];
        Line unread;
        if (entry.at >= 0) {
            ReadValueLine(SpanAt(entry.at, line->end), line->inBlock, line->end, unread);
            line = &unread;
        }
        if (WithName(*line, [&](auto valueName) { return SameName(valueName, name); }) &&
            use(*line, entry.at < 0 ? entry.line : -1))
            return;
    }
}

// Reads the key's lines one by one, as a setting needs them.
void RegDocument::ReadKeyBlocks(const QString& keyPath) const {
    if (!IndexOf(keyPath).unread)
        return;
    bool keyBlock = false;
    for (int i = 0; i < int(lines_.size()); ++i) {
        const Line& line = lines_[std::size_t(i)];
        if (line.kind == Kind::Key || line.kind == Kind::DeletedKey) {
            keyBlock = line.kind == Kind::Key &&
                       WithName(line, [&](auto path) { return SameName(path, keyPath); });
        } else if (line.kind == Kind::Unread && keyBlock && line.inBlock) {
            ReadBlock(i);
            --i;
        }
    }
}

RegDocument::Lookup RegDocument::Find(const QString& keyPath, const QString* name) const {
    if (!name)
        return IndexOf(keyPath).key;
    ReadKeyBlocks(keyPath);
    const KeyIndex& index = IndexOf(keyPath);
    Lookup found = index.key;
    // The last line naming the value names it last; the last one whose data
    // does not fail sets it (or deletes it).
    ForEachMention(index, *name, [this, &found](const Line& line, int at) {
        if (found.lastMention < 0)
            found.lastMention = at;
        const Data data = DataOf(line);
        if (data == Data::Bad) // sets nothing
            return false;
        found.valueLine = data == Data::Value ? at : -1;
        return true;
    });
    return found;
}

bool RegDocument::KeyExists(const QString& keyPath) const {
    return Find(keyPath, nullptr).keyExists;
}

std::optional<RegValue> RegDocument::Value(const QString& keyPath, const QString& name) const {
    const KeyIndex& index = IndexOf(keyPath);
    std::optional<RegValue> found;
    if (!index.key.keyExists)
        return found;
    // The last line naming the value whose data does not fail sets it.
    ForEachMention(index, name, [this, &found](const Line& line, int) {
        if (line.dirty) {
            found = line.setting->value;
            return true;
        }
        if (line.data == Data::Bad)
            return false;
        if (line.data == Data::Deleted)
            return true;
        RegValue value;
        line.data = ReadData(line, &value);
        if (line.data == Data::Value)
            found = value;
        return line.data != Data::Bad;
    });
    return found;
}

int RegDocument::BlockEnd(int keyLine) const {
    int end = keyLine + 1;
    for (int i = keyLine + 1; i < int(lines_.size()); ++i) {
        if (lines_[std::size_t(i)].kind == Kind::Unread && lines_[std::size_t(i)].inBlock)
            ReadBlock(i);
        const Line& line = lines_[std::size_t(i)];
        if (EndsBlock(line))
            break;
        if (line.kind == Kind::Value)
            end = i + 1;
    }
    return end;
}

// --- writing -----------------------------------------------------------------

QByteArray RegDocument::ToBytes() const {
    QByteArray bytes;
    bytes.reserve(source_.size() + 256);
    if (byteOrderMark_)
        bytes += "\xEF\xBB\xBF";
    for (const Line& line : lines_)
        AppendTo(bytes, line);
    return bytes;
}

void RegDocument::AppendTo(QByteArray& bytes, const Line& line) const {
    if (line.dirty && line.kind == Kind::Header) {
        bytes += (QLatin1String(Header) + Eol(line)).toUtf8();
    } else if (line.dirty) {
        const QString eol = Eol(line);
        const QString& wrap = eol.isEmpty() ? eol_ : eol;
        const Setting& s = *line.setting;
        bytes += (s.nameToken + RegText::RenderData(s.value, int(s.nameToken.size()), wrap) + eol)
                     .toUtf8();
    } else if (line.begin < line.end) {
        bytes.append(source_.constData() + line.begin, line.end - line.begin);
        if (line.eolAdded)
            bytes += eol_.toUtf8();
    } else if (line.kind == Kind::Key) {
        bytes += (QLatin1Char('[') + line.text + QLatin1Char(']') + eol_).toUtf8();
    } else {
        bytes += eol_.toUtf8(); // an added blank line
    }
}

void RegDocument::EnsureHeader() {
    if (!lines_.empty() && lines_.front().kind == Kind::Header)
        return;
    Line header;
    header.kind = Kind::Header;
    header.dirty = true;
    lines_.insert(lines_.begin(), header);
    LinesMoved();
}

void RegDocument::EnsureLastLineEnds() {
    if (lines_.empty())
        return;
    if (lines_.back().kind == Kind::Unread)
        ReadBlock(int(lines_.size()) - 1); // its last line may be a cut-off byte list
    Line& last = lines_.back();
    if (Eol(last).isEmpty())
        last.eolAdded = true;
    // A line added after a cut-off byte list would be read as part of it.
    if (last.cutOff)
        InsertBlankLine(int(lines_.size()));
}

void RegDocument::InsertBlankLine(int at) {
    Line blank;
    blank.kind = Kind::Blank;
    lines_.insert(lines_.begin() + at, blank);
    LinesMoved();
}

void RegDocument::AppendLine(Kind kind, const QString& path) {
    EnsureLastLineEnds();
    Line line;
    line.kind = kind;
    line.text = path;
    lines_.push_back(line);
    LinesMoved();
}

void RegDocument::CreateKey(const QString& keyPath) {
    if (!KeyExists(keyPath))
        AppendKeyBlock(keyPath);
}

int RegDocument::AppendKeyBlock(const QString& keyPath) {
    EnsureHeader();
    EnsureLastLineEnds();
    // A blank line between blocks, as the editor writes them.
    if (!EndsInBlankLine(lines_.back()))
        AppendLine(Kind::Blank, QString());
    AppendLine(Kind::Key, keyPath);
    const int keyLine = int(lines_.size()) - 1;
    AppendLine(Kind::Blank, QString());
    return keyLine;
}

void RegDocument::SetValue(const QString& keyPath, const QString& name, const RegValue& value) {
    Lookup found = Find(keyPath, &name);
    if (found.lastMention >= 0 && DataOf(lines_[std::size_t(found.lastMention)]) != Data::Deleted) {
        // Rewritten in place, the name as the file spells it.
        Line& line = lines_[std::size_t(found.lastMention)];
        QString nameToken = line.dirty ? line.setting->nameToken : QString();
        if (!line.dirty)
            ReadData(line, nullptr, &nameToken);
        line.setting = std::make_shared<Setting>(Setting{nameToken, value});
        line.data = Data::Value;
        line.dirty = true;
        line.cutOff = false;
        return;
    }
    if (found.lastBlock < 0) {
        // A block of its own at the end; the key may so far exist only
        // through a subkey.
        found.lastBlock = AppendKeyBlock(keyPath);
    }
    int at = BlockEnd(found.lastBlock);
    // The line before a new one must end; only the last line of a file can lack
    // its line break. A cut-off byte list before it gets a blank line after it.
    if (at == int(lines_.size())) {
        EnsureLastLineEnds();
        at = int(lines_.size());
    } else if (lines_[std::size_t(at - 1)].cutOff) {
        InsertBlankLine(at);
        ++at;
    }
    Line line;
    line.kind = Kind::Value;
    line.inBlock = true;
    line.text = name;
    line.data = Data::Value;
    line.dirty = true;
    const QString nameToken =
        (name.isEmpty() ? QStringLiteral("@") : RegText::Quote(name)) + QLatin1Char('=');
    line.setting = std::make_shared<Setting>(Setting{nameToken, value});
    lines_.insert(lines_.begin() + at, line);
    LinesMoved();
}
