// The monitor plot: ring buffers, gaps, statistics, clearing with a new time origin,
// tracking and its axis ranges, the context menu and its modes.
#include "ui/MonitorPlot.h"

#include <qcustomplot.h>
#include <QMenu>
#include <QTest>
#include <cmath>
#include <limits>
#include <gtest/gtest.h>

namespace {

// Fixture with a clock that returns nowMs, two channels, and a menu prefix that forms the object
// name of each context-menu action.
class MonitorPlotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Tests move time by advancing nowMs. The first sample at 7500 ms lands at 2.5 s, so the
        // origin is the 5000 ms the clock reads when the fixture is set up.
        plot.setClock([this] { return nowMs; });
        plot.setMenuPrefix(QStringLiteral("PopupMenuPlotVRP"));
        plot.addChannel(QStringLiteral("Volt."), Qt::red);
        plot.addChannel(QStringLiteral("Res."), Qt::yellow);
        plot.setInitialYRange(-5, 155);
        plot.resize(600, 400);
    }
    QAction* Item(const char* suffix) const
    {
        return plot.contextMenu()->findChild<QAction*>(QStringLiteral("PopupMenuPlotVRP") + QLatin1String(suffix));
    }
    // Lists the menu entries in order, as action names without the 16-character prefix, with "-"
    // for each separator.
    QStringList MenuLayout() const
    {
        QStringList layout;
        for (QAction* action : plot.contextMenu()->actions())
            layout << (action->isSeparator() ? QStringLiteral("-") : action->objectName().mid(16));
        return layout;
    }

    qint64 nowMs = 5000;
    MonitorPlot plot;
};

TEST_F(MonitorPlotTest, XIsSecondsSinceTheOriginAndClearRestartsAtZero)
{
    // 5000 + 2500 ms gives the key (5000 + 2500 − 5000) / 1000 = 2.5 s.
    nowMs += 2500;
    plot.addSample(0, 1.0);
    EXPECT_DOUBLE_EQ(plot.channelPoints(0).at(0).key, 2.5);

    nowMs += 1000;
    plot.addSample(0, 3.0);
    plot.addSample(1, -1.0);
    // Statistics are per channel: the −1 on channel 1 leaves channel 0 at min 1, max 3 and mean (1
    // + 3) / 2 = 2.
    EXPECT_DOUBLE_EQ(plot.stats(0).min, 1.0);
    EXPECT_DOUBLE_EQ(plot.stats(0).max, 3.0);
    EXPECT_DOUBLE_EQ(plot.stats(0).mean, 2.0);

    // Clearing also moves the origin to the current 8500 ms, so a sample 300 ms later lands at 0.3
    // s.
    plot.clearData();
    for (int channel = 0; channel < 2; ++channel) {
        EXPECT_EQ(plot.pointCount(channel), 0);
        EXPECT_EQ(plot.stats(channel).count, 0);
    }
    nowMs += 300;
    plot.addSample(0, 7.0);
    EXPECT_DOUBLE_EQ(plot.channelPoints(0).at(0).key, 0.3);
    EXPECT_DOUBLE_EQ(plot.stats(0).mean, 7.0);
}

TEST_F(MonitorPlotTest, RingBufferKeepsTheNewestMillionPoints)
{
    const int extra = 5;
    // Point i has value i, so after the maximum plus five points the five oldest are gone: the
    // first kept value is 5 and the last is the maximum + 4.
    for (int i = 0; i < MonitorPlot::MaxPointsPerChannel + extra; ++i)
        plot.addPoint(0, i * 0.001, i);
    EXPECT_EQ(plot.pointCount(0), MonitorPlot::MaxPointsPerChannel);
    EXPECT_DOUBLE_EQ(plot.channelPoints(0).at(0).value, extra);
    EXPECT_DOUBLE_EQ(plot.channelPoints(0).last().value, MonitorPlot::MaxPointsPerChannel + extra - 1);
}

