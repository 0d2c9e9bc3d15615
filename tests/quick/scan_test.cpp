// The quick scan and its I-V curve against the simulated load and supply.
#include "QuickTestSupport.h"

#include "app/IniFile.h"
#include "quick/IVCurvePanel.h"
#include "quick/IVCurvePlot.h"
#include "quick/QuickScanEngine.h"
#include "quick/ScanPanel.h"
#include "ui/SevenSegmentDisplay.h"

#include <qcustomplot.h>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <algorithm>

using namespace quicktest;

namespace {

class Scan : public QuickPageFixture {
protected:
    ScanPanel& panel() { return page->ScanView(); }
    QuickScanEngine& engine() { return page->Scan(); }

    void SetFields(double start, double stop, double step, double delay)
    {
        panel().iAnalogVoltageScanStart->setValue(start);
        panel().iAnalogVoltageScanStop->setValue(stop);
        panel().iAnalogVoltageScanStep->setValue(step);
        panel().iAnalogVoltageScanDelay->setValue(delay);
    }
    void Run() { QTest::mouseClick(panel().ButtonVoltageRun, Qt::LeftButton); }
    bool WaitForEnd(int ms = 20000)
    {
        return DelayMsUntil([] { return !ScanRunning; }, ms);
    }
    // The set values written for a mode's register (CV 0A03), oldest first, with times.
    QList<QPair<double, double>> ValueWrites(quint16 reg) const
    {
        QList<QPair<double, double>> writes;
        for (const SimRequest& r : sim.requests())
            if (r.function == 0x10 && r.start == reg && r.count == 2)
                writes.append({double(r.floatAt(0)), r.timeMs});
        return writes;
    }
};

TEST_F(Scan, StepsGoOutEvenlyAtTheDelay)
{
    ConnectToLoad();
    PickMode(ModeCV);
    SetFields(0, 1, 0.3, 0.2);
    sim.clearLog();
    const double runAtMs = SimNowMs();
    Run();
    EXPECT_TRUE(ScanRunning);
    EXPECT_EQ(panel().bsLabelVoltageScanStepCountValue->text(), QStringLiteral("5"));
    EXPECT_FALSE(panel().PanelVoltageScanning->isHidden());
    EXPECT_TRUE(panel().PanelButtonVoltageRun->isHidden());
    EXPECT_TRUE(host.locked);
    EXPECT_EQ(host.kept, (QList<QWidget*>{scanMain, view->iPlotCurrent, view->iPlotVRP}));
    // A delay under a second: the first value waits for the first tick.
    ASSERT_TRUE(WaitForEnd());

    const auto writes = ValueWrites(0x0A03);
    ASSERT_EQ(writes.size(), 5);
    const double expected[] = {0, 0.25, 0.5, 0.75, 1};
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(writes[i].first, expected[i], 1e-6);
        // Step k is due k × 200 ms after Run (a delay under a second: the first value waits
        // for the first tick). Never early; late only by the line and a loaded machine.
        const double due = runAtMs + (i + 1) * 200.0;
        EXPECT_GE(writes[i].second, due - 1) << "step " << i + 1;
        EXPECT_LE(writes[i].second, due + 2000) << "step " << i + 1;
    }
    EXPECT_EQ(LoadWrites().count(QStringLiteral("CMD 2")), 5);
    EXPECT_FLOAT_EQ(sim.state().setVoltage, 1);

    // Idle again: gauge hidden after running up to 100 %, console unlocked.
    EXPECT_EQ(host.gaugeFractions, (std::vector<double>{0, 0.2, 0.4, 0.6, 0.8, 1.0, 0}));
    EXPECT_FALSE(host.gaugeVisible);
    EXPECT_FALSE(host.locked);
    EXPECT_TRUE(panel().PanelVoltageScanning->isHidden());
    EXPECT_FALSE(panel().PanelButtonVoltageRun->isHidden());
    EXPECT_FALSE(panel().ButtonVoltageStop->isEnabled());
    EXPECT_EQ(panel().bsLabelVoltageScanStepNowValue->text(), QStringLiteral("5"));
}

TEST_F(Scan, FirstStepGoesOutAtOnceOnlyForDelaysOfASecondOrMore)
{
    ConnectToLoad();
    PickMode(ModeCV);
    for (double delay : {0.5, 2.0}) {
        SCOPED_TRACE(delay);
        SetFields(0, 1, 0.5, delay);
        sim.clearLog();
        Run();
        // Run returns after the first step when it is sent at once.
        EXPECT_EQ(ValueWrites(0x0A03).size(), delay >= 1 ? 1 : 0);
        EXPECT_EQ(engine().TimerVoltageScan.interval(), int(delay * 1000));
        QTest::mouseClick(panel().ButtonVoltageStop, Qt::LeftButton);
        EXPECT_FALSE(ScanRunning);
    }
}

