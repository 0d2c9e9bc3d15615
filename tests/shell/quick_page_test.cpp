// The QuickSet page in the main window: its texts in both languages, the I-V curve of
// the simulated supply, and closing the program while a transient or a scan runs.
// With TAUREX_SCREENSHOT_DIR set, quick_en.png, quick_zh.png and iv_curve.png are saved
// there.
#include "app/DataStru.h"
#include "app/FeatureParaStru.h"
#include "app/Messages.h"
#include "app/Waits.h"
#include "console/ConsoleController.h"
#include "control/ConsoleFlags.h"
#include "console/ProgressGauge.h"
#include "quick/DynamicModeController.h"
#include "quick/DynamicPanel.h"
#include "quick/HotKeyPanel.h"
#include "quick/IVCurvePanel.h"
#include "quick/IVCurvePlot.h"
#include "quick/QuickControls.h"
#include "quick/QuickScanEngine.h"
#include "quick/QuickSetPage.h"
#include "quick/ScanPanel.h"
#include "quick/SetDynamic_unit.h"
#include "quick/SetHotKey_unit.h"
#include "shell/MainForm_unit.h"
#include "sim/LoadSimulator.h"

#include <QCoreApplication>
#include <QEvent>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Each test gets a fresh temporary program folder and a running simulated load in CV mode. The
// main window is built only when the test calls StartProgram, and every message the program shows
// is recorded in shown and answered at once.
class QuickPageInMainWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The program's globals, console flags and feature parameters are cleared, so flags left
        // by an earlier test in the same process (a scan still marked running, a link marked up)
        // cannot leak into this one.
        ResetSharedState();
        ResetConsoleFlags();
        ResetFeatureParaState();
        // Without the folder there is nowhere to write syscfg.ini.
        ASSERT_TRUE(folder.isValid());
        // Stands in for the program's message boxes so that none of them blocks. A confirmation is
        // answered Yes and anything else Ok.
        SetMessageHandler([this](MessageKind kind, const QString&, const QString& text) {
            shown << text;
            return kind == MessageKind::Confirmation ? MessageAnswer::Yes : MessageAnswer::Ok;
        });
        // The simulator must be running before StartProgram, because its port path is written into
        // the ini file.
        ASSERT_TRUE(sim.start());
        // The load is in CV: the connection takes its mode.
        sim.editState([](SimLoadState& s) { s.mode = SimMode::CV; });
    }
    // The window goes first, while the simulator it talks to is still there. Only then does the
    // simulator stop.
    void TearDown() override
    {
        form.reset();
        sim.stop();
        // The handler captures this, so it is cleared before the fixture goes away.
        SetMessageHandler({});
        ResetSharedState();
        ResetConsoleFlags();
        ResetFeatureParaState();
    }

    // A parameter file with the port of the simulated load, CV mode and a few quick settings.
    void StartProgram(const QString& extra = QString())
    {
        // The file goes into the temporary folder, and that same folder is handed to TMainForm
        // below as the program folder, so the window reads exactly these settings.
        QFile ini(QDir(folder.path()).filePath(QStringLiteral("syscfg.ini")));
        // An ASSERT in a helper only returns from the helper; the calling test goes on and fails
        // later on a null form or a dead link.
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // %1 takes the simulator's port and %2 the caller's extra text, so a test can append whole
        // sections. The scan runs from 20 to 24.5 in steps of 0.25: (24.5 − 20) / 0.25 = 18 steps,
        // that is 19 set values at 0.1 s each.
        ini.write(QStringLiteral("[SystemPara]\r\nCommPort=%1\r\nAutoDetectLanguage=0\r\nManualLanguage=1\r\n"
                                 "OperationMode=1\r\n"
                                 "[HotKeyPara]\r\nCV_HotKey1=5\r\nCV_HotKey2=12\r\nCV_HotKey3=13.8\r\nCV_HotKey4=24\r\n"
                                 "[DynamicPara]\r\nLevelA1=1\r\nWidthA1=10\r\nRising1=0.5\r\nLevelB1=5\r\nWidthB1=10\r\n"
                                 "Falling1=0.5\r\nLevelA2=0.5\r\nWidthA2=100\r\nRising2=1\r\nLevelB2=2\r\nWidthB2=100\r\n"
                                 "Falling2=1\r\nDynamicTrigger=1\r\n"
                                 "[ScanPara]\r\nCV_Start=20\r\nCV_Stop=24.5\r\nCV_Step=0.25\r\nCV_Delay=0.1\r\n%2")
                      .arg(sim.portPath(), extra)
                      .toUtf8());
        ini.close();
        // The window is owned by the fixture, so TearDown can destroy it before the simulator
        // stops.
        form = std::make_unique<TMainForm>(folder.path());
        form->resize(1500, 950);
        form->show();
        // Waits up to 5 s for both flags. Without this the first checks would run before the page
        // shows the settings that came from the load.
        ASSERT_TRUE(DelayMsUntil([] { return CommOK && PollEnabled; }, 5000));
    }

    // Only valid after StartProgram, since form is null until then.
    QuickSetPage& quick() { return form->Quick(); }

    void SaveScreenshot(const QString& name, QWidget* window = nullptr)
    {
        // With the variable unset nothing is saved, and the 300 ms wait is skipped as well.
        const QString dir = qEnvironmentVariable("TAUREX_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        DelayMs(300);   // plots redraw at their own pace
        // When no window is given, the main form is grabbed. EXPECT reports a failed save but does
        // not stop the test.
        EXPECT_TRUE((window ? window : form.get())->grab().save(QDir(dir).filePath(name)));
    }

    // The two dialogs as they open for hotkey 1 and setting 1.
    void SaveDialogScreenshots(const QString& language)
    {
        // Both dialogs are built on the stack for the current load mode and rendered by grab
        // without being shown. They are destroyed when the function returns.
        TSetHotKeyForm hotKey(LoadStatus.Mode, 1, form.get());
        hotKey.adjustSize();
        SaveScreenshot(QStringLiteral("quick_hotkey_dialog_%1.png").arg(language), &hotKey);
        TSetDynamicForm dynamic(1, form.get());
        dynamic.adjustSize();
        SaveScreenshot(QStringLiteral("quick_dynamic_dialog_%1.png").arg(language), &dynamic);
    }

    // The members are destroyed in reverse order, so form goes before sim and folder even without
    // TearDown.
    QTemporaryDir folder;
    LoadSimulator sim;
    std::unique_ptr<TMainForm> form;
    // Every message text the program showed, in order.
    QStringList shown;
};

