#include "registry/RegFile.h"

#include "base/NumberFormat.h"

#include <QStringView>

const char* const RegDocument::Header = "Windows Registry Editor Version 5.00";

namespace {

const QLatin1String kOlderHeader("REGEDIT4");

// Bytes per line of a wrapped byte list: the editor keeps its lines within 80
// columns, the continuation ",\" included.
constexpr int kHexLineWidth = 80;

bool SameName(QStringView a, QStringView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// True when `path` names a subkey of `key` (at any depth).
bool IsBelow(QStringView path, QStringView key) {
    return path.size() > key.size() && path.at(key.size()) == QLatin1Char('\\') &&
           SameName(path.left(key.size()), key);
}

QStringView TrimLeft(QStringView s) {
    qsizetype i = 0;
    while (i < s.size() && s.at(i).isSpace())
        ++i;
    return s.mid(i);
}

QStringView TrimRight(QStringView s) {
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isSpace())
        --n;
    return s.left(n);
}

// 1 to `maxDigits` hex digits and nothing else.
std::optional<std::uint32_t> ParseHexNumber(QStringView s, int maxDigits) {
    if (s.isEmpty() || s.size() > maxDigits)
        return std::nullopt;
    std::uint32_t value = 0;
    for (QChar c : s) {
        const int d = HexDigitValue(c);
        if (d < 0)
            return std::nullopt;
        value = (value << 4) | std::uint32_t(d);
    }
    return value;
}

bool IsTextType(std::uint32_t type) {
    return type == RegTypeString || type == RegTypeExpandString || type == RegTypeMultiString;
}

// Reads a quoted text starting at s[pos] == '"'. The escapes are a doubled
// backslash and a backslash before a quote; any other backslash stands for
// itself, so a hand-written "C:\temp" reads as meant. Returns the position
// after the closing quote, or -1 when the text is not closed.
qsizetype ReadQuoted(QStringView s, qsizetype pos, QString& out) {
    out.clear();
    for (qsizetype i = pos + 1; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c == QLatin1Char('"'))
            return i + 1;
        if (c == QLatin1Char('\\') && i + 1 < s.size()) {
            const QChar next = s.at(i + 1);
            if (next == QLatin1Char('\\') || next == QLatin1Char('"')) {
                out += next;
                ++i;
                continue;
            }
        }
        out += c;
    }
    return -1;
}

QString Quote(const QString& text) {
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"'))
            out += QLatin1Char('\\');
        out += c;
    }
    out += QLatin1Char('"');
    return out;
}

