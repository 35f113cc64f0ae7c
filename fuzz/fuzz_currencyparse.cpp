// The numeric field's conversion when the focus leaves it, on any text: a real
// TCurrencyEdit on the offscreen platform, set up as the main window's channel
// fields (display format "000") or as a new field ("0.00;(0.00)").
//
// On leaving, the field reads its text as a number made of its digits and
// points, negative when the text holds '-' or '(' anywhere, zero when it holds
// no digit; a text whose digits and points are no number (two points) beeps
// and keeps the old value. Checked against the C library's reading of those
// characters. Afterwards the field shows its value in its display format, in
// the color for the value's sign, and entering and leaving again changes
// nothing.

#include "FuzzSupport.h"
#include "base/NumberFormat.h"
#include "controls/CurrencyEdit.h"
#include "platform/Beep.h"

#include <QFocusEvent>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <optional>

namespace {

int beeps = 0;

TCurrencyEdit& Field(int kind) {
    static TCurrencyEdit* fields[2] = {nullptr, nullptr};
    if (!fields[kind]) {
        fields[kind] = new TCurrencyEdit;
        if (kind == 0) {
            fields[kind]->setDisplayFormat(QStringLiteral("000"));
            fields[kind]->setMaxLength(3);
        }
    }
    return *fields[kind];
}

void Leave(TCurrencyEdit& field) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(&field, &out);
}

void Enter(TCurrencyEdit& field) {
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(&field, &in);
}

// The magnitude the text stands for, or nothing when it is no number.
std::optional<long double> ExpectedMagnitude(const QString& text) {
    QByteArray kept;
    for (const QChar c : text)
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.'))
            kept += char(c.unicode());
    if (kept.count('.') > 1)
        return std::nullopt;
    if (kept.isEmpty() || kept == ".")
        return 0.0L;
    if (kept.startsWith('.'))
        kept.prepend('0');
    errno = 0;
    const long double v = std::strtold(kept.constData(), nullptr);
    if (errno == ERANGE)
        return std::nullopt;
    return v;
}

void CheckShows(TCurrencyEdit& field, const char* when) {
    const QString shown = FormatNumber(field.DisplayFormat(), field.Value());
    FUZZ_CHECK(field.Text() == shown, "%s: shows '%s', its value %.21Lg formats as '%s'", when,
               FUZZ_Q(field.Text()), field.Value(), FUZZ_Q(shown));
    const TColor color = field.Value() < 0 ? field.NegColor() : field.PosColor();
    FUZZ_CHECK(field.FontColor() == color, "%s: color %08X for value %.21Lg", when,
               unsigned(field.FontColor()), field.Value());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzStartApplication();
    std::setlocale(LC_NUMERIC, "C"); // the reference reads numbers with '.'
    SetBeepHookForTesting([] { ++beeps; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    TCurrencyEdit& field = Field(in.Byte() & 1);
    // The value from before: a channel value or a small fraction either side of 0.
    const long double before = (int(in.Byte()) - 128) / 4.0L;
    field.setValue(before);
    const QString text = QString::fromUtf8(in.Rest());

    Enter(field);
    field.setText(text);
    const QString typed = field.Text(); // as the text box holds it
    beeps = 0;
    Leave(field);

    const std::optional<long double> magnitude = ExpectedMagnitude(typed);
    if (!magnitude) {
        FUZZ_CHECK(beeps == 1 && field.Value() == before,
                   "'%s': %d beeps, value %.21Lg, before %.21Lg", FUZZ_Q(typed), beeps,
                   field.Value(), before);
    } else {
        const bool negative = typed.contains(QLatin1Char('-')) || typed.contains(QLatin1Char('('));
        const long double expected = negative ? -*magnitude : *magnitude;
        FUZZ_CHECK(beeps == 0 && field.Value() == expected &&
                       std::signbit(field.Value()) == std::signbit(expected),
                   "'%s': %d beeps, value %.21Lg, expected %.21Lg", FUZZ_Q(typed), beeps,
                   field.Value(), expected);
    }
    CheckShows(field, "after leaving");

    // What the field shows reads back as itself, unless it is in the general
    // number form (letters, which the field drops) or so long that 18 digits no
    // longer hold it.
    const QString shown = field.Text();
    const bool plain = !shown.contains(QLatin1Char('E')) && !shown.contains(QLatin1Char('N')) &&
                       !shown.contains(QLatin1Char('I')) && shown.size() <= 18;
    if (plain) {
        const int beepsBefore = beeps;
        Enter(field);
        Leave(field);
        FUZZ_CHECK(field.Text() == shown && beeps == beepsBefore,
                   "'%s' shown as '%s', then as '%s' after entering and leaving again",
                   FUZZ_Q(typed), FUZZ_Q(shown), FUZZ_Q(field.Text()));
        CheckShows(field, "after leaving again");
    }
    return 0;
}
