// The chart window as the operator sees it: which curves, axes and check boxes show for
// the plot it was opened from, where the cursors stand, the legend's statistics, the
// ring that keeps the newest million points, outage gaps, and its texts in both
// languages.
#include "app/DataStru.h"
#include "charts/PlotToolStrip.h"
#include "charts/ChartPlot.h"
#include "charts/DisplayPlot_Unit.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QTemporaryDir>
#include <QToolButton>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <limits>
#include <gtest/gtest.h>
#include <memory>

namespace {

using C = ChartPlot;

TEST(DisplayPlotViewRule, FollowsThePlotItWasOpenedFromAndTheTickedBoxes)
{
    struct Case {
        int kind;
        std::array<bool, 3> ticked;
        int cursorBefore;
        std::array<bool, 4> shown;
        bool boxes;
        int cursorXY;
        int grid;
    };
    const Case cases[] = {
        {0, {true, true, true}, 3, {true, false, false, false}, false, C::ChannelC, C::ChannelC},
        {0, {false, false, false}, 2, {true, false, false, false}, false, C::ChannelC, C::ChannelC},
        {1, {true, true, true}, 0, {false, true, true, true}, true, C::ChannelV, C::ChannelV},
        {1, {false, true, true}, 0, {false, false, true, true}, true, C::ChannelR, C::ChannelV},
        {1, {false, false, true}, 0, {false, false, false, true}, true, C::ChannelP, C::ChannelV},
        // Nothing ticked: the cursor stays where it was, the grid stays on voltage.
        {1, {false, false, false}, 2, {false, false, false, false}, true, C::ChannelR, C::ChannelV},
    };
    for (const Case& c : cases) {
        const DisplayPlotView view = DisplayPlotViewFor(c.kind, c.ticked, c.cursorBefore);
        EXPECT_EQ(view.channelShown, c.shown);
        EXPECT_EQ(view.axisShown, c.shown);
        EXPECT_EQ(view.checkBoxesShown, c.boxes);
        EXPECT_EQ(view.cursorXYChannel, c.cursorXY);
        EXPECT_EQ(view.gridChannel, c.grid);
    }
    EXPECT_EQ(CursorChannelForClick(0), C::ChannelC);
    EXPECT_EQ(CursorChannelForClick(2), C::ChannelR);
    EXPECT_EQ(CursorChannelForClick(3), C::ChannelP);
    EXPECT_EQ(CursorChannelForClick(7), C::ChannelP);
}

class ChartWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSharedState();
        UILanguage = 1;
        form = std::make_unique<TDisplayPlotForm>();
        form->iPlotPower->setElapsedSource([this] { return now; });
        plot = form->iPlotPower;
    }
    void TearDown() override
    {
        form.reset();
        ResetSharedState();
    }
    // Shows the window as the main window does, without the modal loop.
    void open(int kind)
    {
        DisplayPlotKind = kind;
        form->show();
        QApplication::processEvents();
    }
    void feed(int samples, double step = 0.5)
    {
        for (int i = 0; i < samples; ++i) {
            const double current = 1.0 + 0.5 * std::sin(i * 0.1);
            const double voltage = 12.0 - current * 0.2;
            form->AddSample(current, voltage, voltage / current, voltage * current);
            now += step;
        }
    }

    double now = 0;
    std::unique_ptr<TDisplayPlotForm> form;
    ChartPlot* plot = nullptr;
};

TEST_F(ChartWindowTest, OpenedFromTheCurrentPlotShowsOnlyTheCurrentCurve)
{
    feed(20);
    open(0);
    EXPECT_TRUE(plot->isChannelVisible(C::ChannelC));
    EXPECT_TRUE(plot->isValueAxisVisible(C::ChannelC));
    for (int c : {C::ChannelV, C::ChannelR, C::ChannelP}) {
        EXPECT_FALSE(plot->isChannelVisible(c));
        EXPECT_FALSE(plot->isValueAxisVisible(c));
    }
    EXPECT_FALSE(form->CheckRadioBoxCurveVoltage->isVisible());
    EXPECT_FALSE(form->CheckRadioBoxCurvePower->isVisible());
    EXPECT_EQ(plot->plotTitle(), QStringLiteral("Current(A)"));
    EXPECT_EQ(form->CursorChannel(2), C::ChannelC);
    // Legend: the header and the current row only.
    ASSERT_EQ(plot->legendRowCount(), 2);
    EXPECT_EQ(plot->legendCell(1, 0), QStringLiteral("Current(A)"));
}

