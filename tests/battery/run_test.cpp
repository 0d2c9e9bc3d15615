// Discharge runs against the simulated load's battery: what the load receives, when the
// run ends, which step is applied, and the rows in the result file.

#include "BatteryTestSupport.h"

#include "battery/BatteryPlot.h"

#include <qcustomplot.h>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

using namespace batterytest;

namespace {

// The writes from the first battery command on (the start-up's own writes left out).
QStringList RunWrites(const LoadSimulator& sim)
{
    // The link's own start-up and polling writes come before the run. Cutting at the first BATT
    // write, the capacity reset, keeps only what the run sent, and gives an empty list when no run
    // started.
    QStringList writes = Writes(sim.requests());
    const qsizetype first = writes.indexOf(QRegularExpression(QStringLiteral("BATT .*")));
    return first < 0 ? QStringList() : writes.mid(first);
}

// Turns the safe voltage off so the run time is the only end condition, and splits the total into
// fields: 3600 gives 1 h 0 min 0 s, and 0 gives all zeros.
void TimeOnly(BatteryTestParaStru& p, int seconds)
{
    p.CheckSafeVoltage = false;
    p.CheckRunTime = true;
    p.RunTimeH = seconds / 3600;
    p.RunTimeM = seconds / 60 % 60;
    p.RunTimeS = seconds % 60;
}

} // namespace

TEST_F(BatteryFixture, TheStartSequenceGoesOutInOrderAndARunTimeOfZeroEndsAtTheFirstCheck)
{
    OpenWindow([](BatteryTestParaStru& p) {
        TimeOnly(p, 0);
        p.CheckSaveTime = false;
        p.Rows[0] = {QStringLiteral("1.5"), QStringLiteral("10")};
    });
    sim.clearLog();
    Start();
    ASSERT_TRUE(BatteryTestRunning);
    Advance(10, [&] { return !BatteryTestRunning; });   // the check wants 0 s + 0.01 s
    // The order checked: capacity reset, step current, discharge command, input on, then input off
    // once the run ends.
    EXPECT_EQ(RunWrites(sim), (QStringList{"BATT 0 0", "FLOAT 0A01 1.5", "CMD 38", "CMD 42", "CMD 43"}));
    EXPECT_EQ(engine().LastEnd(), RunEnd::RunTime);
    EXPECT_EQ(form->LabelMonitorRunTime->text(), QStringLiteral("00:00:00"));
    EXPECT_TRUE(form->ButtonStart->isEnabled());
    EXPECT_FALSE(form->ButtonStop->isEnabled());
    // After the run, polling is back for the main window and the load's input is off.
    EXPECT_TRUE(PollEnabled);
    EXPECT_FALSE(sim.state().inputOn);
}

TEST_F(BatteryFixture, SafeVoltageStopsAtTheSafeVoltagePlusItsTolerance)
{
    OpenWindow([](BatteryTestParaStru& p) {
        p.SafeVoltage = 10;
        p.CheckSaveTime = false;
    });
    Start();
    ASSERT_TRUE(BatteryTestRunning);
    // The voltage half a second into the discharge, under load (below the open-circuit 12.6 V).
    const double startVoltage = form->LabelMonitorStartVoltage->text().toDouble();
    EXPECT_GT(startVoltage, 12.0);
    EXPECT_LT(startVoltage, 12.6);
    // 10.0002 V is above the 10.0001 V limit. The 300 ms wait lets the end-condition check run on
    // this reading before the run is checked.
    ReadingArrives(10.0002f, 1.0f);
    DelayMs(300);
    EXPECT_TRUE(BatteryTestRunning) << "10.0002 V is above 10 V + 0.0001 V";
    // Clearing the log here leaves only the stop's writes. Since the window stays open, that is
    // input off alone, with no console set value sent back.
    sim.clearLog();
    ReadingArrives(10.00005f, 1.0f);
    ASSERT_TRUE(DelayMsUntil([] { return !BatteryTestRunning; }, 2000));
    EXPECT_EQ(engine().LastEnd(), RunEnd::SafeVoltage);
    EXPECT_EQ(Writes(sim.requests()), QStringList{"CMD 43"});
}

