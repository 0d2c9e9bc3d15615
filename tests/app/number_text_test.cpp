// The general decimal form used for every number in the parameter files and captions.
#include "app/DataStru.h"
#include "app/NumberText.h"
#include "app/Utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

TEST(NumberTextTest, ShortestGeneralForm)
{
    struct Case {
        double value;
        const char* decimal;
        const char* text;
    };
    // Up to 15 significant digits, trailing zeros dropped, both zeros as "0". Plain form runs from
    // 0.0001 up to 15 integer digits; beyond that, E form with no '+' or padding, e.g.
    // 123456789012345678 becomes 1.23456789012346E17. The given separator replaces '.'; NAN and
    // INF are in capitals.
    const Case cases[] = {
        {0, ".", "0"},
        {-0.0, ".", "0"},
        {0.02, ".", "0.02"},
        {120, ".", "120"},
        {12.5, ".", "12.5"},
        {-0.5, ".", "-0.5"},
        {0.1 + 0.2, ".", "0.3"},                      // 15 significant digits hide binary noise
        {1.0 / 3, ".", "0.333333333333333"},
        {2.0 / 3, ".", "0.666666666666667"},
        {9.9999999999999999, ".", "10"},
        {0.0001, ".", "0.0001"},                      // smallest magnitude in plain form
        {0.00012345, ".", "0.00012345"},
        {0.00001, ".", "1E-5"},
        {1e-7, ".", "1E-7"},
        {-2.5e-9, ".", "-2.5E-9"},
        {999999999999999, ".", "999999999999999"},    // 15 integer digits stay plain
        {1e15, ".", "1E15"},
        {1.5e20, ".", "1.5E20"},
        {123456789012345678.0, ".", "1.23456789012346E17"},
        {12.5, ",", "12,5"},
        {1.5e-7, ",", "1,5E-7"},
        {300, ",", "300"},
        {std::numeric_limits<double>::quiet_NaN(), ".", "NAN"},
        {-std::numeric_limits<double>::infinity(), ".", "-INF"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FloatToGeneralText(c.value, QString::fromUtf8(c.decimal)), QString::fromUtf8(c.text)) << c.text;
}

TEST(NumberTextTest, SysTextUsesRunningSeparator)
{
    // SysDecimal is shared, so it is reset before and after to keep other tests unaffected; once
    // it is cleared, FloatToSysText falls back to '.'.
    ResetSharedState();
    SysDecimal = QStringLiteral(",");
    EXPECT_EQ(FloatToSysText(0.02), QStringLiteral("0,02"));
    SysDecimal.clear();
    EXPECT_EQ(FloatToSysText(0.02), QStringLiteral("0.02"));
    ResetSharedState();
}

// Whatever is written must read back as the same number to 15 significant digits, with
// either separator.
TEST(NumberTextTest, WrittenNumbersReadBackUnderBothSeparators)
{
    // A fixed seed keeps the 2000 values the same on every run.
    std::mt19937_64 random(20240611);
    std::uniform_real_distribution<double> mantissa(-10, 10);
    std::uniform_int_distribution<int> exponent(-12, 18);
    for (int i = 0; i < 2000; ++i) {
        // A mantissa in (-10, 10) scaled by 10^-12 to 10^18 covers both forms; 3.7 × 10^16, for
        // example, has 17 integer digits and is written as 3.7E16.
        const double value = mantissa(random) * std::pow(10.0, exponent(random));
        for (const char* decimal : {".", ","}) {
            const QString text = FloatToGeneralText(value, QString::fromUtf8(decimal));
            bool ok = false;
            const double back = ParseDecimalText(text, QString::fromUtf8(decimal), &ok);
            ASSERT_TRUE(ok) << text.toStdString();
            // Rounding to 15 significant digits gives a relative error of at most 5e-15, inside
            // the 1e-14 bound.
            EXPECT_LE(std::fabs(back - value), std::fabs(value) * 1e-14) << text.toStdString();
        }
    }
}

} // namespace
