// The battery window without a load: its parameters in the file, the step table and its
// row commands, the enabling rules, both languages and the plot's own rules.

#include "BatteryTestSupport.h"

#include "app/IniFile.h"
#include "battery/BatteryPlot.h"
#include "charts/PlotToolStrip.h"
#include "ui/CurveChannel.h"
#include "ui/Language.h"

#include <qcustomplot.h>
#include <QApplication>
#include <limits>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>

using namespace batterytest;

namespace {

class WindowFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both resets run before any global is set below, so each test starts only from the values
        // this SetUp gives.
        ResetSharedState();
        ResetFeatureParaState();
        // Stops the test at once if no temporary folder could be made, since the parameter file
        // path below would then point nowhere.
        ASSERT_TRUE(dir.isValid());
        // The window keeps its parameters in this file inside the temporary folder, and Key()
        // reads the same file back.
        IniPath = dir.filePath(QStringLiteral("syscfg.ini"));
        // English (1) is the starting language; the language test switches to 0 and back to 1.
        UILanguage = 1;
        // 30 is the current ceiling for a step cell: the row-command test enters 45 and reads back
        // 30.
        SystemPara.CC.MAX = 30;
        // Every message box is answered Ok and its text is kept in messages, so no dialog waits
        // for input during a test.
        SetMessageHandler([this](MessageKind, const QString&, const QString& text) {
            messages << text;
            return MessageAnswer::Ok;
        });
        link = std::make_unique<LoadLink>();
        host = std::make_unique<RecordingHost>(dir.path(), nullptr);
    }
    void TearDown() override
    {
        // The window is built on *link, so it is destroyed before the link it refers to.
        form.reset();
        link.reset();
        // Reinstalls the English texts, because the language test installs Chinese while the
        // window is open.
        InstallLanguage(1);
        // An empty handler drops the lambda that captures this before the fixture is gone.
        SetMessageHandler({});
        ResetSharedState();
        ResetFeatureParaState();
    }
    // Each call builds a new window that loads its settings from the file, so calling it after
    // close() shows what was written.
    void Open() { form = std::make_unique<TBatteryTestForm>(*link, *host, nullptr, &clock); }
    QString Key(const QString& key) const
    {
        // The "<missing>" default lets a test tell an absent key from an empty one.
        return IniFile(IniPath).ReadString(QStringLiteral("BatteryTestPara"), key, QStringLiteral("<missing>"));
    }

    QTemporaryDir dir;
    ManualBatteryClock clock;
    std::unique_ptr<LoadLink> link;
    std::unique_ptr<RecordingHost> host;
    std::unique_ptr<TBatteryTestForm> form;
    QStringList messages;
};

} // namespace

TEST_F(WindowFixture, AFreshParameterFileGivesTheDefaultsAndTheirEnabling)
{
    Open();
    EXPECT_TRUE(form->CheckRadioBoxSafeVoltage->isChecked());
    EXPECT_DOUBLE_EQ(form->iAnalogSetSafeVoltage->value(), 0);
    EXPECT_FALSE(form->CheckRadioBoxRunTime->isChecked());
    EXPECT_FALSE(form->iIntegerSetRunTimeH->isEnabled());
    EXPECT_FALSE(form->CheckRadioBoxRunCapacity->isChecked());
    EXPECT_FALSE(form->iAnalogSetRunCapacity->isEnabled());
    EXPECT_TRUE(form->CheckRadioBoxSaveTime->isChecked());
    EXPECT_DOUBLE_EQ(form->iAnalogSaveTime->value(), 1);
    EXPECT_EQ(form->EditTestDBName->text(), QStringLiteral("Sample1"));
    EXPECT_FALSE(form->CheckRadioBoxSaveStartVoltage->isChecked());
    // A fresh table holds one step whose cell is empty; steps are numbered from 1 here, while
    // model rows start at 0.
    EXPECT_EQ(form->Steps().StepCount(), 1);
    EXPECT_TRUE(form->Steps().CellText(1, 0).isEmpty());
    EXPECT_TRUE(form->CheckRadioBoxTestRepeat->isChecked());
    EXPECT_FALSE(form->CheckRadioBoxCapacitor->isChecked());
    EXPECT_FALSE(form->iAnalogCapVoltageStart->isEnabled());
    EXPECT_DOUBLE_EQ(form->iAnalogCapVoltageStart->value(), 45);
    EXPECT_DOUBLE_EQ(form->iAnalogCapVoltageStop->value(), 20);
    EXPECT_FALSE(form->ButtonStop->isEnabled());
    EXPECT_FALSE(form->iAnalogCapTime->isEnabled()) << "measured values are shown, never typed";

    // Save-by-time starts ticked, so this click unticks it and disables the database name and the
    // interval.
    form->CheckRadioBoxSaveTime->click();
    EXPECT_FALSE(form->EditTestDBName->isEnabled());
    EXPECT_FALSE(form->iAnalogSaveTime->isEnabled());
    // Run-time starts unticked, so the click ticks it and enables its fields.
    form->CheckRadioBoxRunTime->click();
    EXPECT_TRUE(form->iIntegerSetRunTimeS->isEnabled());
    form->CheckRadioBoxCapacitor->click();
    EXPECT_TRUE(form->iAnalogCapVoltageStop->isEnabled());
}

