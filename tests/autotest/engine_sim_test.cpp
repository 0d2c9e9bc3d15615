// The run engine against the simulated load: what each step sends, how readings are
// judged, what a single step and a run store, repeat mode, Stop at every point of a
// tick, a result file that cannot be opened, and a link lost mid-run.
#include "AutoTestSimSupport.h"

#include <QTimer>

using namespace autotesttest;

namespace {

using Activity = AutoTestEngine::Activity;

class EngineWire : public EngineOnSimulator {};

struct StepCase {
    QString mode;
    QString set;
    bool inputOnBefore;
    QStringList rowWrites;   // what the row itself sends
};

TEST_F(EngineWire, SingleStepSendsTheModesCommandsThenStopHandsTheLoadBack)
{
    const StepCase cases[] = {
        {"CV", "12", false, {"CMD 42", "FLOAT 0A03 12", "CMD 2"}},
        {"CC", "2.5", false, {"CMD 42", "FLOAT 0A01 2.5", "CMD 1"}},
        {"CR", "10", false, {"CMD 42", "FLOAT 0A07 10", "CMD 4"}},
        {"CW", "50", false, {"CMD 42", "FLOAT 0A05 50", "CMD 3"}},
        {"SHORT", "7", false, {"CMD 42", "CMD 26"}},
        {"OFF", "7", false, {"CMD 43"}},
        {"cc", "1.5", true, {"FLOAT 0A01 1.5", "CMD 1"}},    // mode read in upper case; input already on
        {"OFF", "0", true, {"CMD 43"}},
    };
    Connect();
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.mode.toStdString());
        sim.setInputOn(c.inputOnBefore);
        LoadStatus.InputOn = c.inputOnBefore;
        SetRow(1, c.mode, c.set, "V", "100", "0", "0.1");
        sim.clearLog();
        engine->ButtonTestStepClick();
        ASSERT_TRUE(WaitIdle());
        // Stop: input off, then the console's own CC value again.
        QStringList expected = c.rowWrites;
        expected << "CMD 43" << "CCBLOCK 0";
        EXPECT_EQ(WritesAfterHandBack(), expected);
        EXPECT_TRUE(DelayMsUntil([&] { return !sim.state().inputOn; }, 3000));   // the off command may still be on its way
        EXPECT_FALSE(LoadStatus.InputOn);
        EXPECT_TRUE(PollEnabled);
        EXPECT_FALSE(SetValueBusy);
    }
}

TEST_F(EngineWire, SetValuesOutsideTheModesRangeReachTheLoadHeldToIt)
{
    Connect();
    struct Case {
        QString mode;
        QString set;
        QString write;
    };
    const auto held = [](const char* reg, double value) {
        return QStringLiteral("FLOAT %1 %2").arg(QLatin1String(reg)).arg(double(float(value)));
    };
    const Case cases[] = {
        {"CC", "-5", held("0A01", 0)},
        {"CC", "99999", held("0A01", SystemPara.CC.MAX)},
        {"CV", "99999", held("0A03", SystemPara.CV.MAX)},
        {"CR", "-0.5", held("0A07", 0)},
        {"CW", "1e9", held("0A05", SystemPara.CW.MAX)},
        {"CC", "2.5", held("0A01", 2.5)},   // inside the range: as typed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.mode + QLatin1Char(' ') + c.set).toStdString());
        sim.setInputOn(true);
        LoadStatus.InputOn = true;
        SetRow(1, c.mode, c.set, "V", "100", "0", "0.1");
        sim.clearLog();
        sink.saves.clear();
        engine->ButtonTestStepClick();
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(WritesAfterHandBack().value(0), c.write);
        // The row is stored with the value the load got, not the one typed.
        ASSERT_EQ(sink.saves.size(), 1u);
        ASSERT_EQ(sink.saves[0].rows.size(), 1);
        EXPECT_EQ(QStringLiteral("FLOAT %1 %2").arg(c.write.section(QLatin1Char(' '), 1, 1))
                      .arg(double(float(sink.saves[0].rows[0].SetValue))),
                  c.write);
    }
}