TEST_F(BatteryFixture, ThreeStepsGoOneTwoThreeThenHoldOrRepeat)
{
    // The same fixture runs twice. Each pass stops the run and destroys the window so that the
    // next OpenWindow builds a fresh one.
    for (bool repeat : {false, true}) {
        SCOPED_TRACE(repeat ? "repeat on" : "repeat off");
        OpenWindow([repeat](BatteryTestParaStru& p) {
            TimeOnly(p, 3600);
            p.CheckSaveTime = false;
            p.CheckTestRepeat = repeat;
            p.TestStepTotal = 3;
            p.Rows[0] = {QStringLiteral("1"), QStringLiteral("2")};
            p.Rows[1] = {QStringLiteral("2"), QStringLiteral("2")};
            p.Rows[2] = {QStringLiteral("3"), QStringLiteral("2")};
        });
        sim.clearLog();
        Start();
        ASSERT_TRUE(BatteryTestRunning);
        auto stepCurrents = [&] {
            QStringList currents;
            for (const QString& w : Writes(sim.requests()))
                if (w.startsWith(QLatin1String("FLOAT 0A01 ")))
                    currents << w.mid(11);
            return currents;
        };
        // A step is not left before its time on the run's clock, however long the wait.
        DelayMs(300);
        EXPECT_EQ(stepCurrents(), QStringList{"1"});
        // Five 2 s moves of the clock, each waiting for a new step current. With repeat that gives
        // 1 + 5 = 6 writes. Without it, no write follows step 3, so the wait accepts three and
        // returns at once instead of timing out.
        for (int step = 0; step < 5; ++step) {
            const qsizetype before = stepCurrents().size();
            Advance(2000, [&] { return stepCurrents().size() > before || (!repeat && before >= 3); });
        }
        if (repeat)
            EXPECT_EQ(stepCurrents(), (QStringList{"1", "2", "3", "1", "2", "3"}));
        else
            EXPECT_EQ(stepCurrents(), (QStringList{"1", "2", "3"}));
        // Every step current is followed by the battery discharge command.
        const QStringList writes = Writes(sim.requests());
        for (qsizetype i = 0; i < writes.size(); ++i) {
            if (writes[i].startsWith(QLatin1String("FLOAT 0A01 "))) {
                EXPECT_EQ(writes.value(i + 1), QStringLiteral("CMD 38"));
            }
        }
        // Both passes end on step 3 at 3 A: with repeat it is the sixth write, and without it the
        // step is held.
        EXPECT_EQ(engine().StepIndex(), 3);
        EXPECT_EQ(sim.state().setCurrent, 3.0f);
        form->ButtonStopClick();
        form.reset();
    }
}

// The interval comes from the defaults OpenWindow writes, which give one row per second here.
TEST_F(BatteryFixture, OneSecondLoggingStampsStartPlusOneAndResynchronisesAfterAStall)
{
    OpenWindow([](BatteryTestParaStru& p) { TimeOnly(p, 3600); });
    Start();
    ASSERT_TRUE(BatteryTestRunning);
    EXPECT_TRUE(BatteryRows(DbPath()).isEmpty()) << "no row before the first interval";
    // The first row is stamped one interval after the start, not at the tick that wrote it.
    Advance(1000, [&] { return engine().RowsWritten() == 1; });
    // After five seconds the schedule is more than two seconds behind, so the second row takes the
    // clock's time, start + 6 s.
    Advance(5000, [&] { return engine().RowsWritten() == 2; });   // a five-second stall
    // Back in pace, the third row is one interval later: start + 7 s.
    Advance(1000, [&] { return engine().RowsWritten() == 3; });
    form->ButtonStopClick();
    const QStringList rows = BatteryRows(DbPath());
    ASSERT_EQ(rows.size(), 3);
    EXPECT_TRUE(rows[0].startsWith(QStringLiteral("2026-03-05 14:10:01|")));
    EXPECT_TRUE(rows[1].startsWith(QStringLiteral("2026-03-05 14:10:06|"))) << "taken from the clock after the stall";
    EXPECT_TRUE(rows[2].startsWith(QStringLiteral("2026-03-05 14:10:07|")));
    // Readings as the load gave them: 4 and 5 decimals, the current of the step.
    const QStringList fields = rows[2].split(QLatin1Char('|'));
    EXPECT_EQ(fields[2], QStringLiteral("1.0000"));
    EXPECT_EQ(fields[1], QString::number(fields[1].toDouble(), 'f', 4));
    EXPECT_EQ(fields[3].section(QLatin1Char('.'), 1).size(), 5);
    // About 7 s at 1 A is 7 / 3600 ≈ 0.0019 Ah.
    EXPECT_GT(fields[3].toDouble(), 0.0015) << "the load counted about 7 s at 1 A";
}

