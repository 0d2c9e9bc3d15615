// Closing the window while a command is going out: the shutdown runs inside the wait of
// the routine that sends, and when that wait returns the routine must not go on talking
// to a load that has just been handed back to its front panel. The load's request log
// must end with "remote off", and polling must stay off.
#include "ShellTestSupport.h"

#include "console/ConsoleController.h"
#include "console/ModeController.h"
#include "console/SwitchController.h"
#include "ui/Knob.h"

#include <QApplication>
#include <QTest>
#include <QWheelEvent>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <functional>

using namespace shelltest;

namespace {

struct WriteCase {
    const char* name;
    std::function<void(TMainForm&)> prepare;   // state before the write
    std::function<void(TMainForm&)> write;     // the routine the close interrupts
};

void PrintTo(const WriteCase& c, std::ostream* os)
{
    *os << c.name;
}

void ShowModeWithValue(TMainForm& form, int mode, double value)
{
    form.Console().SetLoadOperationMode(mode);
    form.findChild<Knob*>(QStringLiteral("iKnobVCRP"))->setPosition(value);
}

const WriteCase kWrites[] = {
    {"ValueAndCommandInCV", [](TMainForm& f) { ShowModeWithValue(f, ModeCV, 5.0); CwRearmPending = false; },
     [](TMainForm& f) { f.Console().iKnobVCRPPositionChangeFinished(); }},
    {"ValueInCC", [](TMainForm& f) { ShowModeWithValue(f, ModeCC, 1.5); CwRearmPending = false; },
     [](TMainForm& f) { f.Console().iKnobVCRPPositionChangeFinished(); }},
    {"CwRearmWithInputOn",
     [](TMainForm& f) {
         ShowModeWithValue(f, ModeCW, 20.0);
         LoadStatus.InputOn = true;
         CwRearmPending = true;
     },
     [](TMainForm& f) { f.Console().iKnobVCRPPositionChangeFinished(); }},
    {"RemoteSwitch", [](TMainForm&) { LoadStatus.Remote = false; },
     [](TMainForm& f) { f.Console().Switches().ImageRemoteStateMouseDown(Qt::LeftButton); }},
    {"InputSwitchOn", [](TMainForm& f) { ShowModeWithValue(f, ModeCV, 5.0); LoadStatus.InputOn = false; },
     [](TMainForm& f) { f.Console().Switches().ImageOutputStateMouseDown(Qt::LeftButton); }},
    {"ShortCircuitReleaseInCW",
     [](TMainForm& f) {
         ShowModeWithValue(f, ModeCW, 20.0);
         LoadStatus.ShortCircuit = true;
         LoadStatus.InputOn = true;
     },
     [](TMainForm& f) { f.Console().Switches().ImageShortCircuitStateMouseDown(Qt::LeftButton); }},
    {"LockSwitch", [](TMainForm&) { LoadStatus.RWLock = true; LoadStatus.Remote = true; },
     [](TMainForm& f) { f.Console().Switches().ImageRWLockStateMouseDown(Qt::LeftButton); }},
    {"SenseSwitch", [](TMainForm&) { LoadStatus.Sense = false; },
     [](TMainForm& f) { f.Console().Switches().ImageSenseStateMouseDown(Qt::LeftButton); }},
};

class ClosingDuringWrite : public ::testing::TestWithParam<WriteCase>, protected ShellFixture {
protected:
    void SetUp() override { SetUpShell(); }
    void TearDown() override { TearDownShell(); }
};

TEST_P(ClosingDuringWrite, NothingFollowsTheHandBackToPanelControl)
{
    startLoad();
    createForm();
    form->show();
    ASSERT_TRUE(waitForLink());
    GetParam().prepare(*form);
    WaitReply(300);
    // Every reply takes 60 ms; the window closes 20 ms into the write.
    sim->delayReplies(60);
    sim->clearLog();
    QTimer::singleShot(20, form.get(), [this] { form->close(); });
    GetParam().write(*form);
    ASSERT_TRUE(AppClosing) << "the close did not run during the write";
    ASSERT_TRUE(sim->waitFor([](const QList<SimRequest>& log) { return std::any_of(log.begin(), log.end(), IsRemoteOff); }, 3000))
        << "the load was not handed back to panel control";
    QTest::qWait(300);   // anything the interrupted routine or the polling sent would arrive meanwhile

    const QList<SimRequest> log = sim->requests();
    ASSERT_FALSE(log.isEmpty());
    QStringList described;
    for (const SimRequest& r : log)
        described << QStringLiteral("%1:%2:%3").arg(r.function).arg(r.start, 4, 16).arg(r.commandCode);
    EXPECT_TRUE(IsRemoteOff(log.last())) << "log: " << described.join(' ').toStdString();
    EXPECT_FALSE(PollEnabled);
    EXPECT_TRUE(form->Link().IsLineClosed());
}

INSTANTIATE_TEST_SUITE_P(EachKindOfWrite, ClosingDuringWrite, ::testing::ValuesIn(kWrites),
                         [](const ::testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.name); });

class ClosingAfterAChange : public ::testing::Test, protected ShellFixture {
protected:
    void SetUp() override { SetUpShell(); }
    void TearDown() override { TearDownShell(); }
};

// The wheel is turned over the knob (which had no focus) and the window closed at once,
// before the wheel's settle time: the new value goes out before the hand-back.
TEST_F(ClosingAfterAChange, WheelChangeReachesTheLoadBeforePanelControl)
{
    showActiveAndConnected();
    if (HasFatalFailure())
        return;
    form->Console().SetLoadOperationMode(ModeCV);
    auto* knob = form->findChild<Knob*>(QStringLiteral("iKnobVCRP"));
    ASSERT_TRUE(knob);
    form->findChild<QWidget*>(QStringLiteral("iPlotVRP"))->setFocus();
    const double start = knob->position();
    const QPointF centre(knob->width() / 2.0, knob->height() / 2.0);
    for (int notch = 0; notch < 20; ++notch) {
        QWheelEvent wheel(centre, knob->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(knob, &wheel);
    }
    const double turned = knob->position();
    ASSERT_NEAR(turned, start + 20 * knob->wheelStep(), 1e-9);
    sim->clearLog();
    form->close();
    ASSERT_TRUE(sim->waitFor([](const QList<SimRequest>& log) { return std::any_of(log.begin(), log.end(), IsRemoteOff); }, 3000))
        << "the load was not handed back to panel control";
    QTest::qWait(300);   // anything sent after the hand-back would arrive meanwhile

    const QList<SimRequest> log = sim->requests();
    qsizetype value = -1, command = -1, remoteOff = -1;
    for (qsizetype i = 0; i < log.size(); ++i) {
        if (log[i].function == 0x10 && log[i].start == 0x0A03 && std::abs(log[i].floatAt(0) - turned) < 1e-4)
            value = i;
        if (log[i].commandCode == 2)
            command = i;
        if (IsRemoteOff(log[i]))
            remoteOff = i;
    }
    ASSERT_GE(value, 0) << "the wheel's value never reached the load";
    EXPECT_GT(command, value);
    EXPECT_GT(remoteOff, command);
    EXPECT_EQ(remoteOff, log.size() - 1);
    EXPECT_NEAR(sim->state().setVoltage, turned, 1e-4);
}

} // namespace
