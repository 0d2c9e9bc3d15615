// The console against the simulated load, through the real serial port path and the
// link's start-up and polling: what the load receives and what the console shows.
#include "SimulatedConsoleFixture.h"

#include "app/DataStru.h"
#include "app/Messages.h"
#include "app/Waits.h"
#include "console/ConsoleController.h"
#include "control/ConsoleFlags.h"
#include "console/ConsoleView.h"
#include "console/ModeButton.h"
#include "console/ModeController.h"
#include "control/LoadControl.h"
#include "link/LoadLink.h"
#include "sim/LoadSimulator.h"
#include "ui/Knob.h"
#include "ui/Lamp.h"
#include "ui/MonitorPlot.h"
#include "ui/SevenSegmentDisplay.h"
#include "ui/SwitchImage.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The writes among the load's requests, as "CMD 42", "FLOAT 0A05 50", "CCBLOCK 1.5",
// "COIL 0500 ON"; reads are left out (the polling reads go on around the writes).
QStringList Writes(const QList<SimRequest>& requests)
{
    QStringList writes;
    for (const SimRequest& r : requests) {
        const QString reg = QString::number(r.start, 16).toUpper().rightJustified(4, QLatin1Char('0'));
        if (r.function == 0x05)
            writes << QStringLiteral("COIL %1 %2").arg(reg, r.values.value(0) == 0xFF00 ? QStringLiteral("ON") : QStringLiteral("OFF"));
        else if (r.function == 0x10 && r.start == 0x0A00 && r.count == 1)
            writes << QStringLiteral("CMD %1").arg(r.commandCode);
        else if (r.function == 0x10 && r.start == 0x0A00 && r.count == 3)
            writes << QStringLiteral("CCBLOCK %1").arg(double(r.floatAt(1)));
        else if (r.function == 0x10 && r.count == 2)
            writes << QStringLiteral("FLOAT %1 %2").arg(reg).arg(double(r.floatAt(0)));
        else if (r.function == 0x10)
            writes << QStringLiteral("WRITE %1").arg(reg);
    }
    return writes;
}

class SimulatedLoad : public SimulatedConsoleFixture {};

TEST_F(SimulatedLoad, ConnectingShowsTheLoadsModeSetValueAndSwitches)
{
    sim.editState([](SimLoadState& s) {
        s.mode = SimMode::CV;
        s.setVoltage = 24;
        s.inputOn = true;
        s.sense = true;
    });
    ConnectToLoad();
    EXPECT_EQ(LoadStatus.Mode, ModeCV);
    EXPECT_TRUE(view->ImageOperationModeCV->isActiveMode());
    EXPECT_DOUBLE_EQ(view->iKnobVCRP->position(), 24);
    EXPECT_EQ(view->iKnobVCRP->unit(), QStringLiteral("V"));
    EXPECT_TRUE(view->ImageRemoteState->isOn());   // the start-up takes PC control
    EXPECT_TRUE(view->ImageOutputState->isOn());
    EXPECT_TRUE(view->ImageSenseState->isOn());
    EXPECT_TRUE(view->ImageRWLockState->isOn());
    // The lamp row follows on the link's own lamp timer.
    EXPECT_TRUE(DelayMsUntil([&] { return view->iLedCV->isLit() && view->iLedSense->isLit(); }, 5000));
    EXPECT_FALSE(view->iLedCC->isLit());
}

TEST_F(SimulatedLoad, ChangingToCwWithTheInputOnRearmsTheInputAroundTheWrite)
{
    sim.editState([](SimLoadState& s) {
        s.mode = SimMode::CC;
        s.setCurrent = 1;
        s.setPower = 40;
        s.inputOn = true;
    });
    ConnectToLoad();
    ASSERT_EQ(LoadStatus.Mode, ModeCC);
    sim.clearLog();
    confirmAnswer = MessageAnswer::Yes;   // 40 W draws more than 1 A: the switch is asked first
    QTest::mouseClick(view->ImageOperationModeCW, Qt::LeftButton);
    EXPECT_EQ(Writes(sim.requests()), (QStringList{"CMD 43", "FLOAT 0A05 40", "CMD 3", "CMD 42"}));
    EXPECT_EQ(sim.state().mode, SimMode::CW);
    EXPECT_TRUE(sim.state().inputOn);
    EXPECT_TRUE(PollEnabled);
}

TEST_F(SimulatedLoad, InputOnAndSenseReachTheLoad)
{
    sim.editState([](SimLoadState& s) { s.mode = SimMode::CC; s.setCurrent = 2; });
    ConnectToLoad();
    sim.clearLog();
    QTest::mousePress(view->ImageOutputState->lever(), Qt::LeftButton);
    EXPECT_EQ(Writes(sim.requests()), (QStringList{"CMD 42", "CCBLOCK 2"}));
    EXPECT_TRUE(sim.state().inputOn);

    sim.clearLog();
    QTest::mousePress(view->ImageSenseState->lever(), Qt::LeftButton);
    EXPECT_EQ(Writes(sim.requests()), (QStringList{"COIL 0503 ON", "CMD 41"}));
    EXPECT_TRUE(sim.state().sense);
    EXPECT_FALSE(LoadStatus.InputOn);
    EXPECT_FALSE(view->ImageOutputState->isOn());
}