TEST_F(MonitorPlotTest, GapIsAnEmptyPointThatLeavesStatisticsAlone)
{
    plot.addPoint(0, 1, 4);
    // The gap is stored as a NaN point, so the count is 3, while the statistics see only 4 and 6:
    // count 2, mean 5.
    plot.addGap(0, 2);
    plot.addPoint(0, 3, 6);
    ASSERT_EQ(plot.pointCount(0), 3);
    EXPECT_TRUE(std::isnan(plot.channelPoints(0).at(1).value));
    EXPECT_EQ(plot.stats(0).count, 2);
    EXPECT_DOUBLE_EQ(plot.stats(0).mean, 5);
}

// A gap every other sample (a flaky load or cable): the channel stays one graph, so
// memory and drawing follow the points kept, not the number of gaps.
TEST_F(MonitorPlotTest, GapsDoNotMultiplyTheGraphs)
{
    const int graphsBefore = plot.canvas()->graphCount();
    // Even indices add a point and odd indices a gap, giving 40000 stored entries and 20000
    // one-point segments, all in the same graph.
    for (int i = 0; i < 40000; ++i) {
        if (i % 2)
            plot.addGap(0, i * 0.02);
        else
            plot.addPoint(0, i * 0.02, i % 7);
    }
    EXPECT_EQ(plot.canvas()->graphCount(), graphsBefore);
    EXPECT_EQ(plot.pointCount(0), 40000);
    EXPECT_EQ(plot.channelSegmentCount(0), 20000);
    // Fitting must ignore the NaN gaps. Index 39999 is a gap, so the x range ends at the last real
    // point, 39998 × 0.02.
    plot.zoomToFit();
    EXPECT_TRUE(std::isfinite(plot.canvas()->yAxis->range().lower) && std::isfinite(plot.canvas()->yAxis->range().upper));
    EXPECT_DOUBLE_EQ(plot.canvas()->xAxis->range().upper, 39998 * 0.02) << "the last point is a gap";
    plot.addPoint(0, 1000, std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(plot.channelPoints(0).last().value)) << "an infinite value is a gap";
}

TEST_F(MonitorPlotTest, TrackingShowsTheNewestHundredSecondsAndFitsY)
{
    // With no data, the axes show the plot's initial ranges.
    plot.redrawNow();
    EXPECT_DOUBLE_EQ(plot.canvas()->yAxis->range().lower, -5);
    EXPECT_DOUBLE_EQ(plot.canvas()->yAxis->range().upper, 150);
    EXPECT_DOUBLE_EQ(plot.canvas()->xAxis->range().lower, 0);

    // Tracking shows the newest 100 s ending at the latest key, 250, so 150 to 250. The y axis
    // closes in on the values 10 and 20 with a margin, under 12 units in all.
    plot.addPoint(0, 30, 10);
    plot.addPoint(1, 250, 20);
    plot.redrawNow();
    EXPECT_DOUBLE_EQ(plot.canvas()->xAxis->range().lower, 150);
    EXPECT_DOUBLE_EQ(plot.canvas()->xAxis->range().upper, 250);
    EXPECT_LT(plot.canvas()->yAxis->range().lower, 10);
    EXPECT_GT(plot.canvas()->yAxis->range().upper, 20);
    EXPECT_LT(plot.canvas()->yAxis->range().size(), 12);
}

TEST_F(MonitorPlotTest, ZoomStopsTrackingAndResumeBringsItBack)
{
    plot.addPoint(0, 10, 1);
    plot.redrawNow();
    const double span = plot.canvas()->xAxis->range().size();
    // Zoom In halves the x span and stops tracking. Two Zoom Outs then double it twice: span / 2 ×
    // 4 = span × 2.
    Item("ZoomIn")->trigger();
    EXPECT_FALSE(plot.isTracking());
    EXPECT_DOUBLE_EQ(plot.canvas()->xAxis->range().size(), span / 2);
    Item("ZoomOut")->trigger();
    Item("ZoomOut")->trigger();
    EXPECT_DOUBLE_EQ(plot.canvas()->xAxis->range().size(), span * 2);
    // While stopped, the newest point at 400 is not followed until Resume.
    plot.addPoint(0, 400, 1);
    plot.redrawNow();
    EXPECT_LT(plot.canvas()->xAxis->range().upper, 400);   // not following while stopped
    Item("Resume")->trigger();
    plot.redrawNow();
    EXPECT_TRUE(plot.isTracking());
    EXPECT_DOUBLE_EQ(plot.canvas()->xAxis->range().upper, 400);

    // Zoom to fit spans all data, from 10 to 400, and also stops tracking.
    Item("ZoomToFit")->trigger();
    EXPECT_FALSE(plot.isTracking());
    EXPECT_DOUBLE_EQ(plot.canvas()->xAxis->range().lower, 10);
    EXPECT_DOUBLE_EQ(plot.canvas()->xAxis->range().upper, 400);
}