// The start-voltage row is stamped at the run's start and carries the idle voltage read before the
// start. Stopping at once leaves it as the only row.
TEST_F(BatteryFixture, TheStartVoltageRowComesFirstWithNoCurrentAndNoCapacity)
{
    OpenWindow([](BatteryTestParaStru& p) {
        TimeOnly(p, 3600);
        p.CheckSaveStartVoltage = true;
    });
    const double before = LoadStatus.Voltage;
    Start();
    ASSERT_TRUE(BatteryTestRunning);
    form->ButtonStopClick();
    const QStringList rows = BatteryRows(DbPath());
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0], QStringLiteral("2026-03-05 14:10:00|%1|0.0000|0.00000").arg(before, 0, 'f', 4));
}

// The 45 V start and 20 V end match the earlier rule test. Each reading is put in place first,
// then the end-condition check is called directly, so it is judged exactly once and at a known
// clock time.
TEST_F(BatteryFixture, ACapacitorFrom45To20VoltsAtOneAmpereIn25SecondsIsOneFarad)
{
    OpenWindow([](BatteryTestParaStru& p) {
        TimeOnly(p, 3600);
        p.CheckSaveTime = false;
        p.CheckCapacitor = true;
    });
    // An idle reading above 45 V, so the run starts above the measurement's start voltage.
    ReadingArrives(46.0f, 0.0f);
    Start();
    ASSERT_TRUE(BatteryTestRunning);
    ReadingArrives(45.5f, 1.0f);
    engine().TimerTestEndConditionTimer();
    EXPECT_EQ(engine().Capacitor().phase, 0);
    ReadingArrives(44.99995f, 1.0f);   // below 45.0001 V: the measurement begins
    engine().TimerTestEndConditionTimer();
    ASSERT_EQ(engine().Capacitor().phase, 1);
    clock.Advance(12500);
    ReadingArrives(32.5f, 1.0f);
    engine().TimerTestEndConditionTimer();
    EXPECT_DOUBLE_EQ(form->iAnalogCapTime->value(), 12.5);
    clock.Advance(12500);
    // After 25 s at 1 A, falling from 45 V to 20 V: 25 × 1 / 25 = 1 F.
    ReadingArrives(20.0f, 1.0f);
    engine().TimerTestEndConditionTimer();
    EXPECT_EQ(engine().Capacitor().phase, 2);
    EXPECT_DOUBLE_EQ(form->iAnalogCapTime->value(), 25.0);
    EXPECT_DOUBLE_EQ(form->iAnalogCapacity->value(), 1.0);
    // The measurement never ends the run, and later readings leave the fields alone.
    clock.Advance(5000);
    ReadingArrives(15.0f, 1.0f);
    engine().TimerTestEndConditionTimer();
    EXPECT_TRUE(BatteryTestRunning);
    EXPECT_DOUBLE_EQ(form->iAnalogCapTime->value(), 25.0);
}

// Two passes, with the console's input off and then on. Closing switches the load's input to match
// the console (CMD 42 on, CMD 43 off). It then has the console send its set value again, which is
// CCBLOCK 2.5 because of PresetI in CC mode.
TEST_F(BatteryFixture, ClosingDuringARunGivesTheLoadBackTheConsolesInputAndSetValue)
{
    for (bool consoleInputOn : {false, true}) {
        SCOPED_TRACE(consoleInputOn ? "console input on" : "console input off");
        LoadStatus.InputOn = consoleInputOn;
        LoadStatus.PresetI = 2.5;
        console->SetLoadOperationMode(ModeCC);
        OpenWindow([](BatteryTestParaStru& p) { TimeOnly(p, 3600); });
        Start();
        ASSERT_TRUE(BatteryTestRunning);
        Advance(1000, [&] { return engine().RowsWritten() >= 1; });
        sim.clearLog();
        form->close();
        EXPECT_FALSE(BatteryTestRunning);
        EXPECT_EQ(Writes(sim.requests()),
                  (QStringList{consoleInputOn ? "CMD 42" : "CMD 43", "CCBLOCK 2.5"}));
        EXPECT_EQ(sim.state().inputOn, consoleInputOn);
        EXPECT_TRUE(PollEnabled);
        form.reset();
    }
}