TEST_F(ChartWindowTest, OpenedFromTheVrpPlotWithOnlyPowerTickedShowsPowerAndItsCursor)
{
    feed(20);
    form->CheckRadioBoxCurveVoltage->setChecked(false);
    form->CheckRadioBoxCurveResistance->setChecked(false);
    open(1);
    EXPECT_TRUE(form->CheckRadioBoxCurvePower->isVisible());
    EXPECT_TRUE(plot->isChannelVisible(C::ChannelP));
    EXPECT_TRUE(plot->isValueAxisVisible(C::ChannelP));
    for (int c : {C::ChannelC, C::ChannelV, C::ChannelR}) {
        EXPECT_FALSE(plot->isChannelVisible(c));
        EXPECT_FALSE(plot->isValueAxisVisible(c));
    }
    EXPECT_EQ(form->CursorChannel(2), C::ChannelP);
    EXPECT_EQ(form->CursorChannel(0), C::ChannelP);
    EXPECT_EQ(plot->plotTitle(), QStringLiteral("Voltage/Resistance/Power"));
    ASSERT_EQ(plot->legendRowCount(), 2);
    EXPECT_EQ(plot->legendCell(1, 0), QStringLiteral("Power(W)"));

    // Unticking the last box leaves an empty data area; the grid stays on the
    // voltage axis, which keeps no line or texts of its own.
    form->CheckRadioBoxCurvePower->setChecked(false);
    EXPECT_FALSE(plot->isChannelVisible(C::ChannelP));
    EXPECT_EQ(plot->legendRowCount(), 1);
    EXPECT_EQ(plot->gridChannel(), C::ChannelV);
    EXPECT_TRUE(plot->valueAxis(C::ChannelV)->grid()->realVisibility());
    EXPECT_FALSE(plot->valueAxis(C::ChannelV)->tickLabels());

    // The boxes keep their state for the next showing; in the current view they do nothing.
    form->hide();
    open(0);
    form->CheckRadioBoxCurveVoltage->setChecked(true);
    EXPECT_FALSE(plot->isChannelVisible(C::ChannelV));
    EXPECT_FALSE(form->CheckRadioBoxCurvePower->isChecked());
}

TEST_F(ChartWindowTest, ClickOnACurveMovesCursorsOneAndThreeButNotTwo)
{
    open(1);
    emit plot->channelClicked(C::ChannelR);
    EXPECT_EQ(form->CursorChannel(2), C::ChannelR);
    EXPECT_EQ(form->CursorChannel(0), C::ChannelR);
    EXPECT_EQ(form->CursorChannel(1), C::ChannelC);
}

TEST_F(ChartWindowTest, LegendShowsValueMaximumMinimumAndMeanWithTheChannelsDecimals)
{
    const double currents[] = {0.5, 2.25, 1.0, 0.25};
    for (double current : currents) {
        form->AddSample(current, 10.0 * current, 10.0, 10.0 * current * current);
        now += 1;
    }
    open(0);
    // Header, then value, max, min, mean.
    EXPECT_EQ(plot->legendCell(0, 1), QStringLiteral("               Value"));
    EXPECT_EQ(plot->legendCell(1, 1), QStringLiteral("0.25000"));
    EXPECT_EQ(plot->legendCell(1, 2), QStringLiteral("2.25000"));
    EXPECT_EQ(plot->legendCell(1, 3), QStringLiteral("0.25000"));
    EXPECT_EQ(plot->legendCell(1, 4), QStringLiteral("1.00000"));
    form->hide();
    open(1);
    EXPECT_EQ(plot->legendCell(1, 0), QStringLiteral("Voltage(V)"));
    EXPECT_EQ(plot->legendCell(1, 2), QStringLiteral("22.5000"));
    EXPECT_EQ(plot->legendCell(1, 4), QStringLiteral("10.0000"));
}

