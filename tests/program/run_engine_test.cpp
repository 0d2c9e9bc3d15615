// Running a LIST program on the simulated load: what reaches the wire and when, the run
// options, Stop at any moment, the window lock and the progress gauge, and a lost link.
#include "ProgramTestSupport.h"

#include "app/Waits.h"
#include "ui/Knob.h"

#include <QTimer>
#include <algorithm>

using namespace programtest;

namespace {

class ProgramRun : public ProgramOnLoad {
protected:
    void RunToEnd(int timeoutMs)
    {
        engine->ButtonProgramRunClick();
        ASSERT_TRUE(engine->IsRunning());
        ASSERT_TRUE(DelayMsUntil([&] { return !engine->IsRunning(); }, timeoutMs));
    }
    std::vector<WireWrite> LoadWrites() { return Writes(sim.requests()); }
};

TEST_F(ProgramRun, ContinuousRunWritesEachRowOnScheduleAndTheLastOneAgain)
{
    FillProgram({{"1.000", "1.000"}, {"2.000", "1.000"}, {"3.000", "1.000"}});
    editor->SetRunListModeIndex(1);
    editor->SetCurrentRow(2);
    std::vector<bool> runningSeen;
    QObject::connect(engine.get(), &ProgramRunEngine::runningChanged, [&](bool on) { runningSeen.push_back(on); });

    const double start = MarkNow();
    RunToEnd(8000);

    const std::vector<WireWrite> writes = LoadWrites();
    ASSERT_EQ(Texts(writes), (QStringList{"CCBLOCK 1", "CCBLOCK 2", "CCBLOCK 3", "CCBLOCK 3"}));
    // Each step is due one step after the one before was due; never early.
    const double expectedMs[] = {200, 1190, 2180, 3170};
    for (int i = 0; i < 4; ++i) {
        const double late = writes[i].timeMs - start - expectedMs[i];
        EXPECT_GT(late, -30) << "write " << i;
    }
    EXPECT_DOUBLE_EQ(sim.state().setCurrent, 3);

    // Gauge: 0 % at Run, then 33, 67, 100 %, then hidden.
    std::vector<std::pair<bool, int>> expectedGauge{{true, 0}, {true, 33}, {true, 67}, {true, 100}, {false, 0}};
    EXPECT_EQ(host.gaugeShown, expectedGauge);
    EXPECT_TRUE(host.gauge.isHidden());
    // Locked keeping the run panel (none given here), unlocked at the end.
    ASSERT_EQ(host.locks.size(), 2u);
    EXPECT_FALSE(host.locks[0].enable);
    EXPECT_TRUE(host.locks[1].enable);
    EXPECT_EQ(runningSeen, (std::vector<bool>{true, false}));
    EXPECT_EQ(editor->CurrentRow(), 3);
    EXPECT_TRUE(PollEnabled);
    EXPECT_FALSE(engine->TimerProgramRun.isActive());
    EXPECT_FALSE(engine->TimerProgramReadPause.isActive());
}

TEST_F(ProgramRun, LoopStartsAtRowOneAndRepeatsUntilStop)
{
    FillProgram({{"1", "0.1"}, {"2", "0.05"}, {"3", ""}});
    editor->SetRunListModeIndex(2);
    editor->SetCurrentRow(3);
    sim.clearLog();
    engine->ButtonProgramRunClick();
    ASSERT_TRUE(sim.waitFor([](const QList<SimRequest>& log) { return Writes(log).size() >= 7; }, 5000));
    engine->ButtonProgramStopClick();
    const QStringList written = Texts(LoadWrites());
    EXPECT_EQ(written.mid(0, 7), (QStringList{"CCBLOCK 1", "CCBLOCK 2", "CCBLOCK 3", "CCBLOCK 1", "CCBLOCK 2",
                                               "CCBLOCK 3", "CCBLOCK 1"}));
    // Every step, also those with a short or empty delay, lasts 100 ms: six steps take
    // well over half a second (with 50 ms or no steps they would take far less).
    const std::vector<WireWrite> writes = LoadWrites();
    EXPECT_GT(writes[6].timeMs - writes[0].timeMs, 500);
    // Nothing follows Stop.
    const int count = int(LoadWrites().size());
    DelayMs(400);
    EXPECT_EQ(int(LoadWrites().size()), count);
    EXPECT_FALSE(host.locked);
    EXPECT_TRUE(PollEnabled);
}

TEST_F(ProgramRun, SingleStepAppliesTheSelectedRowAndSelectsTheNext)
{
    FillProgram({{"1", "1"}, {"2", "1"}, {"3", "1"}, {"4", "1"}, {"5", "1"}});
    editor->SetRunListModeIndex(0);
    const struct {
        int selected;
        const char* written;
        int selectedAfter;
    } cases[] = {{3, "CCBLOCK 3", 4}, {5, "CCBLOCK 5", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selected);
        editor->SetCurrentRow(c.selected);
        host.gaugeShown.clear();
        sim.clearLog();
        RunToEnd(3000);
        EXPECT_EQ(Texts(LoadWrites()), QStringList{QString::fromLatin1(c.written)});
        EXPECT_EQ(editor->CurrentRow(), c.selectedAfter);
        for (const auto& [visible, percent] : host.gaugeShown)
            EXPECT_FALSE(visible) << "single steps never show the gauge";
        EXPECT_FALSE(host.locked);
    }
}

TEST_F(ProgramRun, StopLeavesTheLastValueOnTheLoadAndUnlocks)
{
    FillProgram({{"1.5", "1"}, {"2.5", "1"}, {"3.5", "1"}});
    editor->SetRunListModeIndex(1);
    sim.clearLog();
    engine->ButtonProgramRunClick();
    ASSERT_TRUE(host.locked);
    ASSERT_TRUE(sim.waitFor([](const QList<SimRequest>& log) { return Writes(log).size() >= 1; }, 3000));
    ASSERT_TRUE(DelayMsUntil([] { return !SetValueBusy; }, 3000)) << "the first step's write did not finish";
    engine->ButtonProgramStopClick();
    EXPECT_FALSE(engine->IsRunning());
    EXPECT_FALSE(host.locked);
    EXPECT_TRUE(host.gauge.isHidden());
    DelayMs(1200);
    EXPECT_EQ(Texts(LoadWrites()), QStringList{"CCBLOCK 1.5"});
    EXPECT_DOUBLE_EQ(sim.state().setCurrent, 1.5);
    EXPECT_FALSE(sim.state().inputOn) << "the input is not touched";
}

TEST_F(ProgramRun, StopWhileAStepIsBeingWrittenEndsTheRunForGood)
{
    FillProgram({{"1", "0.2"}, {"2", "0.2"}, {"3", "0.2"}});
    editor->SetRunListModeIndex(1);
    // The load answers slowly, so Stop arrives while the first step's write waits.
    sim.delayReplies(150);
    bool stopScheduled = false;
    QObject::connect(view->iKnobVCRP, &Knob::positionChanged, [&] {
        if (engine->IsRunning() && !stopScheduled) {
            stopScheduled = true;
            QTimer::singleShot(20, [&] { engine->ButtonProgramStopClick(); });
        }
    });
    engine->ButtonProgramRunClick();
    ASSERT_TRUE(DelayMsUntil([&] { return stopScheduled && !engine->IsRunning(); }, 3000));
    DelayMs(700);
    EXPECT_FALSE(engine->IsRunning());
    EXPECT_TRUE(host.gauge.isHidden()) << "the step that was cut short does not show the gauge again";
    EXPECT_FALSE(engine->TimerProgramRun.isActive());
    EXPECT_FALSE(host.locked);
    EXPECT_FALSE(SetValueBusy);
    sim.clearFaults();
    EXPECT_LE(Writes(sim.requests()).size(), 1u);
}

TEST_F(ProgramRun, StepsShorterThanAWriteAreWrittenLateInOrderNoneSkipped)
{
    // The load answers after 150 ms, so every write outlasts its 100 ms step and the next
    // step falls due while the previous one still waits: it follows that write, late.
    FillProgram({{"1", "0.1"}, {"2", "0.1"}, {"3", "0.1"}, {"4", "0.1"}, {"5", "0.1"}, {"6", "0.1"}});
    editor->SetRunListModeIndex(1);
    sim.delayReplies(150);
    sim.clearLog();
    std::vector<int> shownRows;
    QObject::connect(editor.get(), &ProgramEditor::currentRowChanged, [&](int step, bool) { shownRows.push_back(step); });
    RunToEnd(10000);
    sim.waitFor([](const QList<SimRequest>& log) { return Writes(log).size() >= 7; }, 3000);
    sim.clearFaults();
    // Run selects row 1; then every row had its tick, in order.
    EXPECT_EQ(shownRows, (std::vector<int>{1, 1, 2, 3, 4, 5, 6}));
    // Every row reached the load once, in order, and the last one again at the end.
    EXPECT_EQ(Texts(LoadWrites()), (QStringList{"CCBLOCK 1", "CCBLOCK 2", "CCBLOCK 3", "CCBLOCK 4", "CCBLOCK 5",
                                                "CCBLOCK 6", "CCBLOCK 6"}));
    EXPECT_EQ(engine->ProgramRunNext, 7);
    EXPECT_FALSE(host.locked);
    EXPECT_FALSE(SetValueBusy);
    EXPECT_TRUE(PollEnabled);
}

TEST_F(ProgramRun, NothingStartsWhileTheLinkIsDown)
{
    FillProgram({{"1", "1"}});
    CommOK = false;
    sim.clearLog();
    engine->ButtonProgramRunClick();
    EXPECT_FALSE(engine->IsRunning());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], QStringLiteral("Communction failed,please retry it after debugging."));
    EXPECT_TRUE(host.locks.empty());
    EXPECT_TRUE(host.gaugeShown.empty());
    EXPECT_FALSE(engine->TimerProgramRun.isActive());
}

