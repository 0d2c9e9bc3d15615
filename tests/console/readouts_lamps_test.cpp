// What the console shows from the load's state: lamps on the link's lamp refresh,
// readouts on every reading, plot samples at the CurveTrackRate pace, the gap after an
// outage and "Clear Data".
#include "ConsoleTestSupport.h"

#include "app/Waits.h"
#include "console/MonitorController.h"
#include "ui/Lamp.h"
#include "ui/MonitorPlot.h"
#include "ui/SevenSegmentDisplay.h"

#include <qcustomplot.h>
#include <QFrame>
#include <QMenu>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

using namespace consoletest;

namespace {

class ReadoutsAndLamps : public ConsoleFixture {
protected:
    // Runs the link's 150 ms lamp timer through one full cycle (one refresh).
    void LampCycle()
    {
        for (int i = 0; i < 3; ++i)
            link->TimerTXRXTimer();
    }
    QStringList LitLamps() const
    {
        QStringList lit;
        for (Lamp* lamp : view->PanelLampMain->findChildren<Lamp*>())
            if (lamp->isLit())
                lit << lamp->caption();
        lit.sort();
        return lit;
    }
};

struct LampCase {
    const char* name;
    std::function<void()> setUp;
    QStringList lit;
};

TEST_F(ReadoutsAndLamps, LampRowFollowsTheSharedState)
{
    const LampCase cases[] = {
        {"cc input on", [] { LoadStatus.Mode = ModeCC; LoadStatus.InputOn = true; }, {"CC"}},
        {"cw input on", [] { LoadStatus.Mode = ModeCW; LoadStatus.InputOn = true; }, {"CW"}},
        {"input off", [] { LoadStatus.Mode = ModeCV; }, {}},
        {"short circuit", [] { LoadStatus.InputOn = true; LoadStatus.ShortCircuit = true; }, {}},
        {"unreg", [] { LoadStatus.InputOn = true; LoadStatus.Unreg = true; }, {"Unreg"}},
        {"link lost", [] { LoadStatus.InputOn = true; CommOK = false; }, {}},
        {"protection and sense", [] {
             LoadStatus.Mode = ModeCR; LoadStatus.InputOn = true;
             LoadStatus.OV = LoadStatus.OC = LoadStatus.OP = LoadStatus.OT = LoadStatus.RV = true;
             LoadStatus.Sense = true; },
         {"CR", "OC", "OP", "OT", "OV", "RV", "Sense"}},
    };
    for (const LampCase& c : cases) {
        SCOPED_TRACE(c.name);
        LoadStatus = LoadStatusStru{};
        CommOK = true;
        view->iLedTrigger->setLit(true);
        view->iLedTran->setLit(true);
        c.setUp();
        LampCycle();
        QStringList expected = c.lit;
        expected << QStringLiteral("Tran");   // belongs to the dynamic mode, left alone
        expected.sort();
        EXPECT_EQ(LitLamps(), expected);
    }
}

TEST_F(ReadoutsAndLamps, ReadingShowsFourReadoutsAndTheModesValue)
{
    ShowMode(ModeCW, 0);
    FeedReading(12, 0.00005);
    EXPECT_EQ(view->iAnalogOperationModeCV->text(), QStringLiteral("12.0000"));
    EXPECT_EQ(view->iAnalogOperationModeCC->text(), QStringLiteral("0.00005"));
    EXPECT_EQ(view->iAnalogOperationModeCR->text(), QStringLiteral("0.0000"));
    EXPECT_EQ(view->iAnalogOperationModeCW->text(), QStringLiteral("0.0006"));
    EXPECT_EQ(view->iAnalogVCRPRealValue->text(), QStringLiteral("0.0006"));

    ShowMode(ModeCR, 0);
    FeedReading(12.5, 1);
    EXPECT_EQ(view->iAnalogVCRPRealValue->text(), QStringLiteral("12.5000"));
}

// Replies every 50 ms of load time with CurveTrackRate 1.0: the readouts change with
// every reply, the plots get one point a second. The link measures time with the tick
// count; the test moves LastPlotTick instead of waiting, so load time runs as fast as
// the test can feed replies.
TEST_F(ReadoutsAndLamps, PlotsAreThinnedByCurveTrackRateWhileReadoutsFollowEveryReading)
{
    SystemPara.CurveTrackRate = 1.0;
    ShowMode(ModeCC, 0);
    CommOK = true;
    int loadMs = 0;
    int lastPlottedMs = 0;
    LastPlotTick = TickCountMs();
    for (int i = 0; i <= 400; ++i, loadMs += 50) {
        LastPlotTick = TickCountMs() - quint32(loadMs - lastPlottedMs);
        const int before = view->iPlotCurrent->pointCount(0);
        const double amps = 1.0 + i * 0.001;
        FeedReading(10, amps);
        ASSERT_DOUBLE_EQ(view->iAnalogOperationModeCC->value(), double(float(amps)));
        if (view->iPlotCurrent->pointCount(0) > before)
            lastPlottedMs = loadMs;
    }
    // The first reading at once, then one a second for 20 s.
    EXPECT_EQ(view->iPlotCurrent->pointCount(0), 21);
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_EQ(view->iPlotVRP->pointCount(channel), 21);
}

// With CurveTrackRate 5 s the curve starts with the first reading, not 5 s later: at
// start, after Clear Data and after connecting, whenever the last sample was taken.
TEST_F(ReadoutsAndLamps, FirstReadingIsPlottedAtOnceThenThinned)
{
    SystemPara.CurveTrackRate = 5;
    ShowMode(ModeCC, 0);
    // Readings on the curve (a reconnection also adds its outage gap).
    auto points = [this] {
        const QVector<QCPGraphData> data = view->iPlotCurrent->channelPoints(0);
        return std::count_if(data.begin(), data.end(), [](const QCPGraphData& p) { return std::isfinite(p.value); });
    };

    LastPlotTick = TickCountMs();
    FeedReading(10, 1);
    EXPECT_EQ(points(), 1) << "at start";
    FeedReading(10, 1.1);
    FeedReading(10, 1.2);
    EXPECT_EQ(points(), 1) << "thinned after the first";

    controller->ResetMonitorPlotData();
    LastPlotTick = TickCountMs();
    FeedReading(10, 1.3);
    EXPECT_EQ(points(), 1) << "after Clear Data";
    FeedReading(10, 1.4);
    EXPECT_EQ(points(), 1);

    // Connecting: the first polled reading is a sample at once.
    LastPlotTick = TickCountMs();
    link->InitCommPara();
    ASSERT_TRUE(CommOK && PollEnabled);
    EXPECT_TRUE(DelayMsUntil([&] { return points() == 2; }, 1000)) << "after connecting";
    DelayMs(200);
    EXPECT_EQ(points(), 2);
}

// A load whose readings alternate between NaN and numbers: the readouts keep the last
// valid reading, every run of invalid readings breaks the curves once, and the plots
// stay one graph per channel.
TEST_F(ReadoutsAndLamps, NonFiniteReadingsAreInvalidReadings)
{
    ShowMode(ModeCV, 0);
    CommOK = true;
    const int graphs = view->iPlotVRP->canvas()->graphCount();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (int i = 0; i < 200; ++i) {
        PlotSampleAtOnce = true;
        if (i % 2 == 0) {
            FeedReading(12 + i * 0.01, 1);
        } else {
            FeedReading(i % 4 == 1 ? nan : inf, 1);
            EXPECT_DOUBLE_EQ(LoadStatus.Voltage, double(float(12 + (i - 1) * 0.01))) << i;
        }
        for (SevenSegmentDisplay* display : {view->iAnalogOperationModeCV, view->iAnalogOperationModeCW,
                                             view->iAnalogOperationModeCR, view->iAnalogVCRPRealValue})
            ASSERT_FALSE(display->text().contains(QLatin1String("nan"), Qt::CaseInsensitive)
                         || display->text().contains(QLatin1String("inf"), Qt::CaseInsensitive))
                << i << " " << display->text().toStdString();
    }
    EXPECT_EQ(view->iPlotVRP->canvas()->graphCount(), graphs);
    EXPECT_EQ(view->iPlotCurrent->pointCount(0), 200) << "100 readings and 100 gaps";
    EXPECT_EQ(view->iPlotCurrent->channelSegmentCount(0), 100);
    EXPECT_TRUE(CommOK);
}

TEST_F(ReadoutsAndLamps, PlotSampleGoesToEveryChannelAndTheChartWindow)
{
    QList<double> chart;
    QObject::connect(&controller->Monitor(), &MonitorController::chartSampleDue,
                     [&](double i, double v, double r, double p) { chart = {i, v, r, p}; });
    LastPlotTick = TickCountMs() - 100000;
    FeedReading(12.5, 2);
    auto last = [](MonitorPlot* plot, int channel) { return plot->channelPoints(channel).last().value; };
    EXPECT_DOUBLE_EQ(last(view->iPlotCurrent, 0), 2);
    EXPECT_DOUBLE_EQ(last(view->iPlotVRP, 0), 12.5);
    EXPECT_DOUBLE_EQ(last(view->iPlotVRP, 1), 6.25);
    EXPECT_DOUBLE_EQ(last(view->iPlotVRP, 2), 25);
    EXPECT_EQ(chart, (QList<double>{2, 12.5, 6.25, 25}));
}

TEST_F(ReadoutsAndLamps, FirstReadingAfterAnOutageBreaksTheCurves)
{
    CommOK = true;
    LastPlotTick = TickCountMs() - 100000;
    FeedReading(10, 1);
    // Link lost, then the first reading comes back.
    CommOK = false;
    LastPlotTick = TickCountMs() - 100000;
    FeedReading(11, 1.1);
    for (auto [plot, channels] : {std::pair{view->iPlotCurrent, 1}, std::pair{view->iPlotVRP, 3}}) {
        for (int channel = 0; channel < channels; ++channel) {
            const QVector<QCPGraphData> data = plot->channelPoints(channel);
            ASSERT_EQ(data.size(), 3);
            EXPECT_FALSE(std::isnan(data[0].value));
            EXPECT_TRUE(std::isnan(data[1].value));
            EXPECT_FALSE(std::isnan(data[2].value));
            EXPECT_LE(data[1].key, data[2].key);
            EXPECT_EQ(plot->channelSegmentCount(channel), 2);
        }
    }
    EXPECT_TRUE(CommOK);
}

TEST_F(ReadoutsAndLamps, OutageGapSkipsPlotsWithoutPoints)
{
    view->iPlotCurrent->addSample(0, 1);
    controller->Monitor().AddOutageGap();
    EXPECT_EQ(view->iPlotCurrent->pointCount(0), 2);
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_EQ(view->iPlotVRP->pointCount(channel), 0);
}

TEST_F(ReadoutsAndLamps, ClearDataOnEitherPlotEmptiesBothAndTheChartWindow)
{
    for (MonitorPlot* source : {view->iPlotCurrent, view->iPlotVRP}) {
        int chartResets = 0;
        auto connection = QObject::connect(&controller->Monitor(), &MonitorController::chartResetRequested, [&] { ++chartResets; });
        LastPlotTick = TickCountMs() - 100000;
        FeedReading(5, 1);
        QAction* clear = source->contextMenu()->findChild<QAction*>(source->objectName() == QLatin1String("iPlotCurrent")
                                                                       ? QStringLiteral("PopupMenuPlotCurrentClearData")
                                                                       : QStringLiteral("PopupMenuPlotVRPClearData"));
        ASSERT_NE(clear, nullptr);
        clear->trigger();
        EXPECT_EQ(view->iPlotCurrent->pointCount(0), 0);
        for (int channel = 0; channel < 3; ++channel) {
            EXPECT_EQ(view->iPlotVRP->pointCount(channel), 0);
            EXPECT_EQ(view->iPlotVRP->stats(channel).count, 0);
        }
        EXPECT_EQ(chartResets, 1);
        QObject::disconnect(connection);
    }
}

TEST_F(ReadoutsAndLamps, CurveLineWidthReachesEveryChannel)
{
    SystemPara.CurveLineWidth = 3;
    int reported = 0;
    QObject::connect(&controller->Monitor(), &MonitorController::curveLineWidthChanged, [&](int w) { reported = w; });
    controller->SetCurveLineWidth();
    EXPECT_EQ(view->iPlotCurrent->channelPen(0).width(), 3);
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_EQ(view->iPlotVRP->channelPen(channel).width(), 3);
    EXPECT_EQ(reported, 3);
}

TEST_F(ReadoutsAndLamps, DisplayPlotItemAppearsWithTheChartWindow)
{
    QAction* display = view->iPlotVRP->contextMenu()->findChild<QAction*>(QStringLiteral("PopupMenuPlotVRPDisplayPlot"));
    ASSERT_NE(display, nullptr);
    EXPECT_FALSE(view->iPlotVRP->contextMenu()->actions().contains(display));
    int shownKind = -1;
    controller->Monitor().SetChartWindowHandler([&](int kind) { shownKind = kind; });
    EXPECT_TRUE(view->iPlotVRP->contextMenu()->actions().contains(display));
    display->trigger();
    EXPECT_EQ(shownKind, 1);
    view->iPlotCurrent->contextMenu()->findChild<QAction*>(QStringLiteral("PopupMenuPlotCurrentDisplayPlot"))->trigger();
    EXPECT_EQ(shownKind, 0);
}

TEST_F(ReadoutsAndLamps, BothPlotsCountTimeFromOneOrigin)
{
    // A clock that moves on at every look while the plots are cleared, then stands still.
    qint64 ms = 1000;
    bool running = true;
    auto clock = [&] { return running ? ++ms : ms; };
    view->iPlotCurrent->setClock(clock);
    view->iPlotVRP->setClock(clock);
    controller->ResetMonitorPlotData();
    running = false;
    EXPECT_EQ(view->iPlotCurrent->elapsedSeconds(), view->iPlotVRP->elapsedSeconds());
    // The gap of an outage is placed by the current plot's time: on the other plot it
    // must not fall after the first point that follows it.
    view->iPlotCurrent->addSample(0, 1);
    view->iPlotVRP->addSample(0, 10);
    controller->Monitor().AddOutageGap();
    view->iPlotVRP->addSample(0, 11);
    const QVector<QCPGraphData> data = view->iPlotVRP->channelPoints(0);
    ASSERT_EQ(data.size(), 3);
    ASSERT_TRUE(std::isnan(data[1].value));
    EXPECT_LE(data[1].key, data[2].key);
}

} // namespace
