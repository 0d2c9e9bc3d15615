// One owner of the load at a time, in the main window against the simulated load: every
// run refuses a second one (and the console's own input) and goes on undisturbed; a link
// pulled out and plugged back during a run keeps the window locked and the other runs out,
// and once the run ends polling is alive and the window free.
#include "app/DataStru.h"
#include "app/FeatureParaFiles.h"
#include "app/FeatureParaStru.h"
#include "app/Messages.h"
#include "app/Waits.h"
#include "autotest/AutoTestEngine.h"
#include "autotest/AutoTestPage.h"
#include "autotest/TestTableModel.h"
#include "autotest/TestTableRules.h"
#include "battery/BatteryRunEngine.h"
#include "battery/BatteryTest_Unit.h"
#include "console/ConsoleController.h"
#include "console/ConsoleView.h"
#include "console/ModeController.h"
#include "console/SwitchController.h"
#include "control/ConsoleFlags.h"
#include "control/LoadControl.h"
#include "program/ProgramEditor.h"
#include "program/ProgramRunEngine.h"
#include "program/ProgramTableModel.h"
#include "quick/DynamicModeController.h"
#include "quick/QuickScanEngine.h"
#include "quick/QuickSetPage.h"
#include "shell/MainForm_unit.h"
#include "sim/LoadSimulator.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/support/SimWire.h"
#include "ui/Knob.h"
#include "ui/SwitchImage.h"

#include <QPushButton>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace {

// The fixture runs the main form against the simulated load. `runs` lists every feature that can
// take the load, each with a way to start it, check that it is running, and stop it.
class OneOwner : public ::testing::Test, public shelltest::ShellFixture {
protected:
    // Each Run has a name for traces, the owner it should register, and three callbacks that drive
    // the real form's controls.
    struct Run {
        const char* name;
        LoadOwner owner;
        std::function<void()> start;
        std::function<bool()> running;
        std::function<void()> stop;
    };

    void SetUp() override
    {
        // The message handler records the text of every message in `refusals`. It answers Yes to
        // confirmations and Ok to everything else, so no dialog blocks a run.
        SetUpShell();
        ResetFeatureParaState();
        // Confirmations (the transient's "switch the input on?") are answered Yes.
        SetMessageHandler([this](MessageKind kind, const QString&, const QString& text) {
            refusals << text;
            return kind == MessageKind::Confirmation ? MessageAnswer::Yes : MessageAnswer::Ok;
        });
        startLoad(QStringLiteral("OperationMode=2\r\n[DynamicPara]\r\nLevelA1=1\r\nWidthA1=10\r\nRising1=0.5\r\n"
                                 "LevelB1=2\r\nWidthB1=10\r\nFalling1=0.5\r\n"));
        // The simulated load starts in CC, so the tests can expect LoadStatus.Mode to stay ModeCC
        // while the console's mode click is ignored.
        sim->editState([](SimLoadState& s) { s.mode = SimMode::CC; });
        createForm();
        form->show();
        // The link must be up before the runs are built and started.
        ASSERT_TRUE(waitForLink());
        BuildRuns();
    }
    void TearDown() override
    {
        // Any run still going, for instance after a failed assertion, is stopped first. The
        // battery form is then destroyed before the shell is torn down.
        for (const Run& run : runs)
            if (run.running())
                run.stop();
        battery.reset();
        TearDownShell();
        ResetFeatureParaState();
    }