// With no run, closing neither writes to the load nor asks the console to send its set value.
TEST_F(BatteryFixture, ClosingWithoutEverStartingSendsNothing)
{
    OpenWindow();
    sim.clearLog();
    form->close();
    form.reset();
    EXPECT_TRUE(Writes(sim.requests()).isEmpty());
    EXPECT_EQ(host->resends, 0);
}

TEST_F(BatteryFixture, AResultFolderThatCannotBeMadeEndsTheStartWithTheFileErrorAndBackToIdle)
{
    // Making the result folder fails because a plain file already has its name.
    QFile blocker(dir.filePath(QStringLiteral("Battery")));   // a file where the folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    OpenWindow([](BatteryTestParaStru& p) { TimeOnly(p, 3600); });
    sim.clearLog();
    Start();
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("File error, save failed!")));
    EXPECT_FALSE(BatteryTestRunning);
    // The store is opened after the discharge command but before input-on, so its failure leaves
    // only the input-off write.
    EXPECT_EQ(RunWrites(sim), (QStringList{"BATT 0 0", "FLOAT 0A01 1", "CMD 38", "CMD 43"}))
        << "the input is never switched on and ends off";
    EXPECT_TRUE(form->ButtonStart->isEnabled());
    EXPECT_FALSE(form->ButtonStop->isEnabled());
    EXPECT_TRUE(PollEnabled);
}

TEST_F(BatteryFixture, StopOrCloseDuringTheStartSequenceNeverLeavesTheRunFlagSet)
{
    struct Case {
        const char* name;
        bool close;
        QStringList tail;
    };
    // The close case expects the console's set value at the end, so the preset and mode are set
    // once for both passes.
    LoadStatus.PresetI = 2.5;
    console->SetLoadOperationMode(ModeCC);
    for (const Case& c : {Case{"stop", false, {"CMD 43"}}, Case{"close", true, {"CMD 43", "CCBLOCK 2.5"}}}) {
        SCOPED_TRACE(c.name);
        OpenWindow([](BatteryTestParaStru& p) { TimeOnly(p, 3600); p.CheckSaveTime = false; });
        sim.clearLog();
        // The request arrives while the start sequence waits for the load: right after the
        // load has taken the capacity reset, before the current and the input-on command.
        bool requested = false;
        // The queued connection makes the stop or close run from the event loop while the start
        // waits for the load's reply, not inside the simulator's signal.
        QMetaObject::Connection hook = QObject::connect(&sim, &LoadSimulator::requestServed, form.get(), [&] {
            // Fires once, and only when the capacity reset is the first write since clearLog, so
            // it is known to be the start's own request.
            if (requested || Writes(sim.requests()).value(0) != QLatin1String("BATT 0 0"))
                return;
            requested = true;
            if (c.close)
                form->close();
            else
                form->ButtonStopClick();
        }, Qt::QueuedConnection);
        Start();
        // Disconnecting keeps later served requests, in this pass or the next, from calling the
        // handler again.
        QObject::disconnect(hook);
        EXPECT_TRUE(DelayMsUntil([&] { return requested && !BatteryTestRunning && !engine().IsStarting(); }, 3000));
        EXPECT_TRUE(requested);
        EXPECT_FALSE(BatteryTestRunning);
        EXPECT_FALSE(engine().IsStarting());
        const QStringList writes = RunWrites(sim);
        EXPECT_FALSE(writes.contains(QStringLiteral("CMD 42"))) << writes.join(QLatin1Char(',')).toStdString();
        EXPECT_FALSE(writes.contains(QStringLiteral("CMD 38"))) << "the load never starts discharging";
        // Whatever came before, the writes must end with input off, and closing must also end with
        // the console's set value.
        EXPECT_EQ(writes.mid(writes.size() - c.tail.size()), c.tail) << writes.join(QLatin1Char(',')).toStdString();
        EXPECT_TRUE(PollEnabled);
        EXPECT_FALSE(engine().TimerSaveTime.isActive() || engine().TimerTestEndCondition.isActive());
        form.reset();
    }
}