TEST_F(Scan, StopThenRunDuringAStepsWriteLeavesTheOldScanBehind)
{
    // A load that answers in 90 ms: Stop and Run come while the old scan's 0.3 is on the
    // line. The new scan's values follow in order, none skipped, none of the old one's.
    ConnectToLoad();
    PickMode(ModeCV);
    SetFields(0, 0.5, 0.1, 1);
    sim.delayReplies(90);
    sim.clearLog();
    bool restarted = false;
    QObject::connect(&engine(), &QuickScanEngine::stepShown, window.get(), [&](qint32, double value) {
        if (restarted || std::abs(value - 0.3) > 1e-9)
            return;
        restarted = true;
        Soon([&] {
            engine().ButtonVoltageStopClick();
            SetFields(0, 0.2, 0.1, 1);
            Run();
        }, 30);
    });
    Run();
    ASSERT_TRUE(DelayMsUntil([&] { return restarted && !ScanRunning; }, 20000));
    DelayMs(300);   // anything a stale step would still send arrives meanwhile

    const auto writes = ValueWrites(0x0A03);
    QList<double> values;
    for (const auto& write : writes)
        values << write.first;
    const QList<double> expected{0, 0.1, 0.2, 0.3, 0, 0.1, 0.2};
    ASSERT_EQ(values.size(), expected.size()) << LoadWrites().join(QLatin1Char(',')).toStdString();
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(values[i], expected[i], 1e-6) << "write " << i << ": " << LoadWrites().join(QLatin1Char(',')).toStdString();
    EXPECT_FLOAT_EQ(sim.state().setVoltage, 0.2f);
    EXPECT_FALSE(host.locked);
    EXPECT_FALSE(SetValueBusy);
}

