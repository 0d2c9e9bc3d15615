// The shared progress gauge: the percentage it shows for a fraction, and its visibility.
#include "console/ProgressGauge.h"

#include <QProgressBar>
#include <gtest/gtest.h>
#include <limits>

TEST(ProgressGauge, PercentIsRoundedAndHeldWithinTheGauge)
{
    // Each fraction maps to a whole percent rounded half up: 0.005 gives 1 and 0.00499 gives 0,
    // while 1.7 is held at 100, -0.2 at 0, and NaN and infinity at 0.
    struct Case {
        double fraction;
        int percent;
    } cases[] = {{0.0, 0}, {1.0 / 3, 33}, {2.0 / 3, 67}, {1.0, 100}, {0.005, 1}, {0.00499, 0},
                 {1.7, 100}, {-0.2, 0}, {std::numeric_limits<double>::quiet_NaN(), 0},
                 {std::numeric_limits<double>::infinity(), 0}};
    for (const Case& c : cases)
        EXPECT_EQ(ProgressGauge::PercentOf(c.fraction), c.percent) << c.fraction;
}

TEST(ProgressGauge, ShowsAndHidesWithItsValue)
{
    // The gauge starts hidden; SetProgress(true, 0.5) shows it with the bar at 50 and the text
    // "Running  50%", and SetProgress(false, 0) hides it and sets Percent back to 0.
    ProgressGauge gauge;
    EXPECT_TRUE(gauge.isHidden());
    gauge.SetProgress(true, 0.5);
    EXPECT_FALSE(gauge.isHidden());
    auto* bar = gauge.findChild<QProgressBar*>(QStringLiteral("bsSkinGaugeProgramRun"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->value(), 50);
    EXPECT_EQ(bar->text(), QStringLiteral("Running  50%"));
    gauge.SetProgress(false, 0);
    EXPECT_TRUE(gauge.isHidden());
    EXPECT_EQ(gauge.Percent(), 0);
}