    void BuildRuns()
    {
        // The callbacks capture references to engines owned by `form`, so `runs` is only usable
        // while the form lives.
        QuickScanEngine& scan = form->Quick().Scan();
        DynamicModeController& dynamic = form->Quick().Dynamic();
        ProgramRunEngine& program = form->ProgramRun();
        AutoTestEngine& test = form->AutoTest().Engine();
        runs = {
            {"scan", LoadOwner::QuickScan,
             [&scan] { scan.ButtonVoltageRunClick(ScanModeParaStru{1, 5, 0.01, 0.3}); },
             [] { return ScanRunning; }, [&scan] { scan.ButtonVoltageStopClick(); }},
            {"transient", LoadOwner::Transient, [&dynamic] { dynamic.SetLoadDynamicMode(1); },
             [&dynamic] { return dynamic.IsRunning(); }, [&dynamic] { dynamic.ButtonDynamicStopClick(); }},
            {"LIST", LoadOwner::Program,
             [this, &program] {
                 ProgramEditor& editor = form->ProgramTables();
                 editor.SetRunListModeIndex(2);   // loop: runs until stopped
                 editor.bsComboBoxProgramStepTotalChange(1);
                 for (int row = 1; row <= 2; ++row) {
                     // Rows 1 and 2 get set values 1 and 2, each with a delay of 0.3.
                     editor.Model().SetText(row, ProgramTableModel::ColumnSet, QString::number(row));
                     editor.Model().SetText(row, ProgramTableModel::ColumnDelay, QStringLiteral("0.3"));
                 }
                 program.ButtonProgramRunClick();
             },
             [&program] { return program.IsRunning(); }, [&program] { program.ButtonProgramStopClick(); }},
            {"Go/NoGo", LoadOwner::AutoTest,
             [this, &test] {
                 TestTableModel& model = form->AutoTest().Model();
                 model.SetStepCount(1);
                 // The cells are indexed from column 1 (cells[column - 1]), and the actual-value
                 // column is skipped, so the order must match TestColMode to TestColDelay.
                 const QString cells[] = {"CC", "1", "V", "", "100", "0", "0.3"};
                 for (int column = TestColMode; column <= TestColDelay; ++column)
                     if (column != TestColActual)
                         model.SetCell(1, column, cells[column - 1]);
                 // With repeat on, the test keeps running until it is stopped.
                 test.SetAutoTestRepeat(true);
                 test.ButtonTestRunClick();
             },
             [&test] { return test.CurrentActivity() == AutoTestEngine::Activity::Running; },
             [&test] {
                 test.ButtonTestStopClick();
                 // Stopping waits up to 5 s for the engine to reach Idle, so the next check sees
                 // the run finished.
                 DelayMsUntil([&test] { return test.CurrentActivity() == AutoTestEngine::Activity::Idle; }, 5000);
             }},
            {"battery", LoadOwner::Battery,
             [this] {
                 BatteryTestParaStru para;
                 // One battery row is written to the parameter file with an empty name before
                 // starting. The battery form is created once and reused for later starts.
                 para.Rows[0] = {QStringLiteral("1"), QStringLiteral("10")};
                 para.CheckSaveTime = false;
                 WriteBatteryTestPara(QString(), para);
                 if (!battery)
                     battery = std::make_unique<TBatteryTestForm>(form->Link(), *form);
                 battery->ButtonStartClick();
             },
             [this] { return battery && battery->Engine().IsRunning(); },
             [this] { battery->ButtonStopClick(); }},
        };
    }

    // The controls a running feature locks (it keeps only its own panel usable).
    bool ConsoleLocked() const { return !form->Console().View().iKnobVCRP->isEnabled(); }
    // The battery button is found by its object name. Whether it is enabled shows if a second run
    // could be opened from the window.
    QPushButton* BatteryButton() const { return form->findChild<QPushButton*>(QStringLiteral("ImageButtonSystemBattery")); }

    std::unique_ptr<TBatteryTestForm> battery;
    std::vector<Run> runs;
    QStringList refusals;   // every message shown
};

