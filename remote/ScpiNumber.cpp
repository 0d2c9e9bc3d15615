/*
 * Turns parameter text into numbers and booleans, and numbers back into answer text.
 * ParseScpiNumber tries the keywords first through MatchesMnemonic, then a regular expression that
 * splits the digits from an optional unit word, and scales the value by UnitMultiplier.
 * ParseScpiBoolean falls back on ParseScpiNumber with no unit allowed.
 */
#include "remote/ScpiNumber.h"

#include "remote/ScpiErrors.h"

#include <QLocale>
#include <QRegularExpression>
#include <charconv>
#include <cmath>

namespace {

// The multiplier of a unit text made of an optional prefix and `unit`, or 0 when the
// text does not name `unit`.
double UnitMultiplier(const QString& suffix, const QString& unit)
{
    // The suffix is compared upper-cased, so `unit` must be given in capitals; with unit A the
    // text mA becomes MA, prefix M, giving 1e-3.
    const QString upper = suffix.toUpper();
    if (upper == unit)
        return 1;
    if (!upper.endsWith(unit))
        return 0;
    const QString prefix = upper.left(upper.size() - unit.size());
    // Only for ohms does a lone M mean mega, so MOHM is 1e6 while MV is 1e-3; a prefix MA before
    // the unit (MAV, MAOHM) is mega.
    if (unit == QLatin1String("OHM") && prefix == QLatin1String("M"))
        return 1e6;
    if (prefix == QLatin1String("U"))
        return 1e-6;
    if (prefix == QLatin1String("M"))
        return 1e-3;
    if (prefix == QLatin1String("K"))
        return 1e3;
    if (prefix == QLatin1String("MA"))
        return 1e6;
    return 0;
}

} // namespace

ScpiNumber ParseScpiNumber(const QString& text, const QString& unit)
{
    ScpiNumber number;
    if (MatchesMnemonic(text, QStringLiteral("MINimum"))) {
        number.kind = ScpiNumber::Minimum;
        return number;
    }
    if (MatchesMnemonic(text, QStringLiteral("MAXimum"))) {
        number.kind = ScpiNumber::Maximum;
        return number;
    }
    if (MatchesMnemonic(text, QStringLiteral("DEFault"))) {
        number.kind = ScpiNumber::Default;
        return number;
    }
    // The whole text must be one number, optional blanks, then letters only; "1.5 V" captures 1.5
    // and V, while "1,5" or a bare "V" does not match and is -104.
    static const QRegularExpression form(
        QStringLiteral(R"(^([+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?)[ \t]*([A-Za-z]*)$)"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch()) {
        number.error = ScpiError::DataType;
        return number;
    }
    bool ok = false;
    double value = match.captured(1).toDouble(&ok);
    // A conversion that reports failure is still used when its result is infinite, leaving the
    // range check to the caller.
    if (!ok && !std::isinf(value)) {
        number.error = ScpiError::DataType;
        return number;
    }
    const QString suffix = match.captured(2);
    if (!suffix.isEmpty()) {
        const double multiplier = unit.isEmpty() ? 0 : UnitMultiplier(suffix, unit);
        if (multiplier == 0) {
            number.error = ScpiError::InvalidSuffix;
            return number;
        }
        value *= multiplier;
    }
    // A number beyond a double's range reads as infinite: out of range, not a crash.
    number.value = value;
    return number;
}

bool ParseScpiBoolean(const QString& text, bool* value)
{
    const QString upper = text.toUpper();
    if (upper == QLatin1String("ON") || upper == QLatin1String("1")) {
        *value = true;
        return true;
    }
    if (upper == QLatin1String("OFF") || upper == QLatin1String("0")) {
        *value = false;
        return true;
    }
    // Any other number is rounded: what rounds to 0 is OFF, the rest is ON (INP 2, INP 0.0).
    const ScpiNumber number = ParseScpiNumber(text, QString());
    if (number.error || number.kind != ScpiNumber::Value || std::isnan(number.value))
        return false;
    *value = std::round(number.value) != 0;
    return true;
}

bool MatchesMnemonic(const QString& text, const QString& mnemonic)
{
    qsizetype shortLength = 0;
    // The short form is the leading run of characters that are not lower case: CURRent gives CURR,
    // so CURR and CURRENT match but CURRE does not.
    while (shortLength < mnemonic.size() && !mnemonic[shortLength].isLower())
        ++shortLength;
    return text.compare(mnemonic, Qt::CaseInsensitive) == 0
        || text.compare(mnemonic.left(shortLength), Qt::CaseInsensitive) == 0;
}

QString ScpiNumberText(double value)
{
    if (!std::isfinite(value))
        return std::isnan(value) ? QStringLiteral("9.91E+37") : (value > 0 ? QStringLiteral("9.9E+37") : QStringLiteral("-9.9E+37"));
    return QString::number(value, 'g', QLocale::FloatingPointShortest).toUpper();
}

QString ScpiReadingText(double value)
{
    // A value beyond float range becomes infinite here and is answered by ScpiNumberText from the
    // double instead, so 1e40 still reads 1E+40.
    const float reading = float(value);
    if (!std::isfinite(reading))
        return ScpiNumberText(value);
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, reading).ptr;
    return QString::fromLatin1(text, end - text).toUpper();
}