TEST_F(MonitorPlotTest, MenuItemsNamesSeparatorsAndModes)
{
    EXPECT_EQ(MenuLayout(), (QStringList{"Resume", "ZoomToFit", "-", "ScrollMode", "ZoomMode", "-", "ZoomIn", "ZoomOut",
                                         "-", "ClearData"}));
    EXPECT_EQ(Item("Resume")->text(), QStringLiteral("Resume Tracking(&R)"));
    EXPECT_TRUE(Item("ScrollMode")->isChecked());
    EXPECT_FALSE(Item("ZoomMode")->isChecked());
    EXPECT_TRUE(plot.canvas()->interactions() & QCP::iRangeDrag);

    // Scroll and zoom modes exclude each other: zoom mode turns off range dragging and drags a
    // zoom rectangle instead; scroll mode turns the rectangle back off.
    Item("ZoomMode")->trigger();
    EXPECT_FALSE(Item("ScrollMode")->isChecked());
    EXPECT_TRUE(Item("ZoomMode")->isChecked());
    EXPECT_FALSE(plot.canvas()->interactions() & QCP::iRangeDrag);
    EXPECT_EQ(plot.canvas()->selectionRectMode(), QCP::srmZoom);
    Item("ScrollMode")->trigger();
    EXPECT_TRUE(Item("ScrollMode")->isChecked());
    EXPECT_EQ(plot.canvas()->selectionRectMode(), QCP::srmNone);

    int opened = 0;
    // While a display handler is set, a separator and a DisplayPlot entry follow Clear Data;
    // mid(9) skips the first nine entries. An empty handler removes both again.
    plot.setDisplayPlotHandler([&] { ++opened; });
    EXPECT_EQ(MenuLayout().mid(9), (QStringList{"ClearData", "-", "DisplayPlot"}));
    Item("DisplayPlot")->trigger();
    EXPECT_EQ(opened, 1);
    plot.setDisplayPlotHandler({});
    EXPECT_EQ(MenuLayout().last(), QStringLiteral("ClearData"));
}

// A double click opens the chart window; its first press is no pan: a tracking plot keeps
// following the newest samples while the chart is open and after it closed. A plain press
// (the start of a drag) still stops tracking.
TEST_F(MonitorPlotTest, TheLegendCoversNeitherTheCurvesNorTheAxisLabels)
{
    // At 330 × 190 the visible legend must lie outside the axis rectangle, which holds the curves
    // and the tick labels.
    plot.setLegendVisible(true);
    plot.resize(330, 190);   // the plot's size in the smallest main window
    plot.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&plot));
    QCustomPlot* canvas = plot.canvas();
    canvas->replot();
    const QRect legend = canvas->legend->outerRect();
    EXPECT_FALSE(legend.isEmpty());
    EXPECT_FALSE(legend.intersects(canvas->axisRect()->outerRect())) << "the legend lies on the curves or the tick labels";

    // Hidden, its line goes back to the plot.
    const int heightWithLegend = canvas->axisRect()->outerRect().height();
    // Once the legend is hidden, the axis rectangle must grow taller.
    plot.setLegendVisible(false);
    canvas->replot();
    EXPECT_GT(canvas->axisRect()->outerRect().height(), heightWithLegend);
}