TEST_F(QuickPageInMainWindow, PageTextsInBothLanguages)
{
    StartProgram();
    // Index 2 is hotkey 3, CV_HotKey3=13.8 in the ini file.
    EXPECT_EQ(quick().HotKeys().ButtonHotKey[2]->text(), QStringLiteral("13.8 V"));
    // The caption of setting 1 puts LevelA1, WidthA1, Rising1, LevelB1, WidthB1 and Falling1 in a
    // row, each with its unit.
    EXPECT_EQ(quick().DynamicView().ButtonDynamic[0]->text(), QStringLiteral("1A 10ms 0.5ms 5A 10ms 0.5ms"));
    // DynamicTrigger=1 selects the second trigger option.
    EXPECT_TRUE(quick().DynamicView().RadioButtonDynamicOption2->isChecked());
    EXPECT_DOUBLE_EQ(quick().ScanView().iAnalogVoltageScanStop->value(), 24.5);
    EXPECT_EQ(quick().ScanView().ButtonVoltageRun->text(), QStringLiteral("Run"));
    EXPECT_EQ(quick().DynamicView().ButtonDynamicStop->text(), QStringLiteral("Stop"));
    // Nothing else tells that a right click edits a hotkey or a transition.
    const auto settingButtons = [this] {
        QList<QPushButton*> buttons;
        for (int i = 0; i < 8; ++i)
            buttons << quick().HotKeys().ButtonHotKey[i];
        for (int i = 0; i < 3; ++i)
            buttons << quick().DynamicView().ButtonDynamic[i];
        return buttons;
    };
    for (QPushButton* button : settingButtons())
        EXPECT_EQ(button->toolTip(), QStringLiteral("Right-click to edit")) << button->objectName().toStdString();
    SaveScreenshot(QStringLiteral("quick_en.png"));
    SaveDialogScreenshots(QStringLiteral("en"));

    // Both the global language and the form are switched: 0 gives the Chinese texts checked below.
    UILanguage = 0;
    form->ChangeLanguage(0);
    const ScanPanel& scan = quick().ScanView();
    const DynamicPanel& dynamic = quick().DynamicView();
    EXPECT_EQ(dynamic.LabelDynamicTitle->text(), QStringLiteral("电流A  脉宽A  上升沿  电流B  脉宽B  下降沿"));
    EXPECT_EQ(dynamic.LabelDynamicOption->text(), QStringLiteral("触发"));
    EXPECT_EQ(dynamic.RadioButtonDynamicOption3->text(), QStringLiteral("翻转"));
    EXPECT_EQ(dynamic.ButtonDynamicTrigger->text(), QStringLiteral("触发一次"));
    EXPECT_EQ(dynamic.ButtonDynamicStop->text(), QStringLiteral("停止动态"));
    EXPECT_EQ(scan.bsLabelVoltageScanStart->text(), QStringLiteral("开始值"));
    EXPECT_EQ(scan.bsLabelVoltageScanDelay->text(), QStringLiteral("延时"));
    EXPECT_EQ(scan.ButtonVoltageRun->text(), QStringLiteral("运行"));
    EXPECT_EQ(scan.ButtonVoltagePause->text(), QStringLiteral("暂停"));
    EXPECT_EQ(scan.ButtonVoltageStop->text(), QStringLiteral("停止"));
    EXPECT_EQ(scan.bsLabelVoltageScanVoltageStepNow->text(), QStringLiteral("当前扫描"));
    EXPECT_EQ(scan.ButtonVoltageScanIVCurve->text(), QStringLiteral("I-V 曲线"));
    EXPECT_EQ(quick().IVCurve().ButtonVoltageScanIVRefresh->text(), QStringLiteral("刷新"));
    EXPECT_EQ(quick().IVCurve().iPlotVoltageScanIV->XAxisTitle(), QStringLiteral("电压(V)"));
    EXPECT_EQ(form->findChild<QLabel*>(QStringLiteral("LabelHotKey"))->text(), QStringLiteral("热键"));
    // The tooltips are checked only after the queued LanguageChange events have been delivered
    // here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    for (QPushButton* button : settingButtons())
        EXPECT_EQ(button->toolTip(), QStringLiteral("右键单击可编辑")) << button->objectName().toStdString();
    SaveScreenshot(QStringLiteral("quick_zh.png"));
    SaveDialogScreenshots(QStringLiteral("zh"));

    // The resistance unit of the captions follows the language.
    form->Console().SetLoadOperationMode(ModeCR);
    EXPECT_EQ(quick().HotKeys().ButtonHotKey[0]->text(), QStringLiteral("0 Ω"));
    EXPECT_EQ(scan.LabelVoltageScanStartUnit->text(), QStringLiteral("Ω"));
    UILanguage = 1;
    form->ChangeLanguage(1);
    // In English the resistance unit is written "Oh", in Chinese "Ω".
    EXPECT_EQ(quick().HotKeys().ButtonHotKey[0]->text(), QStringLiteral("0 Oh"));
    EXPECT_EQ(scan.LabelVoltageScanStartUnit->text(), QStringLiteral("Oh"));
    EXPECT_EQ(scan.bsLabelVoltageScanStart->text(), QStringLiteral("Begin Value"));
}