TEST_F(ChartWindowTest, CursorsReadTheirChannelWithItsDecimals)
{
    // Current 0, 1, 2, ... A at 0, 1, 2, ... s.
    for (int i = 0; i <= 100; ++i) {
        form->AddSample(i, 2 * i, 1, 1);
        now += 1;
    }
    open(0);
    plot->stopTracking();
    plot->xAxis->setRange(0, 100);
    for (PlotToolStrip::Tool tool : {PlotToolStrip::CursorY, PlotToolStrip::CursorX, PlotToolStrip::CursorXY})
        form->ToolStrip->button(tool)->click();
    EXPECT_EQ(form->ToolStrip->cursor(1)->readout(), QStringLiteral("ΔX = 10.000"));   // 30 % and 40 % of 100 s
    EXPECT_EQ(form->ToolStrip->cursor(2)->readout(), QStringLiteral("X = 60.000\nCurrent(A) = 60.00000"));
    form->hide();
    open(1);
    EXPECT_EQ(form->ToolStrip->cursor(2)->readout(), QStringLiteral("X = 60.000\nVoltage(V) = 120.0000"));
}

// Clear empties the plot and the cursors start again in the fresh axes: no ΔX, X or
// value read-out of the data that is gone.
TEST_F(ChartWindowTest, ClearLeavesNoReadoutOfTheClearedData)
{
    for (int i = 0; i <= 1000; ++i) {
        form->AddSample(i, 2 * i, 1, 1);
        now += 1;
    }
    open(0);
    plot->stopTracking();
    plot->xAxis->setRange(0, 1000);
    for (PlotToolStrip::Tool tool : {PlotToolStrip::CursorY, PlotToolStrip::CursorX, PlotToolStrip::CursorXY})
        form->ToolStrip->button(tool)->click();
    ASSERT_EQ(form->ToolStrip->cursor(1)->readout(), QStringLiteral("ΔX = 100.000"));
    ASSERT_EQ(form->ToolStrip->cursor(2)->readout(), QStringLiteral("X = 600.000\nCurrent(A) = 600.00000"));

    now = 0;
    form->ToolStrip->button(PlotToolStrip::Clear)->click();
    EXPECT_EQ(plot->pointCount(C::ChannelC), 0);
    EXPECT_TRUE(plot->isTracking());
    // The tracked axis after a clear runs 0 … 100 s: the cursors stand at 30/40 % and 60 %.
    EXPECT_EQ(form->ToolStrip->cursor(1)->readout(), QStringLiteral("ΔX = 10.000"));
    EXPECT_EQ(form->ToolStrip->cursor(2)->readout(), QStringLiteral("X = 60.000\nCurrent(A) = —"));
}

// Closing the window after panning: the next showing follows the newest samples again.
TEST_F(ChartWindowTest, ClosingAfterPanningResumesTracking)
{
    feed(400);
    open(0);
    emit form->ToolStrip->viewChangedByUser();   // what a drag or a zoom in the window reports
    ASSERT_FALSE(plot->isTracking());
    plot->xAxis->setRange(10, 20);
    form->ButtonCancel->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(plot->isTracking());
    feed(10);
    open(0);
    plot->redrawNow();
    EXPECT_NEAR(plot->xAxis->range().upper, now - 0.5, 1e-9);
}