TEST_F(ProgramRun, RunCarriesOnToItsEndWhenTheLinkIsLost)
{
    FillProgram({{"1", "0.2"}, {"2", "0.2"}, {"3", "0.2"}, {"4", "0.2"}});
    editor->SetRunListModeIndex(1);
    sim.clearLog();
    engine->ButtonProgramRunClick();
    ASSERT_TRUE(sim.waitFor([](const QList<SimRequest>& log) { return Writes(log).size() >= 1; }, 3000));
    sim.setUnplugged(true);
    // Unanswered writes wait their time-outs; the run still ends and hands the window back.
    ASSERT_TRUE(DelayMsUntil([&] { return !engine->IsRunning(); }, 6000));
    EXPECT_FALSE(host.locked);
    EXPECT_TRUE(PollEnabled);
    EXPECT_EQ(engine->ProgramRunNext, 5);
    sim.setUnplugged(false);
}

TEST(ProgramStepTiming, StepLastsItsDelayLessTenMsAndAtLeastOneHundred)
{
    const struct {
        const char* delay;
        int ms;
    } cases[] = {{"1", 990}, {"1.0005", 990}, {"0.25", 240}, {"0.11", 100}, {"0.05", 100}, {"", 100},
                 {"abc", 100}, {"-3", 100}, {"86400", 86399990}, {"1e300", 2147483636}};
    for (const auto& c : cases)
        EXPECT_EQ(ProgramRunEngine::StepIntervalMs(QString::fromLatin1(c.delay)), c.ms) << c.delay;
}

} // namespace