TEST_F(QuickPageInMainWindow, IVCurveOfTheSimulatedSupply)
{
    // The input is switched on before start-up, so the scan draws current from the simulated
    // supply at once.
    sim.setInputOn(true);
    StartProgram();
    ASSERT_EQ(LoadStatus.Mode, ModeCV);
    // The I-V panel is opened before the run, so it collects points while the scan steps.
    QTest::mouseClick(quick().ScanView().ButtonVoltageScanIVCurve, Qt::LeftButton);
    ASSERT_TRUE(quick().IVCurve().IsShown());
    QTest::mouseClick(quick().ScanView().ButtonVoltageRun, Qt::LeftButton);
    ASSERT_TRUE(ScanRunning);
    // While the scan runs, only its panel and the monitor plots stay usable.
    EXPECT_FALSE(form->findChild<QWidget*>(QStringLiteral("PanelHotKeyMain"))->isEnabled());
    EXPECT_FALSE(form->findChild<QWidget*>(QStringLiteral("iKnobVCRP"))->isEnabled());
    EXPECT_TRUE(form->findChild<QWidget*>(QStringLiteral("PanelVoltageScanMain"))->isEnabled());
    EXPECT_TRUE(form->findChild<QWidget*>(QStringLiteral("iPlotCurrent"))->isEnabled());
    EXPECT_TRUE(form->Gauge()->isVisibleTo(form.get()));
    // The result is not checked: this wait only gives the screenshot below some points. If it
    // times out, the test goes on.
    DelayMsUntil([] { return IVPointCount >= 8; }, 5000);
    SaveScreenshot(QStringLiteral("quick_scanning.png"));
    // The run flag and any pending sample request must both clear, or the plot may still grow
    // after the checks.
    ASSERT_TRUE(DelayMsUntil([] { return !ScanRunning && !ScanSampleRequest; }, 20000));
    EXPECT_TRUE(form->findChild<QWidget*>(QStringLiteral("PanelHotKeyMain"))->isEnabled());
    EXPECT_FALSE(form->Gauge()->isVisibleTo(form.get()));

    const IVCurvePlot& plot = *quick().IVCurve().iPlotVoltageScanIV;
    // 19 steps of 0.1 s: a step may end before its second reading on a loaded machine.
    ASSERT_GE(plot.PointCount(), 12);
    ASSERT_LE(plot.PointCount(), 19);
    // The points must not go down in voltage: x never decreases from one point to the next.
    for (int i = 1; i < plot.PointCount(); ++i)
        EXPECT_LE(plot.PointAt(i - 1).x(), plot.PointAt(i).x());
    EXPECT_NEAR(plot.PointAt(0).y(), 10, 0.3);                      // the supply's current limit
    EXPECT_NEAR(plot.PointAt(plot.PointCount() - 1).y(), 0, 0.3);   // at its open-circuit voltage
    SaveScreenshot(QStringLiteral("iv_curve.png"));
}