TEST_F(ChartWindowTest, SavedFileOpenedIntoAPlotWithDataIsAppendedAfterIt)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("chart.plt"));
    feed(5);
    open(0);
    // Save takes all four channels, hidden ones included.
    ASSERT_TRUE(form->ToolStrip->SavePlotFile(file));
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = saved.readAll().split('\n');
    EXPECT_EQ(lines.first().trimmed(), QByteArray("Current(A)(X)\tCurrent(A)(Y)\tVoltage(V)(X)\tVoltage(V)(Y)\t"
                                                  "Resistance(Oh)(X)\tResistance(Oh)(Y)\tPower(W)(X)\tPower(W)(Y)"));
    const QVector<QCPGraphData> before = plot->channelPoints(C::ChannelV);
    form->ResetPlotData();
    feed(3);
    const QVector<QCPGraphData> live = plot->channelPoints(C::ChannelV);
    ASSERT_TRUE(form->ToolStrip->OpenPlotFile(file));
    for (int c = 0; c < C::ChannelCount; ++c)
        EXPECT_EQ(plot->pointCount(c), 8);
    const QVector<QCPGraphData> after = plot->channelPoints(C::ChannelV);
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(after[i].value, live[i].value);
    for (int i = 0; i < 5; ++i) {
        EXPECT_DOUBLE_EQ(after[3 + i].key, before[i].key);
        EXPECT_NEAR(after[3 + i].value, before[i].value, 1e-12);   // 15 significant digits in the file
    }
    // Live samples keep arriving after the opened block, in a block of their own.
    feed(1);
    EXPECT_DOUBLE_EQ(plot->channelPoints(C::ChannelV).last().key, now - 0.5);
    EXPECT_EQ(plot->segmentCount(C::ChannelV), 3);
}

TEST_F(ChartWindowTest, RingKeepsTheNewestMillionPointsAndTheStatisticsOfAll)
{
    constexpr int extra = 25;
    for (int i = 0; i < ChartPlot::MaxPointsPerChannel + extra; ++i)
        plot->addPoint(C::ChannelC, i * 0.02, i);
    EXPECT_EQ(plot->pointCount(C::ChannelC), ChartPlot::MaxPointsPerChannel);
    const QVector<QCPGraphData> points = plot->channelPoints(C::ChannelC);
    EXPECT_DOUBLE_EQ(points.first().value, extra);
    EXPECT_DOUBLE_EQ(points.last().value, ChartPlot::MaxPointsPerChannel + extra - 1);
    EXPECT_EQ(plot->stats(C::ChannelC).count, ChartPlot::MaxPointsPerChannel + extra);
    // A block appended to a full channel (a file opened into it) pushes out as many of
    // the oldest points; nothing else grows.
    plot->beginAppendedBlock();
    for (int i = 0; i < 10; ++i)
        plot->addPoint(C::ChannelC, i, -1);
    EXPECT_EQ(plot->pointCount(C::ChannelC), ChartPlot::MaxPointsPerChannel);
    EXPECT_EQ(plot->segmentCount(C::ChannelC), 2);
    EXPECT_DOUBLE_EQ(plot->channelPoints(C::ChannelC).first().value, extra + 10);
    EXPECT_DOUBLE_EQ(plot->channelPoints(C::ChannelC).last().value, -1);
}