QByteArray Utf16LeBytes(QStringView text) {
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

// UTF-8 when the bytes are valid UTF-8 (they come back unchanged from a
// round trip), otherwise Latin-1: the byte-string code page of older files.
QString DecodeBytes(const QByteArray& bytes) {
    QString text = QString::fromUtf8(bytes);
    return text.toUtf8() == bytes ? text : QString::fromLatin1(bytes);
}

// Comma-separated bytes of one or two hex digits each; one trailing comma is
// allowed, and no bytes at all.
std::optional<QByteArray> ParseByteList(QStringView list) {
    QByteArray bytes;
    if (TrimLeft(list).isEmpty())
        return bytes;
    bytes.reserve(list.size() / 3 + 1);
    qsizetype start = 0;
    while (start <= list.size()) {
        qsizetype comma = list.indexOf(QLatin1Char(','), start);
        const bool last = comma < 0;
        if (last)
            comma = list.size();
        const QStringView token = TrimRight(TrimLeft(list.mid(start, comma - start)));
        if (token.isEmpty()) {
            if (last && !bytes.isEmpty())
                return bytes; // a trailing comma
            return std::nullopt;
        }
        const auto byte = ParseHexNumber(token, 2);
        if (!byte)
            return std::nullopt;
        bytes.append(char(*byte));
        if (last)
            break;
        start = comma + 1;
    }
    return bytes;
}

// Parses value data (after '=' and white space). `pieces` are the physical
// lines' parts of a byte list running on over several lines; for any other
// data there is one piece.
enum class DataKind { Value, Deleted, Bad };

DataKind ParseData(const std::vector<QStringView>& pieces, bool olderForm, RegValue& value) {
    const QStringView data = TrimRight(pieces.front());
    if (data == QLatin1String("-"))
        return DataKind::Deleted;
    if (data.startsWith(QLatin1Char('"'))) {
        QString text;
        const qsizetype end = ReadQuoted(data, 0, text);
        if (end != data.size())
            return DataKind::Bad;
        value = RegValue::String(text);
        return DataKind::Value;
    }
    if (data.startsWith(QLatin1String("dword:"), Qt::CaseInsensitive)) {
        const auto number = ParseHexNumber(TrimLeft(data.mid(6)), 8);
        if (!number)
            return DataKind::Bad;
        value = RegValue::Dword(std::int32_t(*number));
        return DataKind::Value;
    }
    if (!data.startsWith(QLatin1String("hex"), Qt::CaseInsensitive))
        return DataKind::Bad;

    // Join the pieces, dropping each continuation backslash and the indent of
    // the next line.
    QString joined;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        QStringView piece = TrimRight(pieces[i]);
        if (i > 0)
            piece = TrimLeft(piece);
        if (i + 1 < pieces.size())
            piece.chop(1); // the backslash that led to the next piece
        joined += piece;
    }
    std::uint32_t type = RegTypeBinary;
    qsizetype pos = 3;
    if (joined.size() > pos && joined.at(pos) == QLatin1Char('(')) {
        const qsizetype close = joined.indexOf(QLatin1Char(')'), pos);
        if (close < 0)
            return DataKind::Bad;
        const auto number = ParseHexNumber(
            TrimRight(TrimLeft(QStringView(joined).mid(pos + 1, close - pos - 1))), 8);
        if (!number)
            return DataKind::Bad;
        type = *number;
        pos = close + 1;
    }
    if (joined.size() <= pos || joined.at(pos) != QLatin1Char(':'))
        return DataKind::Bad;
    auto bytes = ParseByteList(QStringView(joined).mid(pos + 1));
    if (!bytes)
        return DataKind::Bad;
    if (olderForm && IsTextType(type)) {
        // Older files hold text as byte-string bytes; the registry holds UTF-16.
        *bytes = Utf16LeBytes(DecodeBytes(*bytes));
    }
    value.type = type;
    value.data = *bytes;
    return DataKind::Value;
}

// A string value the editor can write as "text": UTF-16LE ending in its only
// NUL, with no line break inside.
std::optional<QString> AsQuotableText(const RegValue& value) {
    const QByteArray& d = value.data;
    if (value.type != RegTypeString || d.size() < 2 || d.size() % 2 != 0)
        return std::nullopt;
    QString text;
    const qsizetype units = d.size() / 2;
    text.reserve(units);
    for (qsizetype i = 0; i < units; ++i) {
        const char16_t u = char16_t(uchar(d[2 * i]) | (uchar(d[2 * i + 1]) << 8));
        const bool last = i + 1 == units;
        if ((u == 0) != last || u == '\r' || u == '\n')
            return std::nullopt;
        if (!last)
            text += QChar(u);
    }
    return text;
}

QString RenderData(const RegValue& value, int column, const QString& eol) {
    if (value.type == RegTypeDword && value.data.size() == 4) {
        const auto* d = reinterpret_cast<const uchar*>(value.data.constData());
        const std::uint32_t n = d[0] | (d[1] << 8) | (d[2] << 16) | (std::uint32_t(d[3]) << 24);
        return QStringLiteral("dword:%1").arg(n, 8, 16, QLatin1Char('0'));
    }
    if (const auto text = AsQuotableText(value))
        return Quote(*text);
    QString out = value.type == RegTypeBinary ? QStringLiteral("hex:")
                                              : QStringLiteral("hex(%1):").arg(value.type, 0, 16);
    column += int(out.size());
    static const char digits[] = "0123456789abcdef";
    for (qsizetype i = 0; i < value.data.size(); ++i) {
        if (i > 0) {
            out += QLatin1Char(',');
            ++column;
            if (column + 2 + 2 > kHexLineWidth) {
                out += QLatin1Char('\\');
                out += eol;
                out += QLatin1String("  ");
                column = 2;
            }
        }
        const uchar b = uchar(value.data[i]);
        out += QLatin1Char(digits[b >> 4]);
        out += QLatin1Char(digits[b & 0xF]);
        column += 2;
    }
    return out;
}

