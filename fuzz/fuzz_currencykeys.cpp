// The numeric field's key rules on any text, selection and typed character,
// and a real TCurrencyEdit on the offscreen platform typing the same keys.
//
// Each step types one character over a selection. Whatever the text, a taken
// character is one of Backspace, Enter, '-', '.', '0'-'9'; a taken '-' goes at
// the start of a text without one; a taken '.' goes into a text without one;
// and the text as it becomes holds its first '-' first and at most the allowed
// characters after its first '.'. Started from an empty field, typing through
// the rules only ever makes texts of the form -?[digits or breaks](.[at most D
// more])?. The real field ends every step with the text the rules describe.

#include "FuzzSupport.h"
#include "controls/CurrencyEdit.h"

#include <QKeyEvent>
#include <QRegularExpression>

namespace {

const QChar kBackspace(0x08);
const QChar kEnter(0x0D);

QChar TakeKey(FuzzInput& in) {
    static const char16_t likely[] = {u'0', u'1', u'5', u'9', u'-', u'.', 0x08, 0x0D, u'7'};
    const std::uint8_t b = in.Byte();
    if (b < 2 * std::size(likely))
        return QChar(likely[b % std::size(likely)]);
    return QChar(char16_t(b)); // anything else: letters, signs, control characters
}

// The text after a taken key, edited as the text box edits it.
QString Apply(const QString& text, QChar key, int selStart, int selLength) {
    QString out = text;
    if (key == kBackspace) {
        if (selLength > 0)
            out.remove(selStart, selLength);
        else if (selStart > 0)
            out.remove(selStart - 1, 1);
        return out;
    }
    return out.replace(selStart, selLength, key == kEnter ? QStringLiteral("\n") : QString(key));
}

void SendKey(TCurrencyEdit& field, QChar key) {
    int code = Qt::Key_unknown;
    if (key == kBackspace)
        code = Qt::Key_Backspace;
    else if (key == kEnter)
        code = Qt::Key_Return;
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, QString(key));
    QCoreApplication::sendEvent(&field, &press);
}

TCurrencyEdit& Field() {
    static TCurrencyEdit* field = new TCurrencyEdit;
    return *field;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzStartApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    const std::uint8_t setup = in.Byte();
    static const int placesChoice[] = {0, 1, 2, 3, 65535};
    const int places = placesChoice[setup % 5];
    const int maxLength = (setup & 0x10) ? 3 : 0;
    // Half the inputs start from an empty field, half from any text.
    const bool fromEmpty = (setup & 0x20) != 0;

    TCurrencyEdit& field = Field();
    field.setDecimalPlaces(places);
    field.setMaxLength(maxLength);
    field.setText(fromEmpty ? QString() : QString::fromLatin1(in.Bytes()));
    QString text = field.Text(); // the text box's own form of it (line breaks)

    static const QRegularExpression typedShapes[] = {
        QRegularExpression(QRegularExpression::anchoredPattern(
            QStringLiteral("-?[0-9\\n]*(?:\\.[0-9\\n]{0,0})?"))),
        QRegularExpression(QRegularExpression::anchoredPattern(
            QStringLiteral("-?[0-9\\n]*(?:\\.[0-9\\n]{0,1})?"))),
        QRegularExpression(QRegularExpression::anchoredPattern(
            QStringLiteral("-?[0-9\\n]*(?:\\.[0-9\\n]{0,2})?"))),
        QRegularExpression(QRegularExpression::anchoredPattern(
            QStringLiteral("-?[0-9\\n]*(?:\\.[0-9\\n]{0,3})?"))),
        QRegularExpression(
            QRegularExpression::anchoredPattern(QStringLiteral("-?[0-9\\n]*(?:\\.[0-9\\n]*)?"))),
    };

    for (int step = 0; step < 64 && !in.empty(); ++step) {
        const QChar key = TakeKey(in);
        const int selStart = in.Byte() % (text.size() + 1);
        const int selLength = in.Byte() % (text.size() - selStart + 1);
        const bool taken = CurrencyKeyAccepted(key, text, selStart, selLength, places);
        if (taken) {
            FUZZ_CHECK(key == kBackspace || key == kEnter || key == QLatin1Char('-') ||
                           key == QLatin1Char('.') ||
                           (key >= QLatin1Char('0') && key <= QLatin1Char('9')),
                       "character U+%04X taken", key.unicode());
            if (key == QLatin1Char('-'))
                FUZZ_CHECK(!text.contains(QLatin1Char('-')) && selStart == 0,
                           "'-' taken into '%s' at %d", FUZZ_Q(text), selStart);
            if (key == QLatin1Char('.'))
                FUZZ_CHECK(!text.contains(QLatin1Char('.')), "'.' taken into '%s'", FUZZ_Q(text));
            if (key != kBackspace) {
                const QString candidate =
                    text.left(selStart) + key + text.mid(selStart + selLength);
                FUZZ_CHECK(candidate.indexOf(QLatin1Char('-')) <= 0,
                           "U+%04X taken into '%s' at %d+%d puts a '-' inside", key.unicode(),
                           FUZZ_Q(text), selStart, selLength);
                const qsizetype point = candidate.indexOf(QLatin1Char('.'));
                FUZZ_CHECK(point < 0 || candidate.size() - point - 1 <= places,
                           "U+%04X taken into '%s' at %d+%d: too many places", key.unicode(),
                           FUZZ_Q(text), selStart, selLength);
            }
        }

        // The same key typed into the real field over the same selection.
        field.setSel(selStart, selLength);
        SendKey(field, key);
        QString expected = text;
        const bool room =
            key == kBackspace || maxLength == 0 || text.size() - selLength < maxLength;
        if (taken && room)
            expected = Apply(text, key, selStart, selLength);
        FUZZ_CHECK(field.Text() == expected,
                   "U+%04X over '%s' at %d+%d (%s): the field shows '%s', expected '%s'",
                   key.unicode(), FUZZ_Q(text), selStart, selLength, taken ? "taken" : "refused",
                   FUZZ_Q(field.Text()), FUZZ_Q(expected));
        text = expected;
        if (fromEmpty)
            FUZZ_CHECK(typedShapes[setup % 5].match(text).hasMatch(),
                       "typing made '%s' with %d places", FUZZ_Q(text), places);
    }
    return 0;
}
