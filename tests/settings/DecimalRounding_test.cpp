// Rounding to a number of decimals on the decimal digits, ties to the even digit.

#include "console/settings/DecimalRounding.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

struct RoundCase {
    double Value;
    int Decimals;
    double Expected;
};

TEST(RoundHalfEvenDecimal, RoundsOnTheDecimalText)
{
    const RoundCase cases[] = {
        {0.0125, 3, 0.012},    // a tie although the double lies just above it
        {0.0135, 3, 0.014},    // a tie rounds to the even digit, upwards here
        {0.0124, 3, 0.012},
        {0.01251, 3, 0.013},   // more than half
        {0.126, 2, 0.13},
        {0.125, 2, 0.12},
        {2.675, 2, 2.68},      // the double is below 2.675: a binary rounding gives 2.67
        {9.9995, 3, 10.0},     // carry through every digit
        {0.0005, 3, 0.0},
        {1e-7, 3, 0.0},
        {-0.0135, 3, -0.014},
        {1234.5, 0, 1234.0},
        {1235.5, 0, 1236.0},
        {120.0, 3, 120.0},
        {0.1 + 0.2, 3, 0.3},
        {86400.0, 2, 86400.0},
    };
    for (const RoundCase& c : cases)
        EXPECT_EQ(RoundHalfEvenDecimal(c.Value, c.Decimals), c.Expected)
            << c.Value << " to " << c.Decimals << " decimals";
}

TEST(RoundHalfEvenDecimal, LeavesNonFiniteValuesAlone)
{
    EXPECT_TRUE(std::isnan(RoundHalfEvenDecimal(std::numeric_limits<double>::quiet_NaN(), 3)));
    EXPECT_EQ(RoundHalfEvenDecimal(std::numeric_limits<double>::infinity(), 3), std::numeric_limits<double>::infinity());
}

} // namespace