TEST_F(MonitorPlotTest, DoubleClickForTheChartLeavesTrackingAsItWas)
{
    plot.show();
    plot.addPoint(0, 10, 1);
    plot.redrawNow();
    bool trackingWhileOpen = false;
    plot.setDisplayPlotHandler([&] { trackingWhileOpen = plot.isTracking(); });
    const QPoint middle = plot.canvas()->axisRect()->rect().center();
    // As a mouse delivers it: press, release, then the double click.
    const auto doubleClick = [&] {
        QTest::mouseClick(plot.canvas(), Qt::LeftButton, Qt::NoModifier, middle);
        QTest::mouseDClick(plot.canvas(), Qt::LeftButton, Qt::NoModifier, middle);
    };
    doubleClick();
    EXPECT_TRUE(trackingWhileOpen);
    EXPECT_TRUE(plot.isTracking());
    plot.addPoint(0, 400, 1);
    plot.redrawNow();
    EXPECT_DOUBLE_EQ(plot.canvas()->xAxis->range().upper, 400);

    // A plain press and release, the start of a drag, stops tracking.
    QTest::mousePress(plot.canvas(), Qt::LeftButton, Qt::NoModifier, middle);
    QTest::mouseRelease(plot.canvas(), Qt::LeftButton, Qt::NoModifier, middle);
    EXPECT_FALSE(plot.isTracking());
    // Stopped before, the double click does not start it either.
    doubleClick();
    EXPECT_FALSE(plot.isTracking());
}

// With no handler connected, the Clear Data item clears the data itself.
TEST_F(MonitorPlotTest, ClearItemClearsItselfWhenNobodyListens)
{
    plot.addSample(0, 1);
    Item("ClearData")->trigger();
    EXPECT_EQ(plot.pointCount(0), 0);
}

TEST_F(MonitorPlotTest, SamplesAreDrawnLaterNotOnEachSample)
{
    plot.redrawNow();
    EXPECT_FALSE(plot.redrawPending());
    // Samples only schedule a redraw; nothing is drawn until the pending redraw runs.
    plot.addSample(0, 1);
    plot.addSample(0, 2);
    EXPECT_TRUE(plot.redrawPending());
}

TEST_F(MonitorPlotTest, LineWidthIsKeptWithinOneToHundred)
{
    // Widths are clamped to 1..100 for every channel: 0 → 1, 3 → 3, 250 → 100.
    for (auto [asked, used] : {std::pair{0, 1}, std::pair{3, 3}, std::pair{250, 100}}) {
        plot.setCurveLineWidth(asked);
        EXPECT_EQ(plot.channelPen(0).width(), used);
        EXPECT_EQ(plot.channelPen(1).width(), used);
    }
}

} // namespace

namespace {

// Pixels of the channel's colour in one column of the data area.
int CurvePixelsInColumn(const QImage& image, int x)
{
    // Counts strongly green pixels, which matches the Qt::green channel drawn in the test below.
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QColor c = image.pixelColor(x, y);
        if (c.green() > 150 && c.red() < 100 && c.blue() < 100)
            ++count;
    }
    return count;
}

// Dense data (many points per pixel column, where the plot thins per column) must still
// show the break; sparse data as well.
TEST(MonitorPlotDrawing, GapBreaksTheDrawnCurveAtAnyDensity)
{
    // The gap sits at x = 50, and the next points/50 indices (2 s of x) are skipped, so no data
    // lies between 50 and about 52. The column at 50.5 must stay empty at every density, while 30
    // and 70 show the curve.
    for (int points : {200, 20000, 200000}) {
        SCOPED_TRACE(points);
        MonitorPlot plot;
        plot.resize(800, 400);
        plot.addChannel(QStringLiteral("c"), Qt::green);
        for (int i = 0; i < points; ++i) {
            const double x = 100.0 * i / points;
            if (i == points / 2)
                plot.addGap(0, x);
            else if (i < points / 2 || i > points / 2 + points / 50)   // a short outage after the gap
                plot.addPoint(0, x, 1.0);
        }
        plot.redrawNow();
        // An immediate replot makes grab() capture the current frame.
        plot.canvas()->replot(QCustomPlot::rpImmediateRefresh);
        const QImage image = plot.grab().toImage();
        EXPECT_EQ(CurvePixelsInColumn(image, plot.canvas()->xAxis->coordToPixel(50.5)), 0);
        EXPECT_GT(CurvePixelsInColumn(image, plot.canvas()->xAxis->coordToPixel(30)), 0);
        EXPECT_GT(CurvePixelsInColumn(image, plot.canvas()->xAxis->coordToPixel(70)), 0);
    }
}

} // namespace
