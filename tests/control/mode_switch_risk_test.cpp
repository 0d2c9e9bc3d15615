// Which mode switches with the input on would make the load draw more than it does now
// (the console asks before those): present readings 12 V and 1 A.
#include "app/DataStru.h"
#include "control/ModeSwitchRisk.h"

#include <gtest/gtest.h>

namespace {

TEST(ModeSwitchRisk, TheNewLevelAtThePresentVoltageAgainstThePresentCurrent)
{
    const struct {
        int mode;
        double level;
        bool drawsMore;
    } cases[] = {
        {ModeCV, 0, true},        // pulls the source down to its limit
        {ModeCV, 11.9, true},
        {ModeCV, 12, false},      // at the present voltage
        {ModeCV, 30, false},      // above the source: draws nothing
        {ModeCC, 2.5, true},
        {ModeCC, 1.0005, false},  // within the readings' noise
        {ModeCC, 0.5, false},
        {ModeCR, 6, true},        // 2 A
        {ModeCR, 12, false},      // 1 A
        {ModeCR, 0, true},        // a short
        {ModeCW, 40, true},       // 3.3 A
        {ModeCW, 6, false},       // 0.5 A
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " level " << c.level);
        EXPECT_EQ(ModeSwitchDrawsMore(c.mode, c.level, 12, 1), c.drawsMore);
    }
}

TEST(ModeSwitchRisk, WithoutASourceOnlyACurrentLevelDrawsMore)
{
    EXPECT_TRUE(ModeSwitchDrawsMore(ModeCC, 2, 0, 0));
    EXPECT_FALSE(ModeSwitchDrawsMore(ModeCR, 0, 0, 0));
    EXPECT_FALSE(ModeSwitchDrawsMore(ModeCW, 100, 0, 0));
    EXPECT_FALSE(ModeSwitchDrawsMore(ModeCV, 0, 0, 0));
}

} // namespace