// A row that cannot run is refused before anything reaches the load, by the run and by a
// single step of that row alike: the cell is named in the message and told for marking,
// nothing is stored.
TEST_F(EngineWire, RowsThatCannotRunAreRefusedBeforeAnythingReachesTheLoad)
{
    Connect();
    const struct {
        const char* mode;
        const char* set;
        const char* item;
        const char* max;
        const char* delay;
        int column;
        const char* says;
    } cases[] = {
        {"", "", "", "", "", TestColMode, "its \"Test Mode\" cell is empty"},
        {"XX", "1", "V", "100", "0.1", TestColMode, "holds \"XX\", which is not a mode"},
        {"CC", "abc", "V", "100", "0.1", TestColSet, "\"Set Value\" cell holds \"abc\", which is not a number"},
        {"CV", "nan", "V", "100", "0.1", TestColSet, "\"nan\""},
        {"CV", "inf", "V", "100", "0.1", TestColSet, "\"inf\""},
        {"CR", "", "V", "100", "0.1", TestColSet, "\"Set Value\" cell is empty"},
        {"CC", "1", "Q", "100", "0.1", TestColItem, "which is not a measured item"},
        {"CC", "1", "V", "lots", "0.1", TestColMax, "\"Max Value\" cell holds \"lots\""},
        {"CC", "1", "V", "100", "", TestColDelay, "\"Delay(S)\" cell is empty"},
    };
    int refusedStep = 0;
    int refusedColumn = 0;
    QObject::connect(engine.get(), &AutoTestEngine::cellRefused, [&](int step, int column) {
        refusedStep = step;
        refusedColumn = column;
    });
    for (const auto& c : cases) {
        for (const bool run : {true, false}) {
            SCOPED_TRACE(std::string(c.says) + (run ? " (run)" : " (step)"));
            SetRow(1, "CC", "1", "V", "100", "0", "0.1");
            SetRow(2, QString::fromUtf8(c.mode), QString::fromUtf8(c.set), QString::fromUtf8(c.item),
                   QString::fromUtf8(c.max), "0", QString::fromUtf8(c.delay));
            engine->SetSelectedStep(2);
            sim.clearLog();
            shown.clear();
            sink.saves.clear();
            refusedStep = refusedColumn = 0;
            run ? engine->ButtonTestRunClick() : engine->ButtonTestStepClick();
            EXPECT_EQ(engine->CurrentActivity(), AutoTestEngine::Activity::Idle);
            DelayMs(150);
            EXPECT_TRUE(Writes(sim.requests()).isEmpty()) << Writes(sim.requests()).join(QLatin1Char('|')).toStdString();
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].kind, MessageKind::Error);
            EXPECT_TRUE(shown[0].text.startsWith(QStringLiteral("Step 2 cannot run"))) << shown[0].text.toStdString();
            EXPECT_TRUE(shown[0].text.contains(QString::fromUtf8(c.says))) << shown[0].text.toStdString();
            EXPECT_EQ(refusedStep, 2);
            EXPECT_EQ(refusedColumn, c.column);
            EXPECT_TRUE(sink.saves.empty());
        }
    }
    // SHORT and OFF need no set value; a row of them runs.
    SetRow(2, "OFF", "", "V", "100", "0", "0.1");
    engine->SetSelectedStep(2);
    shown.clear();
    refusedStep = 0;
    engine->ButtonTestStepClick();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(sink.saves.size(), 1u);
    EXPECT_EQ(refusedStep, 0);
}

class EngineJudging : public EngineOnSimulator {};

TEST_F(EngineJudging, ARunJudgesEveryRowAtItsLimitsAndStoresAllRowsWithOneDateTime)
{
    sim.setMeasuredOverride(12.5f, 2.0f);   // R 6.25, W 25
    Connect();
    SetRow(1, "CC", "2", "V", "12.5", "12", "0.1");      // equal to the maximum
    SetRow(2, "CC", "2", "V", "13", "12.5", "0.1");      // equal to the minimum
    SetRow(3, "CC", "2", "V", "12", "13", "0.1");        // limits reversed
    SetRow(4, "CC", "2", "C", "1.9", "1", "0.1");        // above: fails
    SetRow(5, "CC", "2", "W", "25", "30", "0.1");        // reversed, at the end
    SetRow(6, "CC", "2", "r", "6.25", "6.25", "0.05");   // item in lower case
    engine->ButtonTestRunClick();
    ASSERT_TRUE(WaitIdle());

    const QStringList passes{"Pass", "Pass", "Pass", "Fail", "Pass", "Pass"};
    const QStringList actuals{"12.5000", "12.5000", "12.5000", "2.0000", "25.0000", "6.2500"};
    for (int step = 1; step <= 6; ++step) {
        EXPECT_EQ(model.Cell(step, TestColPass), passes[step - 1]) << step;
        EXPECT_EQ(model.Cell(step, TestColActual), actuals[step - 1]) << step;
    }
    // One save of every row, in step order.
    ASSERT_EQ(sink.saves.size(), 1u);
    const auto& rows = sink.saves[0].rows;
    ASSERT_EQ(rows.size(), 6);
    EXPECT_EQ(sink.saves[0].database, QStringLiteral("GoNG"));
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(rows[i].Pass, passes[i]);
        EXPECT_EQ(ResultReadingText(rows[i].RealValue), actuals[i]);
    }
    EXPECT_EQ(rows[3].TestMode, QStringLiteral("CC"));
    EXPECT_DOUBLE_EQ(rows[3].SetValue, 2);
    EXPECT_EQ(rows[3].TestOption, QStringLiteral("C"));
    EXPECT_DOUBLE_EQ(rows[3].MaxValue, 1.9);
    EXPECT_DOUBLE_EQ(rows[3].MinValue, 1);
    EXPECT_EQ(rows[5].TestOption, QStringLiteral("r"));   // as entered
    EXPECT_DOUBLE_EQ(rows[5].Delay, 0.05);                // as entered, though held 100 ms
    // The verdict names the failures.
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().kind, MessageKind::Error);
    EXPECT_EQ(shown.back().text, QStringLiteral("Fail the test!\n1 of 6 steps failed.\nStep 4: 2.0000 A, limits 1 … 1.9"))
        << shown.back().text.toStdString();
    EXPECT_FALSE(AutoTestRunning);
    EXPECT_FALSE(host.gaugeVisible);
    EXPECT_TRUE(DelayMsUntil([&] { return !sim.state().inputOn; }, 3000));   // the off command may still be on its way
}