TEST_F(Scan, RefusalsShowTheirMessageAndStartNothing)
{
    struct Case {
        bool link;
        double start, stop, step;
        const char* message;
    };
    const Case cases[] = {
        {false, 0, 1, 0.1, "Communction failed,please retry it after debugging."},
        {true, 2, 2.00005, 0.1, "Ending value cannot equal to beginning value, please reset it."},
        {true, 0, 1, 0, "The step value should be bigger than 0, please reset it."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        if (c.link && !CommOK) {
            shown.clear();
            ConnectToLoad();
        }
        SetFields(c.start, c.stop, c.step, 0.1);
        shown.clear();
        sim.clearLog();
        Run();
        EXPECT_EQ(shown, QStringList{QString::fromLatin1(c.message)});
        EXPECT_FALSE(ScanRunning);
        EXPECT_TRUE(LoadWrites().isEmpty());
        EXPECT_EQ(host.lockCalls, 0);
        EXPECT_TRUE(host.gaugeFractions.empty());
    }
}

TEST_F(Scan, DescendingScanOfTheSupplyIsPlottedInAscendingVoltage)
{
    // The simulated supply: 24 V behind 0.05 Ω, limited to 10 A; the input takes it.
    sim.setInputOn(true);
    ConnectToLoad();
    PickMode(ModeCV);
    QTest::mouseClick(panel().ButtonVoltageScanIVCurve, Qt::LeftButton);
    ASSERT_TRUE(page->IVCurve().IsShown());
    SetFields(24, 22, 0.5, 0.3);
    Run();
    ASSERT_TRUE(WaitForEnd());
    // The last reading arrives after the last step and redraws the curve.
    ASSERT_TRUE(DelayMsUntil([] { return !ScanSampleRequest; }, 3000));

    // One point per step, unless a step ended before two readings came (a loaded machine).
    ASSERT_GE(IVPointCount, 4);
    ASSERT_LE(IVPointCount, 5);
    const IVCurvePlot& plot = *page->IVCurve().iPlotVoltageScanIV;
    ASSERT_EQ(plot.PointCount(), IVPointCount);
    for (int i = 0; i < plot.PointCount(); ++i) {
        const QPointF p = plot.PointAt(i);
        if (i > 0) {
            EXPECT_GT(p.x(), plot.PointAt(i - 1).x()) << i;
        }
        // Each point lies on the supply's curve: 24 V behind 0.05 Ω, at most 10 A.
        EXPECT_NEAR(p.y(), std::clamp((24 - p.x()) / 0.05, 0.0, 10.0), 0.3) << i;
        EXPECT_GE(p.x(), 21.95);
        EXPECT_LE(p.x(), 24.05);
    }
    EXPECT_NEAR(plot.PointAt(0).y(), 10, 0.3);   // the first point (22 V or 22.5 V) is current limited
    const int last = plot.PointCount() - 1;
    // Axes: from max(0, smallest − 1), span × 1.1 + 2.
    EXPECT_NEAR(plot.canvas()->xAxis->range().lower, plot.PointAt(0).x() - 1, 1e-9);
    EXPECT_NEAR(plot.canvas()->xAxis->range().size(), (plot.PointAt(last).x() - plot.PointAt(0).x()) * 1.1 + 2, 1e-9);
    EXPECT_DOUBLE_EQ(plot.canvas()->yAxis->range().lower, 0);
}

TEST_F(Scan, PauseHoldsTheStepsAndTheCaptureUntilResumed)
{
    sim.setInputOn(true);
    ConnectToLoad();
    PickMode(ModeCV);
    SetFields(20, 24, 0.5, 0.15);
    Run();
    ASSERT_TRUE(DelayMsUntil([] { return IVPointCount >= 2; }, 5000));
    QTest::mouseClick(panel().ButtonVoltagePause, Qt::LeftButton);
    EXPECT_TRUE(ScanPaused);
    EXPECT_EQ(panel().ButtonVoltagePause->text(), QStringLiteral("Resume"));
    const int points = IVPointCount;
    const int writes = ValueWrites(0x0A03).size();
    DelayMs(600);
    EXPECT_EQ(IVPointCount, points);
    EXPECT_EQ(ValueWrites(0x0A03).size(), writes);

    QTest::mouseClick(panel().ButtonVoltagePause, Qt::LeftButton);
    EXPECT_EQ(panel().ButtonVoltagePause->text(), QStringLiteral("Pause"));
    ASSERT_TRUE(DelayMsUntil([&] { return IVPointCount > points; }, 5000));

    // Pause, stop and run again: the button reads Pause and samples are taken.
    QTest::mouseClick(panel().ButtonVoltagePause, Qt::LeftButton);
    QTest::mouseClick(panel().ButtonVoltageStop, Qt::LeftButton);
    EXPECT_FALSE(ScanPaused);
    EXPECT_EQ(panel().ButtonVoltagePause->text(), QStringLiteral("Pause"));
    SetFields(20, 21, 0.5, 0.3);
    Run();
    EXPECT_EQ(IVPointCount, 0);
    ASSERT_TRUE(WaitForEnd());
    EXPECT_TRUE(DelayMsUntil([] { return IVPointCount >= 2; }, 3000));
}

TEST_F(Scan, InCcTheCurrentIsSteppedAndNoPointsAreRecorded)
{
    ConnectToLoad();
    PickMode(ModeCC);
    EXPECT_TRUE(panel().PanelButtonVoltageScanIVCurve->isHidden());
    SetFields(0, 1, 0.5, 0.15);
    sim.clearLog();
    Run();
    ASSERT_TRUE(WaitForEnd());
    DelayMs(200);
    EXPECT_EQ(LoadWrites(), (QStringList{"CCBLOCK 0", "CCBLOCK 0.5", "CCBLOCK 1"}));
    EXPECT_EQ(IVPointCount, 0);
}

TEST_F(Scan, LosingTheLinkMidScanNeitherStopsNorFreezesIt)
{
    ConnectToLoad();
    PickMode(ModeCV);
    SetFields(0, 1, 0.25, 0.1);
    Run();
    ASSERT_TRUE(sim.waitFor([](const QList<SimRequest>& log) { return !Writes(log).isEmpty(); }, 5000));
    sim.setUnplugged(true);
    ASSERT_TRUE(WaitForEnd(30000));
    EXPECT_FALSE(host.locked);
    EXPECT_FALSE(host.gaugeVisible);
    EXPECT_TRUE(DelayMsUntil([] { return !CommOK; }, 3000));
    // Nothing waits for a reading that cannot come.
    QTest::mouseClick(panel().ButtonVoltageRun, Qt::LeftButton);
    EXPECT_FALSE(ScanRunning);
    EXPECT_FALSE(ScanSampleRequest);
}

TEST_F(Scan, FieldsAreStoredPerModeOnEveryChange)
{
    controller->SetLoadOperationMode(ModeCV);
    EXPECT_DOUBLE_EQ(panel().iAnalogVoltageScanStop->value(), 1);   // the defaults
    EXPECT_DOUBLE_EQ(panel().iAnalogVoltageScanStep->value(), 0.1);
    EXPECT_EQ(panel().LabelVoltageScanStartUnit->text(), QStringLiteral("V"));
    EXPECT_FALSE(QFile::exists(IniPath));   // filling the fields is not a change

    panel().iAnalogVoltageScanStop->setValue(12.5);
    panel().iAnalogVoltageScanDelay->setValue(0.5);
    EXPECT_DOUBLE_EQ(ScanPara.Mode[ModeSlot(ModeCV)].Stop, 12.5);
    const IniFile ini(IniPath);
    EXPECT_EQ(ini.ReadString(QStringLiteral("ScanPara"), QStringLiteral("CV_Stop"), QString()), QStringLiteral("12.5"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("ScanPara"), QStringLiteral("CV_Delay"), QString()), QStringLiteral("0.5"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("ScanPara"), QStringLiteral("CC_Stop"), QString()), QStringLiteral("1"));

    controller->SetLoadOperationMode(ModeCR);
    EXPECT_DOUBLE_EQ(panel().iAnalogVoltageScanStop->value(), 1);
    EXPECT_EQ(panel().LabelVoltageScanStepUnit->text(), QStringLiteral("Oh"));
    EXPECT_DOUBLE_EQ(panel().iAnalogVoltageScanStart->maximum(), SystemPara.CR.MAX);
    controller->SetLoadOperationMode(ModeCV);
    EXPECT_DOUBLE_EQ(panel().iAnalogVoltageScanStop->value(), 12.5);
}

TEST_F(Scan, IVPanelShowsOnlyInCvAndPrintsToPdf)
{
    controller->SetLoadOperationMode(ModeCV);
    EXPECT_FALSE(panel().PanelButtonVoltageScanIVCurve->isHidden());
    QTest::mouseClick(panel().ButtonVoltageScanIVCurve, Qt::LeftButton);
    EXPECT_TRUE(page->IVCurve().IsShown());
    IVPoints = {QPointF(3, 1), QPointF(1, 2), QPointF(2, 3)};
    IVPointCount = 3;
    QTest::mouseClick(page->IVCurve().ButtonVoltageScanIVRefresh, Qt::LeftButton);
    EXPECT_EQ(page->IVCurve().iPlotVoltageScanIV->PointAt(0), QPointF(1, 2));
    EXPECT_EQ(page->IVCurve().iPlotVoltageScanIV->PointAt(2), QPointF(3, 1));

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = dir.filePath(QStringLiteral("iv.pdf"));
    printer.setOutputFileName(pdf);
    ASSERT_TRUE(page->IVCurve().iPlotVoltageScanIV->PrintTo(printer));
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5).startsWith("%PDF"));
    EXPECT_GT(file.size(), 1000);

    controller->SetLoadOperationMode(ModeCC);
    EXPECT_FALSE(page->IVCurve().IsShown());
    EXPECT_TRUE(panel().PanelButtonVoltageScanIVCurve->isHidden());
    // The points survive the mode change.
    EXPECT_EQ(IVPointCount, 3);
}

} // namespace

