// TextToNumber on any text. It must take exactly the documented grammar (blanks,
// sign, digits with an optional '.', optional exponent, blanks) and give the
// correctly rounded value, compared here with the C library's reading of the
// same text; anything else, and a number out of range, is EConvertError naming
// the text. A number read is finite and survives the general number form.

#include "FuzzSupport.h"
#include "base/Exceptions.h"
#include "base/NumberFormat.h"

#include <QRegularExpression>
#include <cerrno>
#include <cmath>
#include <optional>

namespace {

struct Reference {
    bool grammar = false; // the text has the form of a number
    bool inRange = false; // and the C library reads it without a range error
    long double value = 0;
};

Reference ReadByGrammar(const QString& text) {
    static const QRegularExpression number(QRegularExpression::anchoredPattern(
        QStringLiteral(" *([+-]?(?:[0-9]+\\.?[0-9]*|\\.[0-9]*)(?:[eE][+-]?[0-9]+)?) *")));
    Reference r;
    const auto m = number.match(text);
    if (!m.hasMatch())
        return r;
    r.grammar = true;
    QByteArray body = m.captured(1).toLatin1();
    // The C library wants a digit beside the point.
    const qsizetype point = body.indexOf('.');
    if (point >= 0 && (point + 1 >= body.size() || body[point + 1] < '0' || body[point + 1] > '9'))
        body.insert(point + 1, '0');
    errno = 0;
    char* end = nullptr;
    r.value = std::strtold(body.constData(), &end);
    r.inRange = errno != ERANGE && end == body.constData() + body.size();
    return r;
}

std::optional<long double> Read(const QString& text) {
    try {
        return TextToNumber(text);
    } catch (const EConvertError& e) {
        const QString message =
            QStringLiteral("'%1' is not a valid floating point value").arg(text);
        FUZZ_CHECK(e.Message() == message, "message '%s'", FUZZ_Q(e.Message()));
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = FuzzText(data, size);
    const Reference ref = ReadByGrammar(text);
    const std::optional<long double> value = Read(text);
    if (!value) {
        // A range error may be refused; a number in range must not be.
        FUZZ_CHECK(!ref.grammar || !ref.inRange, "'%s' refused; it reads as %.21Lg", FUZZ_Q(text),
                   ref.value);
        return 0;
    }
    FUZZ_CHECK(ref.grammar, "'%s' is no number but read as %.21Lg", FUZZ_Q(text), *value);
    FUZZ_CHECK(std::isfinite(*value), "'%s' read as %Lg", FUZZ_Q(text), *value);
    FUZZ_CHECK(*value == ref.value && std::signbit(*value) == std::signbit(ref.value),
               "'%s' read as %.21Lg, correctly rounded it is %.21Lg", FUZZ_Q(text), *value,
               ref.value);

    // The general form keeps 15 significant digits and reads back.
    if (*value != 0) {
        const QString general = FormatNumber(QString(), *value);
        const std::optional<long double> again = Read(general);
        FUZZ_CHECK(again, "general form '%s' of %.21Lg does not read", FUZZ_Q(general), *value);
        FUZZ_CHECK(std::fabs(*again - *value) <= std::fabs(*value) * 1e-14L,
                   "general form '%s' of %.21Lg reads as %.21Lg", FUZZ_Q(general), *value, *again);
    }
    return 0;
}