TEST_F(EngineJudging, ResistanceWithNoCurrentIsJudgedAsZero)
{
    sim.setMeasuredOverride(12.0f, 0.0f);
    Connect();
    SetRow(1, "OFF", "0", "R", "1", "0", "0.1");
    SetRow(2, "OFF", "0", "R", "5", "1", "0.1");
    engine->SetSelectedStep(1);
    engine->ButtonTestStepClick();
    ASSERT_TRUE(WaitIdle());
    engine->ButtonTestStepClick();
    ASSERT_TRUE(WaitIdle());
    ASSERT_EQ(sink.saves.size(), 2u);
    EXPECT_EQ(sink.saves[0].rows[0].RealValue, 0.0);
    EXPECT_EQ(sink.saves[0].rows[0].Pass, QStringLiteral("Pass"));
    EXPECT_EQ(sink.saves[1].rows[0].Pass, QStringLiteral("Fail"));
}

TEST_F(EngineJudging, OneRowTableIsWrittenTwiceJudgedOnceAndStoredOnce)
{
    sim.setMeasuredOverride(23.9f, 2.0f);
    Connect();
    SetRow(1, "CC", "2", "C", "2.1", "1.9", "0.2");
    sim.clearLog();
    engine->ButtonTestRunClick();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(WritesAfterHandBack(),
              (QStringList{"CMD 42", "FLOAT 0A01 2", "CMD 1", "FLOAT 0A01 2", "CMD 1", "CMD 43", "CCBLOCK 0"}));
    ASSERT_EQ(sink.saves.size(), 1u);
    ASSERT_EQ(sink.saves[0].rows.size(), 1);
    EXPECT_EQ(sink.saves[0].rows[0].Pass, QStringLiteral("Pass"));
    EXPECT_DOUBLE_EQ(sink.saves[0].rows[0].Delay, 0.2);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, MessageKind::Information);
    EXPECT_EQ(shown[0].text, QStringLiteral("Pass the test!"));
    EXPECT_EQ(host.gaugeFractions.front(), 0.0);
    EXPECT_EQ(host.gaugeFractions.back(), 0.0);   // hidden by Stop
    EXPECT_NE(std::find(host.gaugeFractions.begin(), host.gaugeFractions.end(), 1.0), host.gaugeFractions.end());
}

TEST_F(EngineJudging, SingleStepWaitsAtLeast300MsAndStoresTheWaitThenMovesOn)
{
    sim.setMeasuredOverride(5.0f, 1.0f);
    Connect();
    SetRow(1, "CC", "1", "V", "6", "4", "0.05");
    SetRow(2, "CC", "1", "V", "6", "4", "0.05");
    engine->SetSelectedStep(2);
    engine->ButtonTestStepClick();
    ASSERT_TRUE(WaitIdle());
    ASSERT_EQ(sink.saves.size(), 1u);
    const AutoTestResultRow& row = sink.saves[0].rows[0];
    EXPECT_DOUBLE_EQ(row.Delay, 0.3);
    EXPECT_EQ(row.TestMode, QStringLiteral("CC"));
    EXPECT_DOUBLE_EQ(row.SetValue, 1);
    EXPECT_DOUBLE_EQ(row.RealValue, 5);
    EXPECT_EQ(row.Pass, QStringLiteral("Pass"));
    EXPECT_EQ(engine->SelectedStep(), 1);   // the last row was stepped: back to row 1
    // The row's command and Stop's input-off lie the wait apart (a lower bound only).
    double writtenAt = -1;
    double stoppedAt = -1;
    for (const SimRequest& r : sim.requests()) {
        if (r.function == 0x10 && r.commandCode == 1 && writtenAt < 0)
            writtenAt = r.timeMs;
        if (r.function == 0x10 && r.commandCode == 43)
            stoppedAt = r.timeMs;
    }
    ASSERT_GT(writtenAt, 0);
    EXPECT_GE(stoppedAt - writtenAt, 290);
    EXPECT_TRUE(shown.empty());
}

