// The value grammar of a `.reg` file: what the data after a value line's
// '=' means and how a value is written there again. It knows nothing of lines,
// keys or files; the document (RegFile.cpp) hands it the text of one value.
//
// Guarantees: every function is pure and never throws; parsing is linear in
// its input; what RenderData writes, ParseData reads back as the same value,
// and the names Quote writes, ReadQuoted reads back.

#include "registry/RegValue.h"

#include "base/NumberFormat.h"

namespace RegText {

namespace {

// Bytes per line of a wrapped byte list: the editor keeps its lines within 80
// columns, the continuation ",\" included.
constexpr int kHexLineWidth = 80;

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

QByteArray Utf16LeBytes(QStringView text) {
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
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

// A byte list's pieces as one text, dropping each continuation backslash and
// the indent of the next line.
QString JoinPieces(const std::vector<QStringView>& pieces) {
    QString joined;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        QStringView piece = TrimRight(pieces[i]);
        if (i > 0)
            piece = TrimLeft(piece);
        if (i + 1 < pieces.size())
            piece.chop(1); // the backslash that led to the next piece
        joined += piece;
    }
    return joined;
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

// "text" in quotes and nothing after it.
DataKind ParseText(QStringView data, RegValue& value) {
    QString text;
    if (ReadQuoted(data, 0, text) != data.size())
        return DataKind::Bad;
    value = RegValue::String(text);
    return DataKind::Value;
}

// dword: and 1 to 8 hex digits.
DataKind ParseDword(QStringView data, RegValue& value) {
    const auto number = ParseHexNumber(TrimLeft(data.mid(6)), 8);
    if (!number)
        return DataKind::Bad;
    value = RegValue::Dword(std::int32_t(*number));
    return DataKind::Value;
}

// hex: or hex(N): and a byte list, over all the pieces.
DataKind ParseBytes(const std::vector<QStringView>& pieces, bool olderForm, RegValue& value) {
    const QString joined = JoinPieces(pieces);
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

} // namespace

bool SameName(QStringView a, QStringView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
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

QString DecodeBytes(const QByteArray& bytes) {
    QString text = QString::fromUtf8(bytes);
    return text.toUtf8() == bytes ? text : QString::fromLatin1(bytes);
}

bool IsTextType(std::uint32_t type) {
    return type == RegTypeString || type == RegTypeExpandString || type == RegTypeMultiString;
}

qsizetype ReadQuoted(QStringView s, qsizetype pos, QString& out) {
    out.clear();
    qsizetype run = pos + 1; // the start of the text not taken yet
    for (qsizetype i = pos + 1; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c == QLatin1Char('"')) {
            out += s.mid(run, i - run);
            return i + 1;
        }
        if (c == QLatin1Char('\\') && i + 1 < s.size()) {
            const QChar next = s.at(i + 1);
            if (next == QLatin1Char('\\') || next == QLatin1Char('"')) {
                out += s.mid(run, i - run);
                out += next;
                ++i;
                run = i + 1;
            }
        }
    }
    out += s.mid(run);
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

bool IsByteList(QStringView data) {
    return data.startsWith(QLatin1String("hex"), Qt::CaseInsensitive);
}

DataKind ParseData(const std::vector<QStringView>& pieces, bool olderForm, RegValue& value) {
    const QStringView data = TrimRight(pieces.front());
    if (data == QLatin1String("-"))
        return DataKind::Deleted;
    if (data.startsWith(QLatin1Char('"')))
        return ParseText(data, value);
    if (data.startsWith(QLatin1String("dword:"), Qt::CaseInsensitive))
        return ParseDword(data, value);
    if (!IsByteList(data))
        return DataKind::Bad;
    return ParseBytes(pieces, olderForm, value);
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

} // namespace RegText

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
    v.data = RegText::Utf16LeBytes(text);
    v.data.append(2, '\0');
    return v;
}
