// The scan's arithmetic and the captions built from stored values.
#include "app/DataStru.h"
#include "quick/QuickTexts.h"
#include "quick/ScanPlan.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// One scan to check: its inputs, the step count expected from PlanScan, and the value expected at
// each step.
struct PlanCase {
    double start, stop, step;
    int steps;
    std::vector<double> values;   // every applied value, in order
};

// In these cases the interval count is the range divided by the step, rounded up; the delta is the
// range spread evenly over those intervals. For example, 0 to 1 in 0.3 gives 1/0.3 = 3.33, so 4
// intervals of 0.25 and 5 steps.
TEST(ScanPlan, StepsDivideTheRangeEvenlyAndEndOnTheStopValue)
{
    const PlanCase cases[] = {
        {0, 1, 0.1, 11, {0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1}},
        {0, 1, 0.3, 5, {0, 0.25, 0.5, 0.75, 1}},
        {1, 0, 0.3, 5, {1, 0.75, 0.5, 0.25, 0}},
        {0, 1, 5, 2, {0, 1}},                          // a step larger than the range
        {0, 0.001, 0.0002, 6, {0, 0.0002, 0.0004, 0.0006, 0.0008, 0.001}},
        {0, 1, 1.0 / 3, 4, {0, 0.3333, 0.6667, 1}},    // 4 decimals, rounded half up
    };
    for (const PlanCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " -> " << c.stop << " step " << c.step);
        // Each case must pass the parameter check before it is planned.
        ASSERT_EQ(CheckScanPara(c.start, c.stop, c.step), ScanRefusal::None);
        const ScanPlanStru plan = PlanScan(c.start, c.stop, c.step);
        ASSERT_EQ(plan.StepsTotal, c.steps);
        // Steps are numbered from 1, so step n is compared with values[n - 1].
        for (int n = 1; n <= plan.StepsTotal; ++n)
            EXPECT_NEAR(ScanStepValue(n, plan, c.start, c.stop), c.values[n - 1], 1e-9) << "step " << n;
    }
    // A descending scan keeps the same spacing with a negative delta.
    EXPECT_DOUBLE_EQ(PlanScan(1, 0, 0.3).StepDelta, -0.25);
}

TEST(ScanPlan, RefusesEqualEndsAndNoStep)
{
    // Ends 0.00005 apart count as equal. The equal-ends refusal also wins when the step is 0 as
    // well.
    EXPECT_EQ(CheckScanPara(2, 2.00005, 0.1), ScanRefusal::StartEqualsStop);
    EXPECT_EQ(CheckScanPara(2, 2, 0), ScanRefusal::StartEqualsStop);
    EXPECT_EQ(CheckScanPara(0, 1, 0), ScanRefusal::StepTooSmall);
    // 0.0001 is refused and 0.0002 accepted.
    EXPECT_EQ(CheckScanPara(0, 1, 0.0001), ScanRefusal::StepTooSmall);
    EXPECT_EQ(CheckScanPara(0, 1, 0.0002), ScanRefusal::None);
}

TEST(ScanPlan, HugeStepCountsStayInsideTheCounter)
{
    // 1e9 / 0.00011 is about 9.1e12 intervals, far past a 32-bit count. The plan must still have
    // more than one step and a positive delta, and its last step must land exactly on the stop
    // value.
    const ScanPlanStru plan = PlanScan(0, 1e9, 0.00011);
    EXPECT_GT(plan.StepsTotal, 1);
    EXPECT_GT(plan.StepDelta, 0);
    EXPECT_DOUBLE_EQ(ScanStepValue(plan.StepsTotal, plan, 0, 1e9), 1e9);
}

TEST(ScanPlan, IntervalIsTheDelaysWholeMilliseconds)
{
    EXPECT_EQ(ScanIntervalMs(0.1), 100);
    // Seconds are cut to whole milliseconds, not rounded: 1.2345 s gives 1234, not 1235.
    EXPECT_EQ(ScanIntervalMs(1.2345), 1234);
    EXPECT_EQ(ScanIntervalMs(86400), 86'400'000);
}

TEST(QuickCaptions, HotKeyAndDynamicTexts)
{
    // The caption functions read shared settings; resetting before and after keeps the comma
    // separator and the Ω unit from leaking into other tests.
    ResetSharedState();
    SysDecimal = QStringLiteral(",");
    ResistanceUnit = QStringLiteral("Ω");
    EXPECT_EQ(HotKeyCaption(0, ModeCC), QStringLiteral("0 A"));
    EXPECT_EQ(HotKeyCaption(12.5, ModeCV), QStringLiteral("12,5 V"));
    EXPECT_EQ(HotKeyCaption(3, ModeCR), QStringLiteral("3 Ω"));
    EXPECT_EQ(HotKeyCaption(150, ModeCW), QStringLiteral("150 W"));

    DynamicParaStru para;
    // A default parameter set gives zero for all six fields, in the order level A, width A,
    // rising, level B, width B, falling.
    EXPECT_EQ(DynamicSettingText(para, 0), QStringLiteral("0A 0ms 0ms 0A 0ms 0ms"));
    para.Value[DynamicLevelA][2] = 1.5;
    para.Value[DynamicWidthA][2] = 10;
    para.Value[DynamicRising][2] = 0.25;
    para.Value[DynamicLevelB][2] = 3;
    para.Value[DynamicWidthB][2] = 20;
    para.Value[DynamicFalling][2] = 0.5;
    EXPECT_EQ(DynamicSettingText(para, 2), QStringLiteral("1,5A 10ms 0,25ms 3A 20ms 0,5ms"));
    ResetSharedState();
}

} // namespace