TEST_F(SimulatedLoad, PollingFeedsReadoutsAndPlotsAndAnOutageBreaksTheCurves)
{
    SystemPara.CurveTrackRate = 0.02;
    sim.setMeasuredOverride(12.5f, 1.0f);
    ConnectToLoad();
    ASSERT_TRUE(DelayMsUntil([&] { return view->iPlotCurrent->pointCount(0) >= 3; }, 5000));
    EXPECT_EQ(view->iAnalogOperationModeCV->text(), QStringLiteral("12.5000"));
    EXPECT_EQ(view->iAnalogOperationModeCR->text(), QStringLiteral("12.5000"));
    EXPECT_EQ(view->iAnalogOperationModeCW->text(), QStringLiteral("12.5000"));
    EXPECT_EQ(view->iPlotCurrent->channelSegmentCount(0), 1);

    sim.setUnplugged(true);
    ASSERT_TRUE(DelayMsUntil([] { return !CommOK; }, 5000));
    EXPECT_TRUE(DelayMsUntil([&] { return !view->iLedCC->isLit() && !view->iLedCV->isLit(); }, 5000));
    sim.setUnplugged(false);
    ASSERT_TRUE(DelayMsUntil([&] { return CommOK && view->iPlotVRP->channelSegmentCount(2) == 2; }, 5000));
    EXPECT_EQ(view->iPlotCurrent->channelSegmentCount(0), 2);
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_EQ(view->iPlotVRP->channelSegmentCount(channel), 2);
}

TEST_F(SimulatedLoad, ReadingsHeldBackByARoutineLookStaleAndBreakTheCurves)
{
    SystemPara.CurveTrackRate = 0.02;
    sim.setMeasuredOverride(12.5f, 1.0f);
    ConnectToLoad();
    ASSERT_TRUE(DelayMsUntil([&] { return view->iPlotCurrent->pointCount(0) >= 3; }, 5000));
    {
        // A routine holds the line for longer than readings may be missing; the link
        // itself stays fine.
        LoadControl::LineUse line(LoadControl::Of(*link), 0);
        DelayMs(2800);   // longer than readings may be missing before the readouts go stale
        EXPECT_TRUE(CommOK);
        EXPECT_TRUE(view->iAnalogOperationModeCC->isStale()) << "a held-back reading shows as live";
        EXPECT_TRUE(view->iAnalogVCRPRealValue->isStale());
    }
    ASSERT_TRUE(DelayMsUntil([&] { return !view->iAnalogOperationModeCC->isStale(); }, 5000));
    ASSERT_TRUE(DelayMsUntil([&] { return view->iPlotVRP->channelSegmentCount(0) == 2; }, 5000))
        << "the curve joins the silence with a ramp instead of a gap";
    EXPECT_EQ(view->iPlotCurrent->channelSegmentCount(0), 2);
}

TEST_F(SimulatedLoad, ModeSwitchWithTheInputOnAsksFirstWhenTheNewLevelWouldDrawMore)
{
    sim.editState([](SimLoadState& s) {
        s.mode = SimMode::CC;
        s.setCurrent = 1;
        s.inputOn = true;
    });
    sim.setMeasuredOverride(12.5f, 1.0f);
    ConnectToLoad();
    ASSERT_EQ(LoadStatus.Mode, ModeCC);
    ASSERT_TRUE(DelayMsUntil([] { return LoadStatus.Voltage > 12; }, 5000));
    LoadStatus.PresetV = 0;     // CV at 0 V would pull the source down to its limit
    LoadStatus.PresetR = 100;   // CR at 100 Oh draws 0.125 A: less than now
    sim.clearLog();

    // Declined: nothing reaches the load, the console stays in CC.
    QTest::mouseClick(view->ImageOperationModeCV, Qt::LeftButton);
    EXPECT_EQ(messages, QStringList{"The input is ON. Switching to CV applies 0 V at once, which may draw more current "
                                    "than now.\nSwitch to CV?"});
    EXPECT_TRUE(Writes(sim.requests()).isEmpty()) << Writes(sim.requests()).join(' ').toStdString();
    EXPECT_EQ(LoadStatus.Mode, ModeCC);
    EXPECT_EQ(sim.state().mode, SimMode::CC);

    // A level that draws less goes through as clicked.
    messages.clear();
    QTest::mouseClick(view->ImageOperationModeCR, Qt::LeftButton);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(Writes(sim.requests()), (QStringList{"FLOAT 0A07 100", "CMD 4"}));

    // Accepted: the switch goes out.
    confirmAnswer = MessageAnswer::Yes;
    sim.clearLog();
    QTest::mouseClick(view->ImageOperationModeCV, Qt::LeftButton);
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(Writes(sim.requests()), (QStringList{"FLOAT 0A03 0", "CMD 2"}));
}

} // namespace