TEST_F(WindowFixture, ClosingWritesTheSettingsAndATableThatShrankKeepsItsOldKeys)
{
    Open();
    // One default step plus four added rows gives five steps, filled 1 to 5 through model rows 0
    // to 4.
    for (int i = 0; i < 4; ++i)
        form->PopupMenuBatteryTestAddClick();
    for (int step = 1; step <= 5; ++step)
        form->Steps().setData(form->Steps().index(step - 1, 0), QString::number(step));
    form->iAnalogSaveTime->setValue(2.5);
    form->EditTestDBName->setText(QStringLiteral("  Pack 7  "));
    form->close();
    form.reset();
    // The interval is written as a whole number, so 2.5 comes back as "3".
    EXPECT_EQ(Key(QStringLiteral("SaveTimeRate")), QStringLiteral("3"));
    // The name is trimmed of its spaces before it is written.
    EXPECT_EQ(Key(QStringLiteral("TestDBName")), QStringLiteral("Pack 7"));
    EXPECT_EQ(Key(QStringLiteral("TestStepTotal")), QStringLiteral("5"));

    Open();
    ASSERT_EQ(form->Steps().StepCount(), 5);
    // Two deletes at model row 3 remove two steps and leave three.
    form->AdvStringGridTest->setCurrentIndex(form->Steps().index(3, 0));
    form->PopupMenuBatteryTestDeleteClick();
    form->PopupMenuBatteryTestDeleteClick();
    form->close();
    form.reset();
    EXPECT_EQ(Key(QStringLiteral("TestStepTotal")), QStringLiteral("3"));
    EXPECT_EQ(Key(QStringLiteral("Grd0_5")), QStringLiteral("5")) << "keys beyond the table stay in the file";
    Open();
    // On reopening, the window reads TestStepTotal, so the stale keys beyond it are not loaded as
    // rows.
    EXPECT_EQ(form->Steps().StepCount(), 3);
}

TEST_F(WindowFixture, AnEmptiedDatabaseNameBecomesSample1)
{
    Open();
    form->EditTestDBName->setText(QStringLiteral("   "));
    // The leave handler is called directly; a name of only spaces is replaced with Sample1.
    form->EditTestDBNameExit();
    EXPECT_EQ(form->EditTestDBName->text(), QStringLiteral("Sample1"));
}