TEST_F(EngineJudging, RepeatModeCyclesUntilStopAndStoresNothing)
{
    Connect();
    SetRow(1, "CC", "1", "C", "2", "0", "0.1");
    SetRow(2, "CV", "12", "V", "30", "0", "0.1");
    engine->SetAutoTestRepeat(true);
    sim.clearLog();
    engine->ButtonTestRunClick();
    // Three writes of row 2 mean the cycle came round twice.
    ASSERT_TRUE(DelayMsUntil([&] { return Writes(sim.requests()).count("FLOAT 0A03 12") >= 3; }, 10000));
    EXPECT_EQ(model.Cell(2, TestColPass), QStringLiteral("Pass"));   // the cycle's last row was judged
    engine->ButtonTestStopClick();
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(sink.saves.empty());
    EXPECT_TRUE(shown.empty());
    const QStringList writes = WritesAfterHandBack();
    EXPECT_EQ(writes.mid(writes.size() - 2), (QStringList{"CMD 43", "CCBLOCK 0"}));
    EXPECT_TRUE(DelayMsUntil([&] { return !sim.state().inputOn; }, 3000));   // the off command may still be on its way
}

// Stop pressed while the k-th write of a run is waiting for the load's reply, and while
// the end of the run waits before its last judgement: the load ends with its input off
// and the console's value, nothing of the row follows the off command, nothing is stored.
class StopMidTick : public EngineOnSimulator, public ::testing::WithParamInterface<int> {};

TEST_P(StopMidTick, LoadEndsWithInputOffAndTheConsoleValue)
{
    const int stopAtWrite = GetParam();   // 0: during the end of the run
    Connect();
    SetRow(1, "CC", "2", "C", "3", "0", "0.1");
    SetRow(2, "CV", "12", "V", "30", "0", "0.1");
    sim.delayReplies(40);   // writes wait long enough to press Stop meanwhile
    sim.clearLog();
    bool pressed = false;
    QTimer presser;
    presser.setInterval(1);
    QObject::connect(&presser, &QTimer::timeout, [&] {
        if (pressed)
            return;
        const bool atWrite = stopAtWrite > 0 && AwaitingReply == 255 && Writes(sim.requests()).size() == stopAtWrite;
        const bool atEnd = stopAtWrite == 0 && !AutoTestRunning && engine->CurrentActivity() == Activity::Running;
        if (atWrite || atEnd) {
            pressed = true;
            engine->ButtonTestStopClick();
        }
    });
    presser.start();
    engine->ButtonTestRunClick();
    ASSERT_TRUE(WaitIdle(15000));
    presser.stop();
    ASSERT_TRUE(pressed);

    const QStringList writes = WritesAfterHandBack();
    ASSERT_GE(writes.size(), 2);
    EXPECT_EQ(writes.mid(writes.size() - 2), (QStringList{"CMD 43", "CCBLOCK 0"})) << writes.join(", ").toStdString();
    EXPECT_EQ(writes.count("CMD 43"), 1) << writes.join(", ").toStdString();
    EXPECT_TRUE(DelayMsUntil([&] { return !sim.state().inputOn; }, 3000));   // the off command may still be on its way
    EXPECT_EQ(sim.state().mode, SimMode::CC);
    EXPECT_FALSE(LoadStatus.InputOn);
    EXPECT_FALSE(AutoTestRunning);
    EXPECT_FALSE(SetValueBusy);
    EXPECT_TRUE(PollEnabled);
    EXPECT_FALSE(engine->TimerTest.isActive());
    EXPECT_TRUE(sink.saves.empty());
    EXPECT_TRUE(shown.empty());
}

// Writes of the run: 1-3 the first apply at Run (42, value, 1), 4-5 the first tick,
// 6-7 the second; 0 the end of the run.
INSTANTIATE_TEST_SUITE_P(EveryWrite, StopMidTick, ::testing::Values(1, 2, 3, 4, 5, 6, 7, 0));