// Readings that alternate between numbers and nothing (a flaky adapter): the chart is
// fed whether it is shown or not, and must not gain a graph per gap.
TEST_F(ChartWindowTest, AlternatingReadingsAndGapsKeepOneGraphPerChannel)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const int graphsBefore = plot->graphCount();
    for (int i = 0; i < 100'000; ++i) {
        const double v = i % 2 ? nan : 1.0 + (i % 10) * 0.1;
        form->AddSample(v, v, v, v);
        now += 0.01;
    }
    EXPECT_EQ(graphsBefore, C::ChannelCount);
    EXPECT_EQ(plot->graphCount(), C::ChannelCount);
    for (int c = 0; c < C::ChannelCount; ++c) {
        EXPECT_EQ(plot->channel(c).graphCount(), 1);
        EXPECT_EQ(plot->pointCount(c), 100'000);
        EXPECT_EQ(plot->segmentCount(c), 50'000);
        EXPECT_EQ(plot->stats(c).count, 50'000);
    }
    // Drawn without trouble once shown, the gaps still breaking the curves.
    open(1);
    plot->redrawNow();
    EXPECT_EQ(plot->graphCount(), C::ChannelCount);
}

TEST_F(ChartWindowTest, OutageGapBreaksOnlyChannelsThatHoldPointsAndClearEmptiesAll)
{
    form->AddOutageGap(1.0);
    EXPECT_EQ(plot->pointCount(C::ChannelC), 0);
    feed(3);
    form->AddOutageGap(now);
    now += 1;
    feed(2);
    for (int c = 0; c < C::ChannelCount; ++c) {
        EXPECT_EQ(plot->pointCount(c), 6);
        EXPECT_EQ(plot->segmentCount(c), 2);
        EXPECT_TRUE(std::isnan(plot->channelPoints(c).at(3).value));
    }
    // Without a reset handler the window's clear empties its own plot.
    form->ClearAllData();
    for (int c = 0; c < C::ChannelCount; ++c) {
        EXPECT_EQ(plot->pointCount(c), 0);
        EXPECT_EQ(plot->segmentCount(c), 1);
        EXPECT_EQ(plot->stats(c).count, 0);
    }
    int resets = 0;
    form->SetResetMonitorPlotDataHandler([&] { ++resets; });
    form->ClearAllData();
    EXPECT_EQ(resets, 1);
}

TEST_F(ChartWindowTest, TextsInBothLanguages)
{
    open(1);
    struct Expect {
        quint8 language;
        const char* caption;
        const char* title;
        const char* axisV;
        const char* legendMean;
        const char* legendCurve;
        const char* box;
        const char* cancel;
    };
    const Expect expects[] = {
        {0, "图表", "电压/电阻/功率", "电压值(V)", "          平均值", "曲线", "显示功率曲线", "关闭"},
        {1, "Plot", "Voltage/Resistance/Power", "Voltage Value (V)", "          Mean", "Curve", "Display Power", "Close"},
    };
    for (const Expect& e : expects) {
        form->ChangeLanguage(e.language);
        EXPECT_EQ(form->windowTitle(), QString::fromUtf8(e.caption));
        EXPECT_EQ(plot->plotTitle(), QString::fromUtf8(e.title));
        EXPECT_EQ(plot->axisTitle(C::ChannelV), QString::fromUtf8(e.axisV));
        EXPECT_EQ(plot->legendCell(0, 4), QString::fromUtf8(e.legendMean));
        // The first column names the curves of the rows below it.
        EXPECT_EQ(plot->legendCell(0, 0), QString::fromUtf8(e.legendCurve));
        EXPECT_EQ(form->CheckRadioBoxCurvePower->text(), QString::fromUtf8(e.box));
        EXPECT_EQ(form->ButtonCancel->text(), QString::fromUtf8(e.cancel));
    }
}

// The curve check boxes stand in the data area at the opening size and at the smallest,
// in both languages: apart from each other, above the time axis and its tick labels and
// right of the value axes, with room for their captions.
TEST_F(ChartWindowTest, CurveCheckBoxesStayInTheDataAreaClearOfTheAxisTexts)
{
    feed(200);
    for (const QSize size : {QSize(1000, 700), QSize(640, 440)}) {
        for (quint8 language : {quint8(1), quint8(0)}) {
            SCOPED_TRACE(QStringLiteral("%1x%2 language %3").arg(size.width()).arg(size.height()).arg(language).toStdString());
            UILanguage = language;
            form->resize(size);
            open(1);
            plot->redrawNow();
            QApplication::processEvents();
            ASSERT_EQ(form->size(), size);
            const QRect data = form->DataAreaInWindow();
            ASSERT_TRUE(data.isValid());
            // The time axis' tick labels lie below the data area, the value axes' left of it.
            const QRect tickLabels(plot->x(), data.bottom() + 1, plot->width(), plot->y() + plot->height() - data.bottom() - 1);
            const QRect valueAxes(plot->x(), plot->y(), data.left() - plot->x(), plot->height());
            QRect previous;
            for (QCheckBox* box : {form->CheckRadioBoxCurveVoltage, form->CheckRadioBoxCurveResistance,
                                   form->CheckRadioBoxCurvePower}) {
                SCOPED_TRACE(box->objectName().toStdString());
                const QRect r = box->geometry();
                EXPECT_TRUE(data.contains(r)) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
                EXPECT_FALSE(r.intersects(tickLabels));
                EXPECT_FALSE(r.intersects(valueAxes));
                EXPECT_FALSE(r.intersects(previous));
                EXPECT_GE(r.width(), box->sizeHint().width());
                EXPECT_GE(r.height(), box->sizeHint().height());
                previous = r;
            }
            form->hide();
        }
    }
}

} // namespace
