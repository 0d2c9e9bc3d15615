#pragma once
// Numeric parameters: a decimal number with optional exponent (`1.5`, `1.5E0`, `-2e-3`),
// optionally followed by a unit with a metric prefix (`500mA`, `12 V`, `2.2KOHM`), or
// one of the keywords MIN, MAX, DEF (long forms MINimum, MAXimum, DEFault). Letters are
// not case-sensitive; as is usual for instruments, the prefix M means milli, except in
// MOHM (mega-ohm).

#include <QString>

struct ScpiNumber {
    enum Kind { Value, Minimum, Maximum, Default };
    Kind kind = Value;
    double value = 0;   // in the base unit, for kind Value
    int error = 0;      // 0, or the error code (-104 not a number, -131 wrong unit)
};

// `unit` is the base unit the parameter may carry ("V", "A", "W", "OHM"); empty: a bare
// number only.
ScpiNumber ParseScpiNumber(const QString& text, const QString& unit);

// A boolean parameter: ON, OFF or a number, rounded (0 is OFF, any other ON). False when
// the text is none of them.
bool ParseScpiBoolean(const QString& text, bool* value);

// True when `text` is `mnemonic` in its short form (the upper-case letters of it) or
// its long form, in any case: MatchesMnemonic("curr", "CURRent").
bool MatchesMnemonic(const QString& text, const QString& mnemonic);

// A number as answered to a query: the shortest form that reads back as the same
// double, with "." and an exponent where needed (`0.5`, `1E-06`).
QString ScpiNumberText(double value);

// A reading of the load, which holds it as a 32-bit float: the shortest form that reads
// back as the same float (`23.95`, not the double's `23.950000762939453`).
QString ScpiReadingText(double value);
