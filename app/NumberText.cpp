/*
 * Builds the general decimal text of a double by asking Qt for a correctly rounded scientific
 * form, splitting it into significant digits and a power of ten, and laying those digits out as
 * plain decimals or in E form. NaN, the infinities and zero get fixed texts. FloatToSysText only
 * supplies the system separator, using a point when SysDecimal is empty.
 */
#include "app/NumberText.h"

#include "app/DataStru.h"

#include <cmath>

QString FloatToGeneralText(double value, const QString& decimal)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (value == 0)
        return QStringLiteral("0");

    // Qt rounds correctly to 15 significant digits: "d.dddddddddddddde[+-]x". Rounding
    // can carry the very largest doubles past the range (1.79769313486232E308 would read
    // back as infinite): those keep the 17 digits that read back exactly.
    QString scientific = QString::number(std::fabs(value), 'e', 14);
    if (!std::isfinite(scientific.toDouble()))
        scientific = QString::number(std::fabs(value), 'e', 16);
    const qsizetype ePos = scientific.indexOf(QLatin1Char('e'));
    QString digits = scientific.left(ePos);
    digits.remove(QLatin1Char('.'));
    // For 1234.5 the scientific text is "1.23450000000000e+03": the digits are "123450000000000"
    // and the exponent is 3, and dropping trailing zeros below leaves "12345".
    const int exponent = scientific.mid(ePos + 1).toInt();   // value = d.ddd x 10^exponent
    while (digits.size() > 1 && digits.endsWith(QLatin1Char('0')))
        digits.chop(1);

    QString text = value < 0 ? QStringLiteral("-") : QString();
    // An exponent of -5 or less (below 0.0001) or of 15 or more takes the E form: 1.5e20 gives
    // "1.5E20".
    if (exponent < -4 || exponent > 14) {
        text += digits.at(0);
        if (digits.size() > 1)
            text += decimal + digits.mid(1);
        text += QLatin1Char('E') + QString::number(exponent);
    } else if (exponent < 0) {
        // 0.00123 has exponent -3, so two zeros follow the separator before "123", giving
        // "0.00123".
        text += QLatin1Char('0') + decimal + QString(-exponent - 1, QLatin1Char('0')) + digits;
    } else {
        const int integerDigits = exponent + 1;
        // With digits "12345" and exponent 3 there are four integer places, giving "1234" +
        // separator + "5"; 1.2e5 (digits "12", six places) is padded to "120000".
        if (digits.size() <= integerDigits) {
            text += digits + QString(integerDigits - digits.size(), QLatin1Char('0'));
        } else {
            text += digits.left(integerDigits) + decimal + digits.mid(integerDigits);
        }
    }
    return text;
}

QString FloatToSysText(double value)
{
    return FloatToGeneralText(value, SysDecimal.isEmpty() ? QStringLiteral(".") : SysDecimal);
}
