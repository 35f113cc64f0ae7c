// A `.reg` file as a list of lines, each kept as the bytes it was read as
// until this program changes it.
//
// Guarantees: reading never throws and is linear in the size of the file; a
// line not changed is written back byte for byte (from UTF-16 input: as the
// same characters in UTF-8); a value line that cannot be parsed sets nothing
// and stays as it was until that value is written; setting a value changes
// that value's line alone, or adds it at the end of its key's block. What a
// value's data means is the value grammar's business (RegValue.h).

#include "registry/RegFile.h"

#include <QStringView>

using RegText::DataKind;
using RegText::SameName;
using RegText::TrimLeft;
using RegText::TrimRight;

const char* const RegDocument::Header = "Windows Registry Editor Version 5.00";

namespace {

const QLatin1String kOlderHeader("REGEDIT4");

// True when `path` names a subkey of `key` (at any depth).
bool IsBelow(QStringView path, QStringView key) {
    return path.size() > key.size() && path.at(key.size()) == QLatin1Char('\\') &&
           SameName(path.left(key.size()), key);
}

} // namespace

struct RegDocument::PhysicalLine {
    QString content;  // without the line break
    QString eol;      // "\r\n", "\n" or "" at the end of the text
    QByteArray bytes; // the line as the file holds it, its line break included
};

namespace {

using PhysicalLines = std::vector<RegDocument::PhysicalLine>;

// The line break that ends a line whose "\n" is at `nl` (-1: none).
QString LineBreak(bool crBefore, qsizetype nl) {
    if (nl < 0)
        return QString();
    return crBefore ? QStringLiteral("\r\n") : QStringLiteral("\n");
}

// Byte text split at each "\n" (a "\r" before it belongs to the line break),
// each line decoded by itself: one line that is not UTF-8 (Latin-1 text of an
// older program, a stray byte) changes how no other line reads.
PhysicalLines SplitByteLines(const QByteArray& bytes, qsizetype from) {
    PhysicalLines lines;
    qsizetype start = from;
    while (start < bytes.size()) {
        const qsizetype nl = bytes.indexOf('\n', start);
        const qsizetype next = nl < 0 ? bytes.size() : nl + 1;
        qsizetype end = nl < 0 ? bytes.size() : nl;
        const bool cr = nl >= 0 && end > start && bytes.at(end - 1) == '\r';
        if (cr)
            --end;
        RegDocument::PhysicalLine line;
        line.content = RegText::DecodeBytes(bytes.mid(start, end - start));
        line.eol = LineBreak(cr, nl);
        line.bytes = bytes.mid(start, next - start);
        lines.push_back(std::move(line));
        start = next;
    }
    return lines;
}

// Text split the same way; each line's bytes are its UTF-8 form.
PhysicalLines SplitTextLines(const QString& text) {
    PhysicalLines lines;
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype nl = text.indexOf(QLatin1Char('\n'), start);
        const qsizetype next = nl < 0 ? text.size() : nl + 1;
        qsizetype end = nl < 0 ? text.size() : nl;
        const bool cr = nl >= 0 && end > start && text.at(end - 1) == QLatin1Char('\r');
        if (cr)
            --end;
        RegDocument::PhysicalLine line;
        line.content = text.mid(start, end - start);
        line.eol = LineBreak(cr, nl);
        line.bytes = QStringView(text).mid(start, next - start).toUtf8();
        lines.push_back(std::move(line));
        start = next;
    }
    return lines;
}

// A line that ends a byte list cut off by its continuation mark: a key line
// (or anything else starting with '[') or a blank line. Such a list reads as
// cut off, not as running on into it.
bool EndsCutOffList(QStringView content) {
    const QStringView body = TrimLeft(content);
    return body.isEmpty() || body.front() == QLatin1Char('[');
}