namespace {

// The capture hand-shake on its own: after each step the first reading is skipped (it may
// predate the new value) and the second one recorded.
TEST_F(Scan, CaptureSkipsTheFirstReadingAfterAStepAndStopsAtTheLimit)
{
    LoadStatus.Mode = ModeCV;
    ScanRunning = true;
    const auto reading = [this](double volts, double amps) {
        LoadStatus.Voltage = volts;
        LoadStatus.Current = amps;
        engine().CaptureScanSample();
    };
    int refreshes = 0;
    QObject::connect(&engine(), &QuickScanEngine::ivCurveRefreshRequested, [&] { ++refreshes; });

    ScanSampleRequest = true;   // a step was applied
    ScanReadingSeen = false;
    reading(1, 0.1);            // may predate the step
    EXPECT_EQ(IVPointCount, 0);
    reading(2, 0.2);
    ASSERT_EQ(IVPointCount, 1);
    EXPECT_EQ(IVPoints[0], QPointF(2, 0.2));
    EXPECT_FALSE(ScanSampleRequest);
    reading(3, 0.3);            // no request: nothing
    EXPECT_EQ(IVPointCount, 1);

    // After the last step the recorded point is followed by a redraw of the curve.
    ScanSampleRequest = true;
    ScanReadingSeen = false;
    ScanRunning = false;
    reading(4, 0.4);
    EXPECT_EQ(refreshes, 0);
    reading(5, 0.5);
    EXPECT_EQ(IVPointCount, 2);
    EXPECT_EQ(refreshes, 1);
    EXPECT_FALSE(ScanSampleRequest);

    // A full table takes no more points.
    IVPoints.resize(MaxIVPoints);
    IVPointCount = MaxIVPoints;
    ScanRunning = true;
    ScanSampleRequest = true;
    ScanReadingSeen = true;
    reading(6, 0.6);
    EXPECT_EQ(IVPointCount, MaxIVPoints);
    EXPECT_EQ(IVPoints.size(), MaxIVPoints);
}

} // namespace