struct PhysicalLine {
    QString content;  // without the line break
    QString eol;      // "\r\n", "\n" or "" at the end of the text
    QByteArray bytes; // the line as the file holds it, its line break included
};

// The line break that ends a line whose "\n" is at `nl` (-1: none).
QString LineBreak(bool crBefore, qsizetype nl) {
    if (nl < 0)
        return QString();
    return crBefore ? QStringLiteral("\r\n") : QStringLiteral("\n");
}

// Byte text split at each "\n" (a "\r" before it belongs to the line break),
// each line decoded by itself: one line that is not UTF-8 (Latin-1 text of an
// older program, a stray byte) changes how no other line reads.
std::vector<PhysicalLine> SplitByteLines(const QByteArray& bytes, qsizetype from) {
    std::vector<PhysicalLine> lines;
    qsizetype start = from;
    while (start < bytes.size()) {
        const qsizetype nl = bytes.indexOf('\n', start);
        const qsizetype next = nl < 0 ? bytes.size() : nl + 1;
        qsizetype end = nl < 0 ? bytes.size() : nl;
        const bool cr = nl >= 0 && end > start && bytes.at(end - 1) == '\r';
        if (cr)
            --end;
        PhysicalLine line;
        line.content = DecodeBytes(bytes.mid(start, end - start));
        line.eol = LineBreak(cr, nl);
        line.bytes = bytes.mid(start, next - start);
        lines.push_back(std::move(line));
        start = next;
    }
    return lines;
}

// Text split the same way; each line's bytes are its UTF-8 form.
std::vector<PhysicalLine> SplitTextLines(const QString& text) {
    std::vector<PhysicalLine> lines;
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype nl = text.indexOf(QLatin1Char('\n'), start);
        const qsizetype next = nl < 0 ? text.size() : nl + 1;
        qsizetype end = nl < 0 ? text.size() : nl;
        const bool cr = nl >= 0 && end > start && text.at(end - 1) == QLatin1Char('\r');
        if (cr)
            --end;
        PhysicalLine line;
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

} // namespace

RegValue RegValue::Dword(std::int32_t value) {
    const auto n = std::uint32_t(value);
    RegValue v;
    v.type = RegTypeDword;
    const char bytes[4] = {char(n & 0xFF), char((n >> 8) & 0xFF), char((n >> 16) & 0xFF),
                           char((n >> 24) & 0xFF)};
    v.data = QByteArray(bytes, 4);
    return v;
}

RegValue RegValue::String(const QString& text, std::uint32_t type) {
    RegValue v;
    v.type = type;
    v.data = Utf16LeBytes(text);
    v.data.append(2, '\0');
    return v;
}