// The file's bytes as lines, by the byte order mark: UTF-16LE, or 8-bit text
// decoded line by line. Nothing when the encoding is none the editor writes:
// UTF-16 with an odd byte count or broken surrogates, or UTF-16 big-endian.
std::optional<PhysicalLines> DecodeLines(const QByteArray& bytes, bool& byteOrderMark) {
    const auto* b = reinterpret_cast<const uchar*>(bytes.constData());
    byteOrderMark = false;
    if (bytes.size() >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
        const qsizetype units = (bytes.size() - 2) / 2;
        if ((bytes.size() - 2) % 2 != 0)
            return std::nullopt; // cut off inside a character
        QString text(units, Qt::Uninitialized);
        QChar* out = text.data();
        for (qsizetype i = 0; i < units; ++i)
            out[i] = QChar(char16_t(b[2 + 2 * i] | (b[3 + 2 * i] << 8)));
        if (!text.isValidUtf16())
            return std::nullopt; // could not be written as UTF-8 without loss
        return SplitTextLines(text);
    }
    if (bytes.size() >= 2 && b[0] == 0xFE && b[1] == 0xFF)
        return std::nullopt; // the editor never writes big-endian text
    if (bytes.size() >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
        byteOrderMark = true;
        return SplitByteLines(bytes, 3);
    }
    return SplitByteLines(bytes, 0);
}

// The first line break in the file: new lines get the same.
QString FirstLineBreak(const PhysicalLines& physical, const QString& otherwise) {
    for (const RegDocument::PhysicalLine& p : physical) {
        if (!p.eol.isEmpty())
            return p.eol;
    }
    return otherwise;
}

enum class Form { None, Current, Older };

// What the first line says. A text of blank lines is an empty document, with
// no header; any other text must start with one.
std::optional<Form> ReadHeader(const PhysicalLines& physical) {
    bool allBlank = true;
    for (const RegDocument::PhysicalLine& p : physical)
        allBlank = allBlank && TrimLeft(p.content).isEmpty();
    if (allBlank)
        return Form::None;
    const QStringView first = TrimRight(physical.front().content);
    if (first == QLatin1String(RegDocument::Header))
        return Form::Current;
    if (first == kOlderHeader)
        return Form::Older;
    return std::nullopt; // not a registry file
}

} // namespace

std::optional<RegDocument> RegDocument::Parse(const QByteArray& bytes) {
    RegDocument doc;
    const std::optional<PhysicalLines> physical = DecodeLines(bytes, doc.byteOrderMark_);
    if (!physical)
        return std::nullopt;
    doc.eol_ = FirstLineBreak(*physical, doc.eol_);
    const std::optional<Form> form = ReadHeader(*physical);
    if (!form)
        return std::nullopt;
    doc.olderForm_ = *form == Form::Older;

    Block block;
    doc.lines_.reserve(physical->size());
    for (std::size_t i = 0; i < physical->size(); ++i) {
        Line line;
        if (i == 0 && *form != Form::None)
            line = doc.HeaderLine((*physical)[i]);
        else
            line = doc.ParseLine(*physical, i, block);
        if (line.dirty)
            line.bytes.clear();
        doc.lines_.push_back(std::move(line));
    }
    return doc;
}

RegDocument::Line RegDocument::HeaderLine(const PhysicalLine& p) const {
    Line line;
    line.kind = Kind::Header;
    line.eol = p.eol;
    line.bytes = p.bytes;
    line.dirty = olderForm_; // written with the current header
    return line;
}

RegDocument::Line RegDocument::ParseLine(const std::vector<PhysicalLine>& physical, std::size_t& i,
                                         Block& block) const {
    Line line;
    line.eol = physical[i].eol;
    line.bytes = physical[i].bytes;
    const QStringView body = TrimLeft(physical[i].content);
    if (body.isEmpty())
        line.kind = Kind::Blank;
    else if (body.front() == QLatin1Char(';'))
        line.kind = Kind::Comment;
    else if (body.front() == QLatin1Char('['))
        ParseKeyLine(body, line, block);
    else if (body.front() == QLatin1Char('"') || body.front() == QLatin1Char('@'))
        ParseValueLine(physical, i, block, line);
    else
        line.kind = Kind::Other;
    return line;
}