TEST_F(OneOwner, EveryRunRefusesEveryOtherAndTheConsoleAndGoesOnUndisturbed)
{
    // For each run: start it, check that the console's input is ignored, check that every other
    // run is refused, check that the run's writes keep reaching the load, then stop it.
    for (const Run& first : runs) {
        SCOPED_TRACE(first.name);
        first.start();
        ASSERT_TRUE(first.running()) << refusals.join(QLatin1Char('|')).toStdString();
        refusals.clear();
        // The input state is saved so the test can compare it after the three console attempts.
        const bool inputBefore = LoadStatus.InputOn;

        // The console's own input does nothing while the run holds the load.
        Knob* knob = form->Console().View().iKnobVCRP;
        // Three console inputs are tried: the knob moved to 7.77 with its finish signal emitted, a
        // press on the input lever, and a CW mode click.
        knob->setPosition(7.77);
        emit knob->positionChangeFinished();
        form->Console().Switches().ImageOutputStateMouseDown(Qt::LeftButton);
        form->Console().Modes().OperationModeClick(ModeCW);
        EXPECT_EQ(LoadStatus.InputOn, inputBefore);
        EXPECT_EQ(LoadStatus.Mode, ModeCC);
        EXPECT_NE(LoadStatus.PresetI, 7.77);
        // The knob goes back to the applied PresetI instead of keeping the refused 7.77.
        EXPECT_EQ(knob->position(), LoadStatus.PresetI) << "the knob shows what was applied";

        // Each other run is refused with the name of the one that holds the load.
        for (const Run& second : runs) {
            if (&second == &first)
                continue;
            SCOPED_TRACE(second.name);
            refusals.clear();
            second.start();
            EXPECT_FALSE(second.running());
            // Each refusal is exactly one message: LoadBusyText for the holding owner in language
            // 1.
            EXPECT_EQ(refusals, QStringList{LoadBusyText(first.owner, 1)});
            EXPECT_TRUE(first.running()) << "the first run goes on";
            EXPECT_EQ(LoadControl::Of(form->Link()).Holder(), first.owner);
        }
        // The first run still drives the load: its writes go on reaching it.
        sim->clearLog();
        // For the battery and transient runs this write check is left out. The other runs must
        // show at least one write within 5 s.
        if (first.owner != LoadOwner::Battery && first.owner != LoadOwner::Transient) {
            EXPECT_TRUE(sim->waitFor([](const QList<SimRequest>& log) { return !simwire::Writes(log).isEmpty(); }, 5000));
        }
        // The refused 7.77 never appears among the set values the load received.
        EXPECT_FALSE(simwire::SetValues(sim->requests()).contains(7.77));

        first.stop();
        ASSERT_FALSE(first.running());
        // After the stop, no owner holds the load.
        EXPECT_FALSE(LoadControl::Of(form->Link()).IsHeld());
    }
}

TEST_F(OneOwner, ALinkPulledDuringARunKeepsTheLockAndPollingLivesAfterTheRun)
{
    for (const Run& run : runs) {
        SCOPED_TRACE(run.name);
        run.start();
        ASSERT_TRUE(run.running()) << refusals.join(QLatin1Char('|')).toStdString();
        const bool locked = ConsoleLocked();
        // The battery button must be disabled unless the run is the battery one; for a battery run
        // either state passes.
        EXPECT_FALSE(BatteryButton()->isEnabled() && run.owner != LoadOwner::Battery);

        // The adapter is pulled and plugged back; the link starts up again by itself.
        sim->removePortFor(800);
        // The test waits for the port to close, then up to 20 s for it to reopen with comm OK and
        // no reconnect still going. A failure prints the link's whole state.
        ASSERT_TRUE(DelayMsUntil([&] { return !form->Link().IsPortOpen(); }, 5000));
        ASSERT_TRUE(DelayMsUntil([&] { return form->Link().IsPortOpen() && CommOK && !form->Link().IsReconnecting(); },
                                 20000))
            << "port open " << form->Link().IsPortOpen() << ", comm ok " << CommOK << ", reconnecting "
            << form->Link().IsReconnecting() << ", port present " << sim->isPortPresent() << ", status "
            << form->Link().StatusBarCommText().toStdString();
        EXPECT_TRUE(run.running()) << "the run goes on";
        EXPECT_EQ(ConsoleLocked(), locked) << "the window stays as the run locked it";
        EXPECT_FALSE(BatteryButton()->isEnabled()) << "the link restart opened no way to a second run";
        refusals.clear();
        if (run.owner != LoadOwner::Battery) {
            // runs.back() is the battery run. It is only tried when the battery run is not already
            // the holder, since a battery run's refusal is not checked here.
            runs.back().start();
            EXPECT_EQ(refusals, QStringList{LoadBusyText(run.owner, 1)});
            EXPECT_TRUE(run.running());
        }

        run.stop();
        ASSERT_FALSE(run.running());
        // After the stop, the console knob and the battery button are both usable again, and at
        // least three reads within 5 s show that polling restarted.
        EXPECT_FALSE(ConsoleLocked());
        EXPECT_TRUE(BatteryButton()->isEnabled());
        sim->clearLog();
        EXPECT_TRUE(sim->waitFor([](const QList<SimRequest>& log) { return simwire::Reads(log) >= 3; }, 5000))
            << "polling is alive after the run";
    }
}

} // namespace