TEST_F(WindowFixture, RowCommandsOfTheStepTable)
{
    Open();
    BatteryStepModel& steps = form->Steps();
    // Collects the first-column text of every step, using 1-based step numbers.
    auto cells = [&] {
        QStringList texts;
        for (int step = 1; step <= steps.StepCount(); ++step)
            texts << steps.CellText(step, 0);
        return texts;
    };
    form->PopupMenuBatteryTestAddClick();
    form->PopupMenuBatteryTestAddClick();
    for (int step = 1; step <= 3; ++step) {
        // Column 0 keeps only the number, so "1A" shows as "1".
        steps.setData(steps.index(step - 1, 0), QStringLiteral("%1A").arg(step));
        // The delay column shows three decimals: 0.12345 is shown as 0.123.
        steps.setData(steps.index(step - 1, 1), QStringLiteral("0.12345"));
    }
    EXPECT_EQ(cells(), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(steps.CellText(1, 1), QStringLiteral("0.123"));
    form->AdvStringGridTest->setCurrentIndex(steps.index(1, 0));
    // Insert at model row 1 puts an empty step before the old step 2 and selects it, so
    // SelectedStep() is 2.
    form->PopupMenuBatteryTestInsertClick();
    EXPECT_EQ(cells(), (QStringList{"1", "", "2", "3"}));
    EXPECT_EQ(form->SelectedStep(), 2);
    // Delete-all leaves a single empty step rather than an empty table.
    form->PopupMenuBatteryTestDeleteAllClick();
    EXPECT_EQ(cells(), QStringList{""});
    steps.setData(steps.index(0, 0), QStringLiteral("4"));
    form->PopupMenuBatteryTestDeleteClick();
    EXPECT_EQ(cells(), QStringList{""}) << "the last row is cleared, not removed";
    // What the run takes from a cell.
    steps.setData(steps.index(0, 0), QStringLiteral("45"));
    // 45 is above the CC.MAX of 30 set in SetUp and is stored as 30.
    EXPECT_EQ(steps.CellText(1, 0), QStringLiteral("30"));
    EXPECT_DOUBLE_EQ(steps.GetTestCurrent(1), 30);
    // The delay cell is still empty after the clear, and it reads as 100.
    EXPECT_EQ(steps.GetTestDelayTime(1), 100);
    EXPECT_DOUBLE_EQ(steps.GetTestCurrent(2), 0) << "outside the table";
}

TEST_F(WindowFixture, BothLanguagesAndTheSwitchWhileOpen)
{
    Open();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Battery Discharge"));
    EXPECT_EQ(form->ButtonStop->text(), QStringLiteral("Stop"));
    // LabelCap5 is visible in English only; after the switch to Chinese it is checked to be
    // hidden.
    EXPECT_TRUE(form->findChild<QLabel*>(QStringLiteral("LabelCap5"))->isVisibleTo(form.get()));

    UILanguage = 0;
    InstallLanguage(0);   // the settings dialog switches the language while the window is open
    // Lets the window handle the language change before its texts are read.
    QApplication::processEvents();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("电池放电"));
    const std::pair<const char*, const char*> captions[] = {
        {"LabelSetMain", "终止条件"}, {"LabelSaveMain", "保存数据"}, {"LabelListMain", "放电列表"},
        {"LabelCapacitorMain", "电容放电"}, {"LabelCap4", "电容量(F)"}, {"LabelBatteryTestSaveTime", "定时保存间隔时间"},
        {"LabelMonitorVoltageTitle", "当前电压"}, {"LabelMonitorRunTimeTitle", "消耗时间"},
        {"LabelMonitorCapacityTitle", "容量(AH)"}};
    // Each label is found by its object name, and that name is printed if the text differs.
    for (const auto& [name, text] : captions)
        EXPECT_EQ(form->findChild<QLabel*>(QString::fromLatin1(name))->text(), QString::fromUtf8(text)) << name;
    EXPECT_EQ(form->ButtonStop->text(), QStringLiteral("结束"));
    EXPECT_EQ(form->ButtonCancel->text(), QStringLiteral("退出"));
    EXPECT_EQ(form->CheckRadioBoxSaveStartVoltage->text(), QStringLiteral("保存开始电压"));
    EXPECT_EQ(form->findChild<QAction*>(QStringLiteral("PopupMenuBatteryTestDeleteAll"))->text(),
              QStringLiteral("删除所有行(&A)"));
    EXPECT_EQ(form->Steps().headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("延时(S)"));
    EXPECT_EQ(form->Plot()->canvas()->xAxis->label(), QStringLiteral("容量(AH)"));
    EXPECT_EQ(form->Plot()->canvas()->graph(0)->name(), QStringLiteral("电压(V)"));
    EXPECT_FALSE(form->findChild<QLabel*>(QStringLiteral("LabelCap5"))->isVisibleTo(form.get()));
    EXPECT_EQ(form->Plot()->toolStrip()->button(PlotToolStrip::Open)->toolTip(), QStringLiteral("从文件装载图表"));

    // Switching back checks that the window follows in both directions, including the plot's axis
    // labels.
    UILanguage = 1;
    InstallLanguage(1);
    QApplication::processEvents();
    EXPECT_EQ(form->CheckRadioBoxTestRepeat->text(), QStringLiteral("Repeat List"));
    EXPECT_EQ(form->Plot()->canvas()->yAxis2->label(), QStringLiteral("Current Value (A)"));
}