TEST_F(BatteryFixture, CancelWhileTheStartWaitsForTheLineLeavesPollingRunning)
{
    // A slow load: the start waits for the poll on the line, and Cancel comes meanwhile.
    OpenWindow([](BatteryTestParaStru& p) { TimeOnly(p, 3600); p.CheckSaveTime = false; });
    // Each reply now comes 150 ms late, which leaves time for Cancel while the start waits.
    sim.delayReplies(150);
    // Start while a poll is on the line: the start waits for it, and Cancel comes meanwhile.
    // The poll must be one the load received after the delay was set, or its reply could
    // come before the Cancel.
    sim.clearLog();
    ASSERT_TRUE(DelayMsUntil([this] { return AwaitingReply != 0 && !sim.requests().isEmpty(); }, 3000));
    // Cleared again so that only writes sent after this point are checked.
    sim.clearLog();
    // With the form as context, the single shot is dropped if the window is destroyed first. 30 ms
    // lands inside the 150 ms wait.
    QTimer::singleShot(30, form.get(), [this] { form->ButtonCancelClick(); });
    Start();
    EXPECT_FALSE(engine().IsStarting());
    EXPECT_FALSE(BatteryTestRunning);
    EXPECT_EQ(Writes(sim.requests()), QStringList()) << "no command reached the load";
    form.reset();

    // The main window's polling goes on: fresh reads reach the load.
    sim.clearLog();
    // With the window gone, at least three requests within 3 s show that polling still reaches the
    // load.
    EXPECT_TRUE(sim.waitFor([](const QList<SimRequest>& log) { return log.size() >= 3; }, 3000))
        << "requests after the cancel: " << sim.requests().size();
    EXPECT_TRUE(PollEnabled);
}

// Each bad setting gives exactly one message, sends nothing to the load and leaves Start enabled.
// Steps of 0 A and -2 A both read as 0 A. A 20 V safe voltage is above the simulated battery's
// voltage.
TEST_F(BatteryFixture, BadSettingsAreRefusedBeforeAnythingReachesTheLoad)
{
    struct Case {
        const char* name;
        std::function<void(BatteryTestParaStru&)> setup;
        QString message;
    };
    const QList<Case> cases = {
        {"no end condition", [](BatteryTestParaStru& p) { p.CheckSafeVoltage = false; },
         QStringLiteral("At least choose one termination condition!")},
        {"no step with a current",
         [](BatteryTestParaStru& p) {
             p.TestStepTotal = 2;
             p.Rows[0] = {QStringLiteral("0"), QStringLiteral("1")};
             p.Rows[1] = {QStringLiteral("-2"), QStringLiteral("1")};
         },
         QStringLiteral("The discharge list has no step with a current above 0 A")},
        {"safe voltage above the battery", [](BatteryTestParaStru& p) { p.SafeVoltage = 20; },
         QStringLiteral("is not above the safe voltage (20.0000 V)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        OpenWindow(c.setup);
        sim.clearLog();
        Start();
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].contains(c.message)) << messages[0].toStdString();
        EXPECT_TRUE(Writes(sim.requests()).isEmpty());
        EXPECT_FALSE(BatteryTestRunning);
        EXPECT_TRUE(form->ButtonStart->isEnabled());
        form.reset();
    }
}

TEST_F(BatteryFixture, ALostLinkLeavesAGapInTheLogAndTheRunGoesOn)
{
    OpenWindow([](BatteryTestParaStru& p) { TimeOnly(p, 3600); });
    Start();
    ASSERT_TRUE(BatteryTestRunning);
    Advance(1000, [&] { return engine().RowsWritten() == 1; });
    // Unplugging makes replies stop until the link reports CommOK false.
    sim.setUnplugged(true);
    ASSERT_TRUE(DelayMsUntil([] { return !CommOK; }, 3000));
    for (int s = 0; s < 4; ++s)
        Advance(1000);
    // Four more seconds pass with the link down, but no reading is fresh, so no row is written.
    EXPECT_EQ(engine().RowsWritten(), 1) << "no rows from stale readings";
    EXPECT_TRUE(BatteryTestRunning);
    sim.setUnplugged(false);
    // The first row after the link is back is stamped with the clock: the log shows the gap.
    ASSERT_TRUE(DelayMsUntil([&] { return engine().RowsWritten() == 2; }, 3000));
    EXPECT_TRUE(CommOK);
    form->ButtonStopClick();
    const QStringList rows = BatteryRows(DbPath());
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows[0].startsWith(QStringLiteral("2026-03-05 14:10:01|")));
    EXPECT_TRUE(rows[1].startsWith(QStringLiteral("2026-03-05 14:10:05|")));
}

