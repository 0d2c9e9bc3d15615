// The run's decisions as tables of cases: step cells, step order, end conditions, the
// capacitor measurement and the logging schedule.

#include "app/DataStru.h"
#include "app/FeatureParaStru.h"
#include "battery/BatteryRules.h"

#include <gtest/gtest.h>

namespace {

class RulesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSharedState();
        SystemPara.CC.MAX = 30;
    }
    void TearDown() override { ResetSharedState(); }
};

} // namespace

// Each typed text goes through both normalisers. The current cell is clamped to 0..CC.MAX and kept
// to 4 decimals, while the duration cell has no upper limit and keeps 3 decimals. For example,
// "45" becomes current "30" (the maximum set in SetUp) but duration "45", and "0.00004" rounds to
// "0" at 4 decimals.
TEST_F(RulesTest, CellsAreNormalisedAfterAnEdit)
{
    struct Case {
        const char* typed;
        const char* current;
        const char* duration;
    };
    const Case cases[] = {
        {"2.5A", "2.5", "2.5"},   {"1.23456", "1.2346", "1.235"}, {"0.12345", "0.1235", "0.123"},
        {"45", "30", "45"},       {"-1", "0", "0"},               {"abc", "0", "0"},
        {"", "0", "0"},           {"0.00004", "0", "0"},          {"7", "7", "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(NormaliseCurrentCell(QString::fromLatin1(c.typed), SystemPara.CC.MAX), QLatin1String(c.current));
        EXPECT_EQ(NormaliseDurationCell(QString::fromLatin1(c.typed)), QLatin1String(c.duration));
    }
    // With a comma as the decimal sign, "1,5" is read and written back with the comma. SysDecimal
    // stays changed until TearDown resets the shared state.
    SysDecimal = QStringLiteral(",");
    EXPECT_EQ(NormaliseCurrentCell(QStringLiteral("1,5"), 30), QStringLiteral("1,5"));
}

TEST_F(RulesTest, TheRunReadsCurrentsAndDurationsTolerantly)
{
    EXPECT_DOUBLE_EQ(StepCurrentFromText(QStringLiteral("2.5A"), 30), 2.5);
    EXPECT_DOUBLE_EQ(StepCurrentFromText(QStringLiteral("-3"), 30), 0);
    EXPECT_DOUBLE_EQ(StepCurrentFromText(QStringLiteral("31"), 30), 30);
    EXPECT_DOUBLE_EQ(StepCurrentFromText(QStringLiteral("x"), 30), 0);
    EXPECT_EQ(StepDelayMsFromText(QStringLiteral("0.05")), 100);
    EXPECT_EQ(StepDelayMsFromText(QString()), 100);
    EXPECT_EQ(StepDelayMsFromText(QStringLiteral("0")), 100);
    EXPECT_EQ(StepDelayMsFromText(QStringLiteral("1.2345")), 1235);
    EXPECT_EQ(StepDelayMsFromText(QStringLiteral("99999999")), 2000000000) << "no overflow of the timer";
}

// NextStepIndex takes a 1-based step and returns the step to move to, or 0 for staying put. That
// happens for a lone step and for the last step without repeat; with repeat, step 3 of 3 goes back
// to 1.
TEST_F(RulesTest, StepsAdvanceHoldAndRepeat)
{
    struct Case {
        int step, rows;
        bool repeat;
        int next;
    };
    const Case cases[] = {
        {1, 1, true, 0}, {1, 1, false, 0},   // a single step is held
        {1, 3, false, 2}, {2, 3, false, 3}, {3, 3, false, 0},
        {3, 3, true, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NextStepIndex(c.step, c.rows, c.repeat), c.next) << c.step << "/" << c.rows << " " << c.repeat;
}

// The tolerances: the safe voltage ends the run at or below 10 V + 0.0001 V, the run time from 60
// s + 0.01 s, and the capacity from exactly 2 Ah. When all three hold (9 V, 3 Ah, 70 s), the safe
// voltage is the one reported.
TEST_F(RulesTest, EndConditionsInTheirOrderAndWithTheirTolerances)
{
    BatteryTestParaStru p;
    p.CheckSafeVoltage = true;
    p.SafeVoltage = 10;
    p.CheckRunTime = true;
    p.RunTimeTotal = 60;
    p.CheckRunCapacity = true;
    p.RunCapacity = 2;
    struct Case {
        double v, ah;
        quint32 ms;
        RunEnd end;
    };
    const Case cases[] = {
        {10.00005, 0, 0, RunEnd::SafeVoltage}, {10.0001, 0, 0, RunEnd::SafeVoltage},
        {10.0002, 0, 0, RunEnd::None},         {12, 0, 60000, RunEnd::None},   // 60 s is not 60.01 s
        {12, 0, 60010, RunEnd::RunTime},       {12, 2, 0, RunEnd::Capacity},
        {12, 1.99999, 0, RunEnd::None},        {9, 3, 70000, RunEnd::SafeVoltage},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckEndConditions(p, c.v, c.ah, c.ms), c.end) << c.v << " V " << c.ah << " Ah " << c.ms << " ms";
    // Only the run time stays on, and 1 s is short of its 60 s, so nothing ends the run.
    p.CheckSafeVoltage = p.CheckRunCapacity = false;
    EXPECT_EQ(CheckEndConditions(p, 0, 99, 1000), RunEnd::None) << "conditions that are off never end the run";
}

// The arguments are: state, volts, amps, tick in ms, start voltage, end voltage. At 40 V the
// reading is already under the 45 V start, so phase 1 begins at this tick, 1000.
TEST_F(RulesTest, ACapacitorAlreadyBelowTheStartVoltageIsMeasuredFromTheFirstTick)
{
    CapacitorState s;
    s = StepCapacitor(s, 40, 1, 1000, 45, 20);
    ASSERT_EQ(s.phase, 1);
    EXPECT_EQ(s.startTick, 1000u);
    // (11049 - 1000) / 1000 = 10.049 s is kept to one decimal as 10.0. The farads are then worked
    // from that shown 10.0, not from 10.049: 10.0 × 2 A / 15 V.
    s = StepCapacitor(s, 30, 2, 11049, 45, 20);   // 10.049 s shows as 10.0 s
    EXPECT_DOUBLE_EQ(s.seconds, 10.0);
    EXPECT_DOUBLE_EQ(s.farads, 10.0 * 2 / (45 - 30)) << "divided by start minus the voltage now";
    // 20.0001 V counts as reaching the 20 V end, so the measurement is finished (phase 2).
    s = StepCapacitor(s, 20.0001, 2, 16000, 45, 20);
    EXPECT_EQ(s.phase, 2);
    const CapacitorState done = StepCapacitor(s, 5, 2, 99000, 45, 20);
    EXPECT_DOUBLE_EQ(done.seconds, s.seconds) << "a finished measurement keeps its values";
    // No capacitance while the voltage has not yet fallen by 0.0001 V.
    CapacitorState flat;
    flat = StepCapacitor(flat, 44.99995, 1, 0, 45, 20);
    flat = StepCapacitor(flat, 44.99995, 1, 500, 45, 20);
    EXPECT_FALSE(flat.faradsValid);
}

TEST_F(RulesTest, TheLoggingScheduleKeepsItsPaceAndResynchronisesOnlyWhenTwoSecondsBehind)
{
    const QDateTime start(QDate(2026, 3, 5), QTime(14, 10, 0));
    // The first field is the last tick and the second the last stamp time. 0xFFFFFC00 is 1024 ms
    // short of the 32-bit limit, so at(1050) wraps to 26 and the elapsed time has to come from the
    // unsigned difference.
    SaveSchedule s{0xFFFFFC00u, start};   // the tick wraps during this schedule
    auto at = [&](quint32 offsetMs) { return quint32(0xFFFFFC00u + offsetMs); };
    EXPECT_FALSE(AdvanceSaveSchedule(s, at(999), start.addMSecs(999), 1));
    EXPECT_TRUE(AdvanceSaveSchedule(s, at(1050), start.addMSecs(1050), 1));
    EXPECT_EQ(s.lastTime, start.addSecs(1)) << "stamped by the schedule, not by the late tick";
    // The next slot was start + 2 s, so at 3.9 s the schedule is 1.9 s behind. That is under two
    // seconds, so the stamp still steps by one interval.
    EXPECT_TRUE(AdvanceSaveSchedule(s, at(3900), start.addMSecs(3900), 1));   // 2.9 s since: still in pace
    EXPECT_EQ(s.lastTime, start.addSecs(2));
    // The next slot was start + 3 s, so at 7 s the schedule is 4 s behind. Time and tick both jump
    // to now.
    EXPECT_TRUE(AdvanceSaveSchedule(s, at(7000), start.addMSecs(7000), 1));   // 5 s behind: re-synchronised
    EXPECT_EQ(s.lastTime, start.addMSecs(7000));
    EXPECT_EQ(s.lastTick, at(7000));
}

TEST_F(RulesTest, RunClockTexts)
{
    // Milliseconds are dropped, not rounded: 3723999 ms is 1 h 2 min 3.999 s, shown as 01:02:03.
    // Hours can grow past two digits: 360000000 ms is 100 h.
    EXPECT_EQ(RunClockText(0u), QStringLiteral("00:00:00"));
    EXPECT_EQ(RunClockText(3723999u), QStringLiteral("01:02:03"));
    EXPECT_EQ(RunClockText(360000000u), QStringLiteral("100:00:00"));
    EXPECT_EQ(RunClockText(99, 59, 59), QStringLiteral("99:59:59"));
}