// "[path]" opens a block, "[-path]" deletes the key; any other line that starts
// with '[' only ends the block before it.
void RegDocument::ParseKeyLine(QStringView body, Line& line, Block& block) {
    const QStringView inner = TrimRight(body);
    const bool closed = inner.size() >= 2 && inner.back() == QLatin1Char(']');
    QStringView path = closed ? inner.mid(1, inner.size() - 2) : QStringView();
    const bool deleted = path.startsWith(QLatin1Char('-'));
    if (deleted)
        path = path.mid(1);
    if (path.isEmpty()) {
        line.kind = Kind::BadKey;
        block.open = false;
        return;
    }
    line.kind = deleted ? Kind::DeletedKey : Kind::Key;
    line.path = path.toString();
    block.open = !deleted;
    block.path = line.path;
}

// "name"=data or @=data, the data of a byte list running on over the lines
// after it; `i` moves to its last line. Without the '=' the line means nothing.
void RegDocument::ParseValueLine(const std::vector<PhysicalLine>& physical, std::size_t& i,
                                 const Block& block, Line& line) const {
    const QStringView content = physical[i].content;
    const QStringView body = TrimLeft(content);
    qsizetype pos = content.size() - body.size();
    QString name;
    if (body.front() == QLatin1Char('@'))
        ++pos;
    else
        pos = RegText::ReadQuoted(content, pos, name);
    while (pos > 0 && pos < content.size() && content.at(pos).isSpace())
        ++pos;
    if (pos <= 0 || pos >= content.size() || content.at(pos) != QLatin1Char('=')) {
        line.kind = Kind::Other;
        return;
    }
    ++pos;
    while (pos < content.size() && content.at(pos).isSpace())
        ++pos;
    line.nameToken = content.left(pos).toString();
    line.name = name;
    line.path = block.open ? block.path : QString();
    line.inBlock = block.open;
    std::vector<QStringView> pieces{content.mid(pos)};
    const bool byteList = RegText::IsByteList(pieces.front());
    if (byteList)
        ReadContinuations(physical, i, line, pieces);
    switch (RegText::ParseData(pieces, olderForm_, line.value)) {
    case DataKind::Value:
        line.kind = Kind::Value;
        // Older-form text bytes were converted; write them as UTF-16.
        line.dirty = olderForm_ && byteList && RegText::IsTextType(line.value.type);
        break;
    case DataKind::Deleted:
        line.kind = Kind::DeletedValue;
        break;
    case DataKind::Bad:
        line.kind = Kind::BadValue;
        break;
    }
}

// A byte list runs on while its line ends in a backslash, up to a line that
// ends a cut-off list; each line it runs on to becomes part of `line`.
void RegDocument::ReadContinuations(const std::vector<PhysicalLine>& physical, std::size_t& i,
                                    Line& line, std::vector<QStringView>& pieces) {
    while (TrimRight(physical[i].content).endsWith(QLatin1Char('\\'))) {
        if (i + 1 == physical.size() || EndsCutOffList(physical[i + 1].content)) {
            line.cutOff = true;
            return;
        }
        ++i;
        pieces.push_back(physical[i].content);
        line.eol = physical[i].eol;
        line.bytes += physical[i].bytes;
    }
}

QByteArray RegDocument::ToBytes() const {
    QByteArray bytes;
    if (byteOrderMark_)
        bytes = "\xEF\xBB\xBF";
    for (const Line& line : lines_)
        bytes += line.dirty ? RenderLine(line).toUtf8() : line.bytes;
    return bytes;
}

QString RegDocument::RenderLine(const Line& line) const {
    if (line.kind == Kind::Header)
        return QLatin1String(Header) + line.eol;
    const QString& eol = line.eol.isEmpty() ? eol_ : line.eol;
    return line.nameToken + RegText::RenderData(line.value, int(line.nameToken.size()), eol) +
           line.eol;
}

RegDocument::Lookup RegDocument::Find(const QString& keyPath, const QString* name) const {
    Lookup found;
    for (int i = 0; i < int(lines_.size()); ++i) {
        const Line& line = lines_[std::size_t(i)];
        switch (line.kind) {
        case Kind::Key:
            if (SameName(line.path, keyPath)) {
                found.keyExists = true;
                found.lastBlock = i;
            } else if (IsBelow(line.path, keyPath)) {
                found.keyExists = true;
            }
            break;
        case Kind::DeletedKey:
            if (SameName(line.path, keyPath) || IsBelow(keyPath, line.path))
                found = Lookup();
            break;
        case Kind::Value:
        case Kind::DeletedValue:
        case Kind::BadValue:
            if (name && line.inBlock && SameName(line.path, keyPath) &&
                SameName(line.name, *name)) {
                found.lastMention = i;
                if (line.kind != Kind::BadValue) // sets nothing
                    found.valueLine = line.kind == Kind::Value ? i : -1;
            }
            break;
        default:
            break;
        }
    }
    return found;
}