class EngineFaults : public EngineOnSimulator {};

TEST_F(EngineFaults, AResultFileThatCannotBeOpenedKeepsTheGridAndWaitsForStop)
{
    sim.setMeasuredOverride(5.0f, 1.0f);
    Connect();
    sink.outcome = SaveResult::FileError;
    SetRow(1, "CC", "1", "V", "6", "4", "0.1");
    engine->ButtonTestRunClick();
    ASSERT_TRUE(DelayMsUntil([&] { return !shown.empty(); }, 10000));
    DelayMs(100);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, MessageKind::Error);
    EXPECT_EQ(shown[0].text, QStringLiteral("File error, save failed!"));
    EXPECT_EQ(engine->CurrentActivity(), Activity::Running);   // Stop still shown
    EXPECT_EQ(model.Cell(1, TestColPass), QStringLiteral("Pass"));
    EXPECT_TRUE(sim.state().inputOn);

    sim.clearLog();
    engine->ButtonTestStopClick();
    EXPECT_EQ(engine->CurrentActivity(), Activity::Idle);
    EXPECT_EQ(WritesAfterHandBack(), (QStringList{"CMD 43", "CCBLOCK 0"}));
    EXPECT_EQ(model.Cell(1, TestColPass), QStringLiteral("Pass"));
    EXPECT_EQ(shown.size(), 1u);
}

TEST_F(EngineFaults, ALinkLostMidRunStillEndsTheRunAndStoresEveryRow)
{
    sim.setMeasuredOverride(5.0f, 1.0f);
    Connect();
    for (int step = 1; step <= 4; ++step)
        SetRow(step, "CC", "1", "V", "6", "4", "0.1");
    sim.clearLog();
    engine->ButtonTestRunClick();
    ASSERT_TRUE(DelayMsUntil([&] { return engine->StepIndex() >= 3; }, 5000));
    sim.setUnplugged(true);
    ASSERT_TRUE(WaitIdle(20000));
    ASSERT_EQ(sink.saves.size(), 1u);
    EXPECT_EQ(sink.saves[0].rows.size(), 4);
    EXPECT_FALSE(shown.empty());
    EXPECT_FALSE(AutoTestRunning);
    EXPECT_TRUE(PollEnabled);
    sim.setUnplugged(false);
}

TEST_F(EngineFaults, RunAndStepRefuseToStartWithTheLinkDown)
{
    SetRow(1, "CC", "1", "V", "6", "4", "0.1");
    engine->ButtonTestRunClick();
    engine->ButtonTestStepClick();
    EXPECT_EQ(engine->CurrentActivity(), Activity::Idle);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, QStringLiteral("Communction failed,please retry it after debugging."));
    EXPECT_FALSE(AutoTestRunning);
    EXPECT_TRUE(sink.saves.empty());
}

TEST_F(EngineFaults, ClosingMidRunSwitchesTheInputOffAndWritesNothingMore)
{
    Connect();
    SetRow(1, "CC", "2", "C", "3", "0", "0.1");
    SetRow(2, "CV", "12", "V", "30", "0", "0.1");
    sim.delayReplies(40);
    sim.clearLog();
    bool closed = false;
    QTimer closer;
    closer.setInterval(1);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (!closed && SetValueBusy && AwaitingReply == 255) {   // inside a tick, a write on the line
            closed = true;
            AppClosing = true;
            PollEnabled = false;
            // The shutdown's own frames, as the main window's close marks them.
            LoadLink::ShutdownFrames own(*link);
            engine->StopForClose();
        }
    });
    closer.start();
    engine->ButtonTestRunClick();
    ASSERT_TRUE(DelayMsUntil([&] { return closed && !SetValueBusy; }, 10000));
    // The off command is on its way (closing does not wait for replies); then nothing more.
    ASSERT_TRUE(sim.waitFor([](const QList<SimRequest>& log) { return Writes(log).contains("CMD 43"); }, 3000));
    DelayMsUntil([] { return false; }, 300);
    const QStringList writes = Writes(sim.requests());
    EXPECT_EQ(writes.last(), QStringLiteral("CMD 43")) << writes.join(", ").toStdString();
    EXPECT_TRUE(DelayMsUntil([&] { return !sim.state().inputOn; }, 3000));   // the off command may still be on its way
    EXPECT_FALSE(PollEnabled);
    EXPECT_FALSE(engine->TimerTest.isActive());
    EXPECT_TRUE(sink.saves.empty());
}

} // namespace