TEST_F(QuickPageInMainWindow, ClosingDuringATransientLeavesTheConsoleValueUnderPanelControl)
{
    sim.setInputOn(true);
    StartProgram();
    // A left click on setting 1 starts that transient. A right click would open its editor
    // instead.
    QTest::mouseClick(quick().DynamicView().ButtonDynamic[0], Qt::LeftButton);
    ASSERT_TRUE(quick().Dynamic().IsRunning());
    ASSERT_EQ(sim.state().mode, SimMode::Dynamic);
    SaveScreenshot(QStringLiteral("quick_transient.png"));

    form->close();

    // After closing, the load is back in CV at the console's preset voltage with its input still
    // on.
    const SimLoadState load = sim.state();
    EXPECT_EQ(load.mode, SimMode::CV);
    EXPECT_FLOAT_EQ(load.setVoltage, float(LoadStatus.PresetV));
    EXPECT_TRUE(load.inputOn);
    // Remote control is given up within 2 s.
    EXPECT_TRUE(DelayMsUntil([&] { return !sim.state().remote; }, 2000));
}

TEST_F(QuickPageInMainWindow, ClosingDuringAScanSendsNoFurtherStep)
{
    // The input stays off here. This test looks only at the requests sent, not at the curve.
    StartProgram();
    QTest::mouseClick(quick().ScanView().ButtonVoltageRun, Qt::LeftButton);
    // Waits until the simulator has logged a request with this start and function. That request
    // shows the scan has sent at least one step.
    ASSERT_TRUE(sim.waitFor([](const QList<SimRequest>& log) {
        for (const SimRequest& r : log)
            if (r.start == 0x0A03 && r.function == 0x10)
                return true;
        return false;
    }, 5000));

    form->close();
    ASSERT_TRUE(DelayMsUntil([&] { return !sim.state().remote; }, 2000));
    // Both counts are taken only once remote is off, so any later request comes from the scan
    // timer.
    const int served = sim.requestCount();
    const float lastValue = sim.state().setVoltage;
    DelayMs(400);   // four step intervals
    EXPECT_EQ(sim.requestCount(), served);
    EXPECT_FLOAT_EQ(sim.state().setVoltage, lastValue);
    // The window is closed but not destroyed, so quick() can still be read.
    EXPECT_FALSE(quick().Scan().TimerVoltageScan.isActive());
}

} // namespace