TEST_F(WindowFixture, ThePlotRescalesToItsDataAfterOpenAndOpenWaitsForTheRunToEnd)
{
    Open();
    BatteryPlot* plot = form->Plot();
    // Five readings: capacity 0 to 2 in steps of 0.5, voltage 12 down to 11.2, and current 2
    // except 3 at k == 2.
    for (int k = 0; k <= 4; ++k)
        plot->addReading(0.5 * k, 12.0 - 0.2 * k, k == 2 ? 3.0 : 2.0);
    // Forces the redraw and rescale now, so the ranges can be read straight away.
    plot->redrawNow();
    EXPECT_DOUBLE_EQ(plot->canvas()->xAxis->range().lower, 0);
    EXPECT_DOUBLE_EQ(plot->canvas()->xAxis->range().upper, 2.0);
    EXPECT_DOUBLE_EQ(plot->canvas()->yAxis->range().lower, -0.6);      // -5 % of 12 V
    EXPECT_NEAR(plot->canvas()->yAxis->range().upper, 13.2, 1e-9);    // +110 %
    EXPECT_NEAR(plot->canvas()->yAxis2->range().lower, -0.15, 1e-9);  // -5 % of 3 A
    EXPECT_NEAR(plot->canvas()->yAxis2->range().upper, 3.45, 1e-9);   // +115 %

    const QString path = dir.filePath(QStringLiteral("curve.plt"));
    // The saved file starts with a tab-separated header holding an X and a Y column per channel,
    // ending in CRLF.
    ASSERT_TRUE(plot->toolStrip()->SavePlotFile(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readLine(), QByteArray("Voltage(V)(X)\tVoltage(V)(Y)\tCurrent(A)(X)\tCurrent(A)(Y)\r\n"));
    file.close();

    plot->clearChannels();
    // One reading is left in the plot so that a refused open shows as the count staying at 1.
    plot->addReading(9, 50, 9);
    BatteryTestRunning = true;
    EXPECT_FALSE(plot->toolStrip()->OpenPlotFile(path)) << "ignored during a run";
    EXPECT_EQ(plot->pointCount(), 1);
    BatteryTestRunning = false;
    // The axis is moved away first, so the ranges checked after the open prove that the open
    // rescaled.
    plot->canvas()->xAxis->setRange(-3, 1);
    ASSERT_TRUE(plot->toolStrip()->OpenPlotFile(path));
    EXPECT_EQ(plot->pointCount(), 5) << "Open clears the channels first";
    EXPECT_DOUBLE_EQ(plot->canvas()->xAxis->range().lower, 0);
    EXPECT_DOUBLE_EQ(plot->canvas()->xAxis->range().upper, 2.0);
    EXPECT_DOUBLE_EQ(plot->canvas()->yAxis->range().lower, -0.6);
}

TEST_F(WindowFixture, ReadingsWithGapsStayOneGraphPerChannel)
{
    Open();
    BatteryPlot* plot = form->Plot();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (int k = 0; k < 100'000; ++k)
        plot->addReading(k * 1e-4, k % 2 ? nan : 12.0, k % 2 ? nan : 2.0);
    EXPECT_EQ(plot->canvas()->graphCount(), 2);
    EXPECT_EQ(plot->pointCount(), 100'000);
    // Each gap ends a segment of the same graph, so there are 50,000 segments but still one graph
    // per channel.
    EXPECT_EQ(plot->channel(BatteryPlot::VoltageChannel).segmentCount(), 50'000);
    // Statistics count only the numeric readings.
    EXPECT_EQ(plot->channel(BatteryPlot::CurrentChannel).stats().count, 50'000);
}

TEST_F(WindowFixture, OperatorZoomStopsTrackingUntilResumeAndMouseMovesKeepCapacityPositive)
{
    Open();
    BatteryPlot* plot = form->Plot();
    // Gives the canvas a real size so that mouse positions map to axis values.
    plot->resize(700, 450);
    plot->addReading(1, 12, 2);
    // Zooming by the operator stops the axes from following new points.
    plot->toolStrip()->ImageZoomInClick();
    const QCPRange zoomed = plot->canvas()->xAxis->range();
    plot->addReading(4, 11, 2);
    EXPECT_EQ(plot->canvas()->xAxis->range(), zoomed) << "points no longer move the axes";
    // Resume goes back to tracking and rescales to the newest capacity, 4.
    plot->toolStrip()->ImageResumeClick();
    EXPECT_DOUBLE_EQ(plot->canvas()->xAxis->range().upper, 4);

    // The lower bound is moved to -2 so the mouse move can be seen pulling it back to 0.
    plot->canvas()->xAxis->setRange(-2, 3);
    plot->canvas()->replot();
    QMouseEvent move(QEvent::MouseMove, QPointF(200, 200), plot->mapToGlobal(QPointF(200, 200)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(plot->canvas(), &move);
    EXPECT_DOUBLE_EQ(plot->canvas()->xAxis->range().lower, 0);

    // A click on channel 1 moves cursors 1 and 3 (indices 0 and 2) onto it.
    plot->iPlotBatteryClickChannel(1);
    EXPECT_EQ(plot->toolStrip()->cursor(0)->channel(), 1);
    EXPECT_EQ(plot->toolStrip()->cursor(2)->channel(), 1);
    EXPECT_EQ(plot->toolStrip()->cursor(1)->channel(), 0) << "cursor 2 keeps its channel";
    // Index 5 names neither of the plot's two channels, and the cursors keep channel 1.
    plot->iPlotBatteryClickChannel(5);
    EXPECT_EQ(plot->toolStrip()->cursor(0)->channel(), 1);
}