TEST_F(BatteryFixture, TheWindowFollowsTheRunReadoutsAndPlot)
{
    OpenWindow([](BatteryTestParaStru& p) { TimeOnly(p, 3600); p.CheckSaveTime = false; });
    Start();
    ASSERT_TRUE(BatteryTestRunning);
    EXPECT_FALSE(form->ButtonStart->isEnabled());
    EXPECT_FALSE(form->ButtonReport->isEnabled());
    EXPECT_TRUE(form->ButtonStop->isEnabled());
    // One minute at 1 A is 60 / 3600 ≈ 0.0167 Ah, just over 0.016.
    Advance(60000, [&] { return LoadStatus.Capacity > 0.016; });   // a minute at 1 A
    ASSERT_TRUE(DelayMsUntil([&] { return form->LabelMonitorCapacity->text().toDouble() > 0.016; }, 2000));
    // The readings that follow reach the readouts and the plot.
    ASSERT_TRUE(DelayMsUntil([&] { return form->Plot()->pointCount() > 3; }, 2000));
    // Called directly so the run-time readout reflects the clock's 60 s now, instead of waiting
    // for the timer.
    engine().TimerGetRunTimeTimer();
    EXPECT_EQ(form->LabelMonitorRunTime->text(), QStringLiteral("00:01:00"));
    EXPECT_EQ(form->LabelMonitorCurrent->text(), QStringLiteral("1.0000"));
    EXPECT_GT(form->Plot()->pointCount(), 3);
    form->Plot()->redrawNow();
    // The plot's x axis is the capacity, from 0 up to about the latest reading.
    EXPECT_NEAR(form->Plot()->canvas()->xAxis->range().upper, LoadStatus.Capacity, 0.002);
    EXPECT_DOUBLE_EQ(form->Plot()->canvas()->xAxis->range().lower, 0);
}

namespace {

// The result store, with chosen appends failing as a full disk would make them fail.
class FailingLog : public BatteryRowLog {
public:
    // Passes every call through to the real result store, except the appends whose 1-based count
    // is listed in failing. Those fail with a disk-full text and write nothing.
    explicit FailingLog(const QString& folder) : store_(folder) {}
    bool Open(const QString& name, QString* error) override { return store_.Open(name, error); }
    bool IsOpen() const override { return store_.IsOpen(); }
    bool Append(const BatteryResultRow& row, QString* error) override
    {
        ++appends;
        if (failing.contains(appends)) {
            *error = QStringLiteral("database or disk is full");
            return false;
        }
        return store_.Append(row, error);
    }
    void Close() override { store_.Close(); }
    QList<int> failing;
    int appends = 0;

private:
    ResultStoreRowLog store_;
};

} // namespace

TEST_F(BatteryFixture, AFailedRowDoesNotEndLoggingAndTheOperatorIsToldOnce)
{
    FailingLog log(dir.path());
    // Appends 2 and 3 fail, so only rows 1 and 4 reach the file, stamped start + 1 s and start + 4
    // s.
    log.failing = {2, 3};
    OpenWindow([](BatteryTestParaStru& p) { TimeOnly(p, 3600); }, &log);
    Start();
    ASSERT_TRUE(BatteryTestRunning);
    // Each of the four seconds waits until exactly that many appends have been tried.
    for (int s = 1; s <= 4; ++s)
        Advance(1000, [&] { return log.appends == s; });
    // The message is shown once the logging tick is over.
    ASSERT_TRUE(DelayMsUntil([&] { return !messages.isEmpty(); }, 3000));
    form->ButtonStopClick();
    const QStringList rows = BatteryRows(DbPath());
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows[0].startsWith(QStringLiteral("2026-03-05 14:10:01|")));
    EXPECT_TRUE(rows[1].startsWith(QStringLiteral("2026-03-05 14:10:04|")));
    EXPECT_EQ(engine().RowsNotWritten(), 2);
    EXPECT_EQ(form->LabelRowsNotWritten->text(), QStringLiteral("Rows not written: 2"));
    EXPECT_TRUE(form->LabelRowsNotWritten->isVisibleTo(form.get()));
    // Two failed rows give a single warning, with the store's error text in it.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(kinds[0], MessageKind::Warning);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("database or disk is full")));
    form.reset();   // before the log it uses
}