std::optional<RegDocument> RegDocument::Parse(const QByteArray& bytes) {
    RegDocument doc;
    std::vector<PhysicalLine> physical;
    const auto* b = reinterpret_cast<const uchar*>(bytes.constData());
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
        physical = SplitTextLines(text);
    } else if (bytes.size() >= 2 && b[0] == 0xFE && b[1] == 0xFF) {
        return std::nullopt; // the editor never writes big-endian text
    } else if (bytes.size() >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
        doc.byteOrderMark_ = true;
        physical = SplitByteLines(bytes, 3);
    } else {
        physical = SplitByteLines(bytes, 0);
    }

    for (const PhysicalLine& p : physical) {
        if (!p.eol.isEmpty()) {
            doc.eol_ = p.eol;
            break;
        }
    }

    bool allBlank = true;
    for (const PhysicalLine& p : physical)
        allBlank = allBlank && TrimLeft(p.content).isEmpty();
    if (!allBlank) {
        const QStringView first = TrimRight(physical.front().content);
        if (first == QLatin1String(Header))
            doc.olderForm_ = false;
        else if (first == kOlderHeader)
            doc.olderForm_ = true;
        else
            return std::nullopt; // not a registry file
    }

    bool inBlock = false;
    QString currentKey;
    doc.lines_.reserve(physical.size());
    for (std::size_t i = 0; i < physical.size(); ++i) {
        Line line;
        const QStringView content = physical[i].content;
        line.eol = physical[i].eol;
        line.bytes = physical[i].bytes;
        const QStringView body = TrimLeft(content);

        if (i == 0 && !allBlank) {
            line.kind = Kind::Header;
            line.dirty = doc.olderForm_; // written with the current header
        } else if (body.isEmpty()) {
            line.kind = Kind::Blank;
        } else if (body.front() == QLatin1Char(';')) {
            line.kind = Kind::Comment;
        } else if (body.front() == QLatin1Char('[')) {
            const QStringView inner = TrimRight(body);
            const bool closed = inner.size() >= 2 && inner.back() == QLatin1Char(']');
            QStringView path = closed ? inner.mid(1, inner.size() - 2) : QStringView();
            const bool deleted = path.startsWith(QLatin1Char('-'));
            if (deleted)
                path = path.mid(1);
            if (path.isEmpty()) {
                line.kind = Kind::BadKey;
                inBlock = false;
            } else {
                line.kind = deleted ? Kind::DeletedKey : Kind::Key;
                line.path = path.toString();
                inBlock = !deleted;
                currentKey = line.path;
            }
        } else if (body.front() == QLatin1Char('"') || body.front() == QLatin1Char('@')) {
            qsizetype pos = content.size() - body.size();
            QString name;
            if (body.front() == QLatin1Char('@'))
                ++pos;
            else
                pos = ReadQuoted(content, pos, name);
            while (pos > 0 && pos < content.size() && content.at(pos).isSpace())
                ++pos;
            if (pos <= 0 || pos >= content.size() || content.at(pos) != QLatin1Char('=')) {
                line.kind = Kind::Other;
            } else {
                ++pos;
                while (pos < content.size() && content.at(pos).isSpace())
                    ++pos;
                line.nameToken = content.left(pos).toString();
                line.name = name;
                line.path = inBlock ? currentKey : QString();
                line.inBlock = inBlock;
                std::vector<QStringView> pieces{content.mid(pos)};
                // A byte list runs on while its line ends in a backslash, up
                // to a line that ends a cut-off list.
                if (pieces.front().startsWith(QLatin1String("hex"), Qt::CaseInsensitive)) {
                    while (TrimRight(physical[i].content).endsWith(QLatin1Char('\\'))) {
                        if (i + 1 == physical.size() || EndsCutOffList(physical[i + 1].content)) {
                            line.cutOff = true;
                            break;
                        }
                        ++i;
                        pieces.push_back(physical[i].content);
                        line.eol = physical[i].eol;
                        line.bytes += physical[i].bytes;
                    }
                }
                switch (ParseData(pieces, doc.olderForm_, line.value)) {
                case DataKind::Value:
                    line.kind = Kind::Value;
                    // Older-form text bytes were converted; write them as UTF-16.
                    line.dirty =
                        doc.olderForm_ && IsTextType(line.value.type) &&
                        pieces.front().startsWith(QLatin1String("hex"), Qt::CaseInsensitive);
                    break;
                case DataKind::Deleted:
                    line.kind = Kind::DeletedValue;
                    break;
                case DataKind::Bad:
                    line.kind = Kind::BadValue;
                    break;
                }
            }
        } else {
            line.kind = Kind::Other;
        }
        if (line.dirty)
            line.bytes.clear();
        doc.lines_.push_back(std::move(line));
    }
    return doc;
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
    return line.nameToken + RenderData(line.value, int(line.nameToken.size()), eol) + line.eol;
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
    if (KeyExists(keyPath))
        return;
    EnsureHeader();
    EnsureLastLineEnds();
    if (lines_.back().kind != Kind::Blank)
        AppendLine(Kind::Blank, QString(), QString());
    AppendLine(Kind::Key, keyPath, QLatin1Char('[') + keyPath + QLatin1Char(']'));
    AppendLine(Kind::Blank, QString(), QString());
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
        EnsureHeader();
        EnsureLastLineEnds();
        if (lines_.back().kind != Kind::Blank)
            AppendLine(Kind::Blank, QString(), QString());
        AppendLine(Kind::Key, keyPath, QLatin1Char('[') + keyPath + QLatin1Char(']'));
        found.lastBlock = int(lines_.size()) - 1;
        AppendLine(Kind::Blank, QString(), QString());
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
    line.nameToken = (name.isEmpty() ? QStringLiteral("@") : Quote(name)) + QLatin1Char('=');
    line.value = value;
    line.eol = eol_;
    line.dirty = true;
    lines_.insert(lines_.begin() + at, line);
}
