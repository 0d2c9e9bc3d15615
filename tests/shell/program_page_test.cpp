// The Program page in the main window: a program run and the window lock as the operator
// sees them, the table on show in a saved configuration, closing the window during a
// run, and the page's screenshots (written when TAUREX_SCREENSHOT_DIR is set).
#include "app/DataStru.h"
#include "app/IniFile.h"
#include "app/Messages.h"
#include "app/Waits.h"
#include "control/ConsoleFlags.h"
#include "console/ConsoleView.h"
#include "program/ProgramEditor.h"
#include "program/ProgramPage.h"
#include "program/ProgramPreviewPlot.h"
#include "program/ProgramRunEngine.h"
#include "program/ProgramTableModel.h"
#include "shell/MainForm_unit.h"
#include "shell/TerminationSignals.h"
#include "sim/LoadSimulator.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>

namespace {

// This fixture runs the real main window on a simulated load. It sets up the shared state, the
// message handler and the parameter file itself.
class ProgramPageInWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Shared state and console flags are reset both before and after each test, so tests do
        // not see each other's globals.
        ResetSharedState();
        ResetConsoleFlags();
        ASSERT_TRUE(folder.isValid());
        // Every message is recorded in shown and answered Ok, so no dialog can block a test.
        SetMessageHandler([this](MessageKind, const QString&, const QString& text) {
            shown << text;
            return MessageAnswer::Ok;
        });
    }
    void TearDown() override
    {
        // The window is destroyed first, while the simulated load it is linked to is still
        // running.
        form.reset();
        sim.stop();
        SetMessageHandler({});
        ResetSharedState();
        ResetConsoleFlags();
    }

    // The window on the simulated load in CC mode, in the given language, on the Program page.
    void Open(int language, bool inputOn = false)
    {
        ASSERT_TRUE(sim.start());
        // The load starts in CC with a set current of 1. inputOn decides whether it draws current
        // during a run.
        sim.editState([inputOn](SimLoadState& s) {
            s.mode = SimMode::CC;
            s.setCurrent = 1;
            s.inputOn = inputOn;
        });
        QFile ini(QDir(folder.path()).filePath(QStringLiteral("syscfg.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // Language 0 writes ManualLanguage=0 (Chinese), and any other value writes 1 (English).
        ini.write(QStringLiteral("[SystemPara]\r\nCommPort=%1\r\nAutoDetectLanguage=0\r\nManualLanguage=%2\r\n"
                                 "OperationMode=2\r\n")
                      .arg(sim.portPath())
                      .arg(language == 0 ? 0 : 1)
                      .toUtf8());
        ini.close();
        form = std::make_unique<TMainForm>(folder.path());
        form->resize(1500, 950);
        form->show();
        // This waits up to 5 s for both the link and the polling before switching to the Program
        // page.
        ASSERT_TRUE(DelayMsUntil([] { return CommOK && PollEnabled; }, 5000));
        form->SetPageControlShow(1);
    }

    void Fill(const QList<QPair<QString, QString>>& steps)
    {
        ProgramEditor& editor = form->ProgramTables();
        // The combo takes an index one below the step count, so two steps select index 1. The
        // saved-configuration test reads that 1 back as CC_ProgramStepTotalIndex.
        editor.bsComboBoxProgramStepTotalChange(int(steps.size()) - 1);
        for (int i = 0; i < steps.size(); ++i) {
            // Table rows are addressed from 1, so step i goes into row i + 1.
            editor.Model().SetText(i + 1, ProgramTableModel::ColumnSet, steps[i].first);
            editor.Model().SetText(i + 1, ProgramTableModel::ColumnDelay, steps[i].second);
        }
    }

    QWidget* Control(const char* name) const { return form->findChild<QWidget*>(QString::fromLatin1(name)); }

    // Waits until the load has received `count` program steps (CC value blocks).
    bool WaitForStepWrites(int count)
    {
        // This counts the 0x10 writes at 0x0A00 that carry 3 registers. Each one is one program
        // step reaching the load.
        return sim.waitFor([count](const QList<SimRequest>& log) {
            int writes = 0;
            for (const SimRequest& r : log)
                writes += r.function == 0x10 && r.start == 0x0A00 && r.count == 3;
            return writes >= count;
        }, 5000);
    }

    // After a close during a run: the input went off, then "remote off" came last, and no
    // program step followed.
    void ExpectInputOffThenPanelControlLast()
    {
        // This first waits for remote-off to be last, then waits another 400 ms so that anything
        // sent late would still show up in the log.
        ASSERT_TRUE(sim.waitFor([](const QList<SimRequest>& log) {
            return !log.isEmpty() && log.last().function == 0x05 && log.last().start == 0x0500;
        }, 2000));
        DelayMs(400);
        const QList<SimRequest> log = sim.requests();
        const SimRequest last = log.last();
        EXPECT_EQ(last.function, 0x05) << "no program step after the load went back to panel control";
        EXPECT_FALSE(sim.state().remote);
        EXPECT_FALSE(sim.state().inputOn) << "the load was left drawing current";
        ASSERT_GE(log.size(), 2);
        // The request just before remote-off must carry command code 43, which the message names
        // as the input going off.
        EXPECT_EQ(log[log.size() - 2].commandCode, 43) << "the input did not go off before the hand-back";
    }

    QTemporaryDir folder;
    LoadSimulator sim;
    std::unique_ptr<TMainForm> form;
    // The texts of every message given during the test, in order.
    QStringList shown;
};

TEST_F(ProgramPageInWindow, RunLocksTheWindowButTheStopButtonAndUnlocksAtTheEnd)
{
    Open(1);
    Fill({{"1.000", "0.2"}, {"2.000", "0.2"}});
    ProgramPage& page = form->ProgramPageControls();
    // The run option is chosen before Run is clicked. During the run, only the run panel and the
    // stop button stay usable.
    page.RadioButtonProgramRunOption[1]->setChecked(true);
    QTest::mouseClick(page.ButtonProgramRun, Qt::LeftButton);
    ASSERT_TRUE(form->ProgramRun().IsRunning());
    EXPECT_FALSE(page.ButtonProgramRun->isEnabled());
    EXPECT_TRUE(page.ButtonProgramStop->isEnabled());
    for (const char* locked : {"iKnobVCRP", "PanelOperationModeMain", "PanelControlStateMain", "PanelProgramSetMain",
                               "PanelProgramRunOption", "ImageButtonSystemSave"})
        EXPECT_FALSE(Control(locked)->isEnabled()) << locked;
    EXPECT_TRUE(Control("PanelProgramRunMain")->isEnabled());
    EXPECT_FALSE(Control("PanelProgramRunGuage")->isHidden()) << "the shared gauge shows the run";
    // The load's input is off: the run changes set values with no current flowing.
    ASSERT_NE(Control("LabelRunInputOff"), nullptr);
    EXPECT_TRUE(Control("LabelRunInputOff")->isVisible());
    EXPECT_EQ(static_cast<QLabel*>(Control("LabelRunInputOff"))->text(), QStringLiteral("Input is OFF"));

    // This waits up to 5 s for the two 0.2 s steps to finish.
    ASSERT_TRUE(DelayMsUntil([&] { return !form->ProgramRun().IsRunning(); }, 5000));
    for (QWidget* w : form->LockableControls())
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(Control("PanelProgramRunGuage")->isHidden());
    // The set current ends at 2, the value of the last step.
    EXPECT_DOUBLE_EQ(sim.state().setCurrent, 2);
    EXPECT_TRUE(shown.isEmpty()) << shown.join('|').toStdString();
}

TEST_F(ProgramPageInWindow, SavedConfigurationHoldsTheTableOnShow)
{
    Open(1);
    Fill({{"4.000", "1.000"}, {"5.000", "2.000"}});
    const QString saved = QDir(folder.path()).filePath(QStringLiteral("bench.Par"));
    ASSERT_TRUE(form->SaveConfigurationTo(saved));
    const IniFile ini(saved);
    // Two steps give index 1. The second row is saved under CC_GrdSet2 and CC_GrdDelay2 exactly as
    // typed.
    EXPECT_EQ(ini.ReadString(QStringLiteral("ProgramPara"), QStringLiteral("CC_ProgramStepTotalIndex"), QString()),
              QStringLiteral("1"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("ProgramPara"), QStringLiteral("CC_GrdSet2"), QString()),
              QStringLiteral("5.000"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("ProgramPara"), QStringLiteral("CC_GrdDelay2"), QString()),
              QStringLiteral("2.000"));
}

TEST_F(ProgramPageInWindow, ClosingDuringARunAsksThenStopsItSwitchesTheInputOffAndHandsBack)
{
    Open(1, true);
    ASSERT_TRUE(LoadStatus.InputOn);
    Fill({{"1", "0.1"}, {"2", "0.1"}});
    form->ProgramTables().SetRunListModeIndex(2);
    form->ProgramRun().ButtonProgramRunClick();
    ASSERT_TRUE(WaitForStepWrites(3));
    ASSERT_NE(Control("LabelRunInputOff"), nullptr);
    // The input is on here, so the input-off label stays hidden.
    EXPECT_FALSE(Control("LabelRunInputOff")->isVisible()) << "the input is on";
    // answer is captured by reference, so changing it later changes the reply to the next close.
    MessageAnswer answer = MessageAnswer::No;
    SetMessageHandler([&](MessageKind, const QString&, const QString& text) {
        shown << text;
        return answer;
    });

    // No: the window stays and the program runs on.
    form->close();
    // Closing during a run asks exactly one question.
    EXPECT_EQ(shown, QStringList{"A LIST program is running. Stop it and close?"});
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->ProgramRun().IsRunning());
    // After the close is declined, the log is cleared and two new step writes must still arrive.
    sim.clearLog();
    EXPECT_TRUE(WaitForStepWrites(2)) << "the program stopped although the close was declined";

    // Yes: the run ends, the input goes off, then the load goes back to its panel.
    answer = MessageAnswer::Yes;
    form->close();
    // After Yes, the window is hidden at once. The order of requests at the load is checked next.
    EXPECT_FALSE(form->isVisible());
    ExpectInputOffThenPanelControlLast();
    EXPECT_FALSE(form->ProgramRun().IsRunning());
    EXPECT_FALSE(form->ProgramRun().TimerProgramRun.isActive());
}

TEST_F(ProgramPageInWindow, SigtermDuringARunStopsItWithoutAskingAndSwitchesTheInputOff)
{
    Open(1, true);
    ASSERT_TRUE(LoadStatus.InputOn);
    // The signal handling is tied to this form and stays installed for the whole test.
    TerminationSignals signalHandling(*form);
    ASSERT_TRUE(signalHandling.IsInstalled());
    Fill({{"1", "0.1"}, {"2", "0.1"}});
    form->ProgramTables().SetRunListModeIndex(2);
    form->ProgramRun().ButtonProgramRunClick();
    ASSERT_TRUE(WaitForStepWrites(3));

    ::raise(SIGTERM);
    // This waits up to 5 s for SIGTERM to close the window. No question may be asked on the way.
    ASSERT_TRUE(DelayMsUntil([&] { return !form->isVisible(); }, 5000)) << "the program did not close";
    EXPECT_TRUE(shown.isEmpty()) << shown.join('|').toStdString();
    ExpectInputOffThenPanelControlLast();
}

TEST_F(ProgramPageInWindow, ScreenshotsOfTheProgramAndItsPreview)
{
    // When the variable is empty, the preview is still checked but no file is written.
    const QString target = qEnvironmentVariable("TAUREX_SCREENSHOT_DIR");
    for (int language : {1, 0}) {
        SCOPED_TRACE(language);
        // Each language gets a fresh window and simulator. Both are torn down at the end of the
        // pass, so Open can start them again.
        Open(language);
        Fill({{"1.000", "2.000"}, {"3.000", "2.000"}, {"5.000", "3.000"}, {"8.000", "1.500"}, {"8.000", "2.000"},
              {"4.000", "1.000"}, {"2.000", "2.000"}, {"0.500", "1.000"}});
        ProgramPage& page = form->ProgramPageControls();
        page.RadioButtonProgramRunOption[1]->setChecked(true);
        QTest::mouseClick(page.ButtonProgramGraph, Qt::LeftButton);
        ASSERT_FALSE(page.PanelProgramPreview->isHidden());
        // The preview must plot one point per table row: 8 for the eight steps.
        EXPECT_EQ(page.iPlotProgramPreview->Points().size(), 8);
        EXPECT_EQ(page.iPlotProgramPreview->PlotTitle(),
                  language == 0 ? QStringLiteral("电流 (A)") : QStringLiteral("Current (A)"));
        // The fourth row is selected so the screenshot shows a marked row.
        form->ProgramTables().SetCurrentRow(3);
        if (!target.isEmpty()) {
            DelayMs(100);   // the preview marks the selected row at its own pace
            QDir().mkpath(target);
            // The plot is redrawn right away so the grab catches the current state.
            page.iPlotProgramPreview->RedrawNow();
            const QString name = language == 0 ? QStringLiteral("program_zh.png") : QStringLiteral("program_en.png");
            EXPECT_TRUE(form->grab().save(QDir(target).filePath(name)));
        }
        form.reset();
        sim.stop();
    }
}

} // namespace
