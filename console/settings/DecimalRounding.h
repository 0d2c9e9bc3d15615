#pragma once
// Rounding of entered values to a number of decimals as a person reads them.
//
// The value is rounded on its shortest decimal text, not on its binary double:
// 0.0125 is stored in binary as 0.012500000000000000694..., which a binary rounding
// would push up, while the operator typed exactly half-way. Ties go to the even digit.

// `value` rounded to `decimals` places (0..15), half to even: with 3 places 0.0125
// gives 0.012, 0.0135 gives 0.014, 0.01251 gives 0.013. Non-finite values return as is.
double RoundHalfEvenDecimal(double value, int decimals);