bool RegDocument::KeyExists(const QString& keyPath) const {
    return Find(keyPath, nullptr).keyExists;
}

std::optional<RegValue> RegDocument::Value(const QString& keyPath, const QString& name) const {
    const Lookup found = Find(keyPath, &name);
    if (!found.keyExists || found.valueLine < 0)
        return std::nullopt;
    return lines_[std::size_t(found.valueLine)].value;
}

int RegDocument::BlockEnd(int keyLine) const {
    int end = keyLine + 1;
    for (int i = keyLine + 1; i < int(lines_.size()); ++i) {
        const Kind kind = lines_[std::size_t(i)].kind;
        if (kind == Kind::Key || kind == Kind::DeletedKey || kind == Kind::BadKey)
            break;
        if (kind == Kind::Value || kind == Kind::DeletedValue || kind == Kind::BadValue)
            end = i + 1;
    }
    return end;
}

void RegDocument::EnsureHeader() {
    if (!lines_.empty() && lines_.front().kind == Kind::Header)
        return;
    Line header;
    header.kind = Kind::Header;
    header.eol = eol_;
    header.dirty = true;
    lines_.insert(lines_.begin(), header);
}

void RegDocument::EnsureLastLineEnds() {
    if (lines_.empty())
        return;
    Line& last = lines_.back();
    if (last.eol.isEmpty()) {
        last.eol = eol_;
        if (!last.dirty)
            last.bytes += eol_.toUtf8();
    }
    // A line added after a cut-off byte list would be read as part of it.
    if (last.cutOff)
        InsertBlankLine(int(lines_.size()));
}

void RegDocument::InsertBlankLine(int at) {
    Line blank;
    blank.kind = Kind::Blank;
    blank.eol = eol_;
    blank.bytes = eol_.toUtf8();
    lines_.insert(lines_.begin() + at, blank);
}

void RegDocument::AppendLine(Kind kind, const QString& path, const QString& text) {
    EnsureLastLineEnds();
    Line line;
    line.kind = kind;
    line.path = path;
    line.eol = eol_;
    line.bytes = (text + eol_).toUtf8();
    lines_.push_back(line);
}

void RegDocument::CreateKey(const QString& keyPath) {
    if (!KeyExists(keyPath))
        AppendKeyBlock(keyPath);
}

int RegDocument::AppendKeyBlock(const QString& keyPath) {
    EnsureHeader();
    EnsureLastLineEnds();
    // A blank line between blocks, as the editor writes them.
    if (lines_.back().kind != Kind::Blank)
        AppendLine(Kind::Blank, QString(), QString());
    AppendLine(Kind::Key, keyPath, QLatin1Char('[') + keyPath + QLatin1Char(']'));
    const int keyLine = int(lines_.size()) - 1;
    AppendLine(Kind::Blank, QString(), QString());
    return keyLine;
}

void RegDocument::SetValue(const QString& keyPath, const QString& name, const RegValue& value) {
    Lookup found = Find(keyPath, &name);
    if (found.lastMention >= 0 &&
        lines_[std::size_t(found.lastMention)].kind != Kind::DeletedValue) {
        Line& line = lines_[std::size_t(found.lastMention)];
        line.kind = Kind::Value;
        line.value = value;
        line.dirty = true;
        line.cutOff = false;
        line.bytes.clear();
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
    line.path = keyPath;
    line.inBlock = true;
    line.name = name;
    line.nameToken =
        (name.isEmpty() ? QStringLiteral("@") : RegText::Quote(name)) + QLatin1Char('=');
    line.value = value;
    line.eol = eol_;
    line.dirty = true;
    lines_.insert(lines_.begin() + at, line);
}
