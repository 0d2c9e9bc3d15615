// The store behind every live plot channel: gaps break the line inside one graph, the
// ring keeps the newest points across gaps and blocks, and the running figures count
// every finite value since the last clear.
#include "ui/CurveChannel.h"

#include <cmath>
#include <functional>
#include <limits>
#include <gtest/gtest.h>

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

TEST(CurveChannel, FeedPatternsKeepGraphsPointsAndSegmentsBounded)
{
    struct Case {
        const char* name;
        int capacity;
        int samples;
        std::function<double(int)> value;   // NaN: a gap
        int graphs;
        int points;
        int segments;
    };
    const Case cases[] = {
        {"all valid", 1000, 5000, [](int i) { return double(i); }, 1, 1000, 1},
        // 100 000 alternating samples: one graph, every point kept, a segment per value.
        {"alternating", 200'000, 100'000, [](int i) { return i % 2 ? NaN : double(i); }, 1, 100'000, 50'000},
        // The ring full of alternating samples: the oldest go, a gap at the front with them.
        {"alternating past the ring", 1001, 100'000, [](int i) { return i % 2 ? NaN : double(i); }, 1, 1000, 500},
        {"infinities are gaps", 100, 10, [](int i) { return i == 4 ? INFINITY : 1.0; }, 1, 10, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QCustomPlot plot;
        CurveChannel channel(plot.xAxis, plot.yAxis, c.capacity);
        for (int i = 0; i < c.samples; ++i)
            channel.append(i * 0.01, c.value(i));
        EXPECT_EQ(plot.graphCount(), c.graphs);
        EXPECT_EQ(channel.graphCount(), c.graphs);
        EXPECT_EQ(channel.pointCount(), c.points);
        EXPECT_EQ(channel.points().size(), c.points);
        EXPECT_LE(channel.pointCount(), c.capacity);
        EXPECT_EQ(channel.segmentCount(), c.segments);
        if (c.points > 0) {
            EXPECT_FALSE(std::isnan(channel.points().first().value)) << "a gap never leads";
        }
    }
}

TEST(CurveChannel, FiguresCountEveryFiniteValueSinceClearNotOnlyThoseKept)
{
    QCustomPlot plot;
    CurveChannel channel(plot.xAxis, plot.yAxis, 3);
    double key = 0;
    for (double v : {4.0, NaN, -2.0, 10.0, NaN, 6.0})
        channel.append(key++, v);
    const CurveChannel::Stats& s = channel.stats();
    EXPECT_EQ(s.count, 4);
    EXPECT_DOUBLE_EQ(s.min, -2.0);
    EXPECT_DOUBLE_EQ(s.max, 10.0);
    EXPECT_DOUBLE_EQ(s.mean, 4.5);
    EXPECT_DOUBLE_EQ(s.last, 6.0);
    EXPECT_EQ(channel.pointCount(), 3);

    channel.clear();
    EXPECT_EQ(channel.stats().count, 0);
    EXPECT_EQ(channel.pointCount(), 0);
    double x = 0, y = 0;
    EXPECT_FALSE(channel.pointNear(1.0, &x, &y));
}

// A file opened into a plot with live data is drawn apart from it; the ring then drops
// the oldest block whole before it trims the next, and a later clear leaves one graph.
TEST(CurveChannel, BlocksAreDrawnApartAndLeaveWithTheRing)
{
    QCustomPlot plot;
    CurveChannel channel(plot.xAxis, plot.yAxis, 10);
    for (int i = 0; i < 4; ++i)
        channel.append(100 + i, i);
    channel.startBlock();
    channel.startBlock();   // a second call before any point opens no empty graph
    for (int i = 0; i < 8; ++i)
        channel.append(i, 50 + i);
    EXPECT_EQ(channel.graphCount(), 2);
    EXPECT_EQ(channel.segmentCount(), 2);
    EXPECT_EQ(channel.pointCount(), 10);
    // Block order, not key order: the live points first, then the file's.
    const QVector<QCPGraphData> points = channel.points();
    EXPECT_DOUBLE_EQ(points.first().key, 102);
    EXPECT_DOUBLE_EQ(points.last().value, 57);

    double x = 0, y = 0;
    ASSERT_TRUE(channel.pointNear(101.9, &x, &y));
    EXPECT_DOUBLE_EQ(x, 102);
    ASSERT_TRUE(channel.pointNear(2.2, &x, &y));
    EXPECT_DOUBLE_EQ(y, 52);

    for (int i = 8; i < 10; ++i)
        channel.append(i, 50 + i);
    EXPECT_EQ(channel.graphCount(), 1) << "the emptied live block went";
    EXPECT_EQ(plot.graphCount(), 1);
    EXPECT_EQ(channel.pointCount(), 10);

    channel.startBlock();
    channel.append(20, 1);
    EXPECT_EQ(plot.graphCount(), 2);
    channel.clear();
    EXPECT_EQ(plot.graphCount(), 1);
    EXPECT_EQ(channel.segmentCount(), 1);
}

} // namespace
