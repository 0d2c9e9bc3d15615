/*
 * Rounds by editing the shortest decimal text of the magnitude digit by digit and parsing the
 * result back, with the sign put back at the end.
 */
#include "console/settings/DecimalRounding.h"

#include <QLocale>
#include <QString>
#include <cmath>

double RoundHalfEvenDecimal(double value, int decimals)
{
    if (!std::isfinite(value) || decimals < 0 || decimals > 15)
        return value;
    const bool negative = std::signbit(value);
    // Shortest text that reads back as the same double, in plain positional form.
    const QString text = QString::number(std::fabs(value), 'f', QLocale::FloatingPointShortest);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    // No fraction, or already no more fraction digits than asked for, needs no rounding. With 1
    // place, 2.5 returns unchanged. The check also guarantees that dropped is not empty below.
    if (point < 0 || text.size() - point - 1 <= decimals)
        return value;

    // Digits kept (without the point) and the digits dropped behind them.
    QString kept = text.left(point) + text.mid(point + 1, decimals);
    const QString dropped = text.mid(point + 1 + decimals);
    const QChar first = dropped.at(0);
    bool roundUp = false;
    if (first > QLatin1Char('5')) {
        roundUp = true;
    } else if (first == QLatin1Char('5')) {
        bool beyondHalf = false;
        for (qsizetype i = 1; i < dropped.size(); ++i)
            beyondHalf = beyondHalf || dropped.at(i) != QLatin1Char('0');
        const int lastKept = kept.back().digitValue();
        // An exact half goes to the even digit. For 0.0125 with 3 places, kept is "0012" and
        // dropped is "5"; the last kept digit 2 is even, so the result is 0.012.
        roundUp = beyondHalf || (lastKept % 2 == 1);
    }
    if (roundUp) {
        qsizetype i = kept.size() - 1;
        for (; i >= 0; --i) {
            // The carry runs leftwards through nines. For 9.995 with 2 places, kept "999" becomes
            // "000", and a "1" is put in front to give "1000".
            if (kept[i] == QLatin1Char('9')) {
                kept[i] = QLatin1Char('0');
            } else {
                kept[i] = QChar(kept[i].unicode() + 1);
                break;
            }
        }
        if (i < 0)
            kept.prepend(QLatin1Char('1'));
    }
    // The number of integer digits includes any digit added by the carry, so "1000" with 2 places
    // reads "10.00".
    const qsizetype integerDigits = kept.size() - decimals;
    const QString rounded = decimals == 0 ? kept : kept.left(integerDigits) + QLatin1Char('.') + kept.mid(integerDigits);
    const double result = rounded.toDouble();
    return negative ? -result : result;
}
