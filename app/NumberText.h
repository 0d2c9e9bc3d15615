#pragma once
// Numbers as the parameter files and captions write them: the shortest general decimal
// form with up to 15 significant digits, trailing zeros dropped, and the exponent form
// (1E-7, 1.5E20) only below 0.0001 or from 1E15 on in magnitude. The few doubles whose
// 15-digit form would exceed the range of a double keep 17 digits, so every finite
// number written reads back finite.

#include <QString>

// The general form with the given decimal separator.
QString FloatToGeneralText(double value, const QString& decimal);
// The general form with the separator of the running system (SysDecimal).
QString FloatToSysText(double value);
