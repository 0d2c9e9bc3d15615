// The chart window inside the program: fed with the monitor samples whether shown or
// not, opened by double click and by "Display Plot" on either monitor plot with the kind
// of that plot, and its Clear empties the monitor plots too.
#include "app/DataStru.h"
#include "app/Messages.h"
#include "charts/ChartPlot.h"
#include "charts/DisplayPlot_Unit.h"
#include "console/ConsoleController.h"
#include "control/ConsoleFlags.h"
#include "console/ConsoleView.h"
#include "console/MonitorController.h"
#include "shell/MainForm_unit.h"
#include "ui/MonitorPlot.h"
#include "LoadlessWindowTest.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

class ChartWiringTest : public LoadlessWindowTest {
protected:
    void SetUp() override
    {
        LoadlessWindowTest::SetUp();
        createForm();
        view = &form->Console().View();
        chart = form->ChartWindow();
    }
    void sample(double current, double voltage)
    {
        LoadStatus.Current = current;
        LoadStatus.Voltage = voltage;
        LoadStatus.Power = current * voltage;
        LoadStatus.Resistance = current < 0.0001 ? 0 : voltage / current;
        form->Console().Monitor().AddPlotSample();
    }
    // Opens the chart through `open` and reports what it showed, then closes it.
    struct Seen {
        bool visible = false;
        int kind = -1;
        bool currentShown = false;
        bool powerShown = false;
    };
    Seen openThrough(const std::function<void()>& open)
    {
        Seen seen;
        QTimer::singleShot(0, chart, [&] {
            seen.visible = chart->isVisible();
            seen.kind = DisplayPlotKind;
            seen.currentShown = chart->iPlotPower->isChannelVisible(ChartPlot::ChannelC);
            seen.powerShown = chart->iPlotPower->isChannelVisible(ChartPlot::ChannelP);
            chart->reject();
        });
        open();
        return seen;
    }

    ConsoleView* view = nullptr;
    TDisplayPlotForm* chart = nullptr;
};

TEST_F(ChartWiringTest, HiddenChartReceivesEverySampleAtTheMonitorPlotsTime)
{
    ASSERT_NE(chart, nullptr);
    EXPECT_FALSE(chart->isVisible());
    sample(1.5, 12.0);
    sample(0.00005, 12.0);   // below 0.1 mA: resistance 0
    ASSERT_EQ(chart->iPlotPower->pointCount(ChartPlot::ChannelC), 2);
    const auto monitor = view->iPlotCurrent->channelPoints(0);
    const auto current = chart->iPlotPower->channelPoints(ChartPlot::ChannelC);
    EXPECT_NEAR(current[1].key, monitor[1].key, 0.05);
    EXPECT_DOUBLE_EQ(current[1].value, 0.00005);
    EXPECT_DOUBLE_EQ(chart->iPlotPower->channelPoints(ChartPlot::ChannelR)[1].value, 0.0);
    EXPECT_DOUBLE_EQ(chart->iPlotPower->channelPoints(ChartPlot::ChannelP)[0].value, 18.0);
    // An outage breaks the chart's curves as well.
    form->Console().Monitor().AddOutageGap();
    EXPECT_EQ(chart->iPlotPower->pointCount(ChartPlot::ChannelV), 3);
    EXPECT_EQ(chart->iPlotPower, form->ChartWindow()->iPlotPower);   // one window for the whole run
}

TEST_F(ChartWiringTest, DoubleClickAndDisplayPlotOpenItOnThatPlotsCurves)
{
    sample(1.0, 10.0);
    const Seen fromMenu = openThrough([&] { view->iPlotVRP->menuAction(QStringLiteral("DisplayPlot"))->trigger(); });
    EXPECT_TRUE(fromMenu.visible);
    EXPECT_EQ(fromMenu.kind, 1);
    EXPECT_FALSE(fromMenu.currentShown);
    EXPECT_TRUE(fromMenu.powerShown);
    EXPECT_TRUE(view->iPlotCurrent->contextMenu()->actions().contains(view->iPlotCurrent->menuAction(QStringLiteral("DisplayPlot"))));
    const Seen fromDoubleClick = openThrough([&] {
        QTest::mouseDClick(view->iPlotCurrent->canvas(), Qt::LeftButton, {}, view->iPlotCurrent->rect().center());
    });
    EXPECT_TRUE(fromDoubleClick.visible);
    EXPECT_EQ(fromDoubleClick.kind, 0);
    EXPECT_TRUE(fromDoubleClick.currentShown);
    EXPECT_FALSE(chart->isVisible());

    // Opened and closed again and again: nothing is created anew (the legend holds one
    // row per curve of the view, so the same view is opened before counting).
    openThrough([&] { view->iPlotVRP->menuAction(QStringLiteral("DisplayPlot"))->trigger(); });
    const qsizetype objects = chart->findChildren<QObject*>().size();
    const qsizetype timers = chart->findChildren<QTimer*>().size();
    for (int i = 0; i < 20; ++i) {
        openThrough([&] { view->iPlotVRP->menuAction(QStringLiteral("DisplayPlot"))->trigger(); });
        sample(1.0, 10.0);
    }
    EXPECT_EQ(chart->findChildren<QObject*>().size(), objects);
    EXPECT_EQ(chart->findChildren<QTimer*>().size(), timers);
}

TEST_F(ChartWiringTest, ClearInTheChartAlsoClearsTheMonitorPlots)
{
    for (int i = 0; i < 5; ++i)
        sample(1.0 + i, 10.0);
    ASSERT_EQ(view->iPlotVRP->pointCount(0), 5);
    chart->ClearAllData();
    EXPECT_EQ(view->iPlotCurrent->pointCount(0), 0);
    EXPECT_EQ(view->iPlotVRP->pointCount(0), 0);
    for (int c = 0; c < ChartPlot::ChannelCount; ++c)
        EXPECT_EQ(chart->iPlotPower->pointCount(c), 0);
    // And the monitor plots' own "Clear Data" empties the chart.
    sample(2.0, 10.0);
    view->iPlotCurrent->menuAction(QStringLiteral("ClearData"))->trigger();
    EXPECT_EQ(chart->iPlotPower->pointCount(ChartPlot::ChannelC), 0);
}

} // namespace
