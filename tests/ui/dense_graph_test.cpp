// Dense curves: the block summary against a plain scan of the values, and the curve
// drawn from pixel columns against the same curve drawn through every point.
#include "ui/BlockMinMax.h"
#include "ui/DenseGraph.h"

#include <qcustomplot.h>

#include <QApplication>
#include <QImage>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <vector>

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();

// Minimum and maximum of values[from, to) by looking at every one.
bool ScanMinMax(const std::vector<double>& values, int from, int to, double* min, double* max)
{
    bool any = false;
    for (int i = from; i < to; ++i) {
        if (std::isnan(values[i]))
            continue;
        *min = any ? std::min(*min, values[i]) : values[i];
        *max = any ? std::max(*max, values[i]) : values[i];
        any = true;
    }
    return any;
}

TEST(BlockMinMax, EveryStretchAgreesWithAPlainScanWhileTheSeriesGrowsAndLosesItsFront)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> value(-5, 5);
    std::uniform_int_distribution<int> drop(0, 150);
    BlockMinMax summary;
    std::vector<double> held;   // the series as it stands, oldest first
    for (int round = 0; round < 40; ++round) {
        for (int i = 0; i < 100; ++i) {
            // Empty values now and then, and a whole block of them once.
            const bool empty = i % 17 == 3 || (round == 5 && i < 70);
            held.push_back(empty ? NaN : value(random));
            summary.append(held.back());
        }
        const int dropped = std::min(int(held.size()), drop(random));
        held.erase(held.begin(), held.begin() + dropped);
        summary.dropFront(dropped);
        ASSERT_EQ(summary.count(), int(held.size()));
        // Short and long stretches at every position, including the partly dropped block.
        const int n = int(held.size());
        for (int from = 0; from < n; from += 7) {
            for (int length : {1, 2, 63, 64, 65, 130, 500}) {
                const int to = std::min(n, from + length);
                double expectedMin = 0, expectedMax = 0, min = 0, max = 0;
                const bool expected = ScanMinMax(held, from, to, &expectedMin, &expectedMax);
                ASSERT_EQ(summary.minMax(held.data(), 1, from, to, &min, &max), expected)
                    << "round " << round << " [" << from << ", " << to << ")";
                if (expected) {
                    ASSERT_EQ(min, expectedMin) << "round " << round << " [" << from << ", " << to << ")";
                    ASSERT_EQ(max, expectedMax) << "round " << round << " [" << from << ", " << to << ")";
                }
            }
        }
    }
    summary.clear();
    double min = 0, max = 0;
    EXPECT_EQ(summary.count(), 0);
    EXPECT_FALSE(summary.minMax(held.data(), 1, 0, 0, &min, &max));
}

// A plot of one curve on a black data area without axes decorations, so that the image
// holds only the curve.
struct CurveImage {
    QCustomPlot plot;
    QCPGraph* graph = nullptr;

    // The plain graph draws the line through every point.
    explicit CurveImage(bool dense, int penWidth = 1)
    {
        plot.resize(400, 240);
        plot.setBackground(Qt::black);
        plot.axisRect()->setBackground(Qt::black);
        for (QCPAxis* axis : {plot.xAxis, plot.yAxis}) {
            axis->setVisible(false);
            axis->grid()->setVisible(false);
        }
        plot.axisRect()->setAutoMargins(QCP::msNone);
        plot.axisRect()->setMargins(QMargins(0, 0, 0, 0));
        graph = dense ? new DenseGraph(plot.xAxis, plot.yAxis) : new QCPGraph(plot.xAxis, plot.yAxis);
        graph->setPen(QPen(Qt::white, penWidth));
        graph->setAdaptiveSampling(dense);
        graph->setAntialiased(false);
    }
    void add(double key, double value)
    {
        if (auto* dense = dynamic_cast<DenseGraph*>(graph))
            dense->appendPoint(key, value);
        else
            graph->addData(key, value);
    }
    QImage render(const QCPRange& keys, const QCPRange& values)
    {
        plot.xAxis->setRange(keys);
        plot.yAxis->setRange(values);
        plot.replot();
        return plot.toPixmap(400, 240).toImage();
    }
};

// Pixels lit in `a` with no lit pixel within `reach` in `b`.
int UnmatchedPixels(const QImage& a, const QImage& b, int reach)
{
    const auto lit = [](const QImage& image, int x, int y) {
        return x >= 0 && y >= 0 && x < image.width() && y < image.height() && qGray(image.pixel(x, y)) > 60;
    };
    int unmatched = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            if (!lit(a, x, y))
                continue;
            bool near = false;
            for (int dy = -reach; dy <= reach && !near; ++dy)
                for (int dx = -reach; dx <= reach && !near; ++dx)
                    near = lit(b, x + dx, y + dy);
            unmatched += near ? 0 : 1;
        }
    return unmatched;
}

int LitPixels(const QImage& image)
{
    int lit = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            lit += qGray(image.pixel(x, y)) > 60 ? 1 : 0;
    return lit;
}

// Each pixel of one curve has a pixel of the other next to it, both ways. Drawn on the
// screen (`samePixels`), nearly every pixel of the line through every point is lit at
// its very place, and few others are: the bars and the painter's own line differ by a
// pixel here and there where a line crosses from one row to the next, while a curve
// one column off misses far more than an eighth of the pixels.
void ExpectSameCurve(const QImage& fast, const QImage& reference, const char* what, bool samePixels = true)
{
    const int lit = LitPixels(reference);
    ASSERT_GT(lit, 200) << what;
    if (samePixels) {
        EXPECT_LE(UnmatchedPixels(reference, fast, 0), lit / 8) << what;
        EXPECT_LE(UnmatchedPixels(fast, reference, 0), lit / 3) << what;
    }
    EXPECT_LE(UnmatchedPixels(fast, reference, 1), lit / 200) << what;
    EXPECT_LE(UnmatchedPixels(reference, fast, 1), lit / 200) << what;
}

TEST(DenseGraph, DrawsTheSamePixelsAsTheLineThroughEveryPoint)
{
    struct Case {
        const char* what;
        std::function<double(int)> value;   // NaN: an empty point
        int points;
        QCPRange keys;
        QCPRange values;
    };
    const auto noisy = [](int i) { return 2.0 + 0.5 * std::sin(i * 0.001) + 0.05 * std::sin(i * 0.37); };
    const Case cases[] = {
        {"noisy current over the whole range", noisy, 200000, {0, 200000}, {1.4, 2.6}},
        {"a window of it, the edge points far outside", noisy, 200000, {100000, 104000}, {1.4, 2.6}},
        {"zoomed into the values: most of each bar beyond the area", noisy, 200000, {0, 200000}, {2.0, 2.05}},
        {"empty points every 30000", [&](int i) { return i % 30000 < 300 ? NaN : noisy(i); }, 200000, {0, 200000}, {1.4, 2.6}},
        {"steps: long flat runs and jumps", [](int i) { return double((i / 7000) % 5); }, 200000, {0, 200000}, {-1, 5}},
        {"an empty point after every second point", [&](int i) { return i % 3 == 2 ? NaN : noisy(i); }, 200000, {0, 200000}, {1.4, 2.6}},
        {"bursts: dense stretches with empty columns between",
         [](int i) { return (i / 4000) % 3 == 0 ? std::sin(i * 0.01) : NaN; }, 60000, {0, 60000}, {-1.2, 1.2}},
    };
    // A pen of two pixels is drawn the ordinary way, from the points thinned with the
    // help of the summary.
    for (const Case& c : cases) for (int penWidth : {1, 2}) {
        SCOPED_TRACE(penWidth);
        CurveImage dense(true, penWidth), plain(false, penWidth);
        for (int i = 0; i < c.points; ++i) {
            const double v = c.value(i);
            // Empty points break the curve; the plain graph is given the same NaN.
            dense.add(i, v);
            plain.add(i, v);
        }
        const QImage fast = dense.render(c.keys, c.values);
        const QImage reference = plain.render(c.keys, c.values);
        ExpectSameCurve(fast, reference, c.what, penWidth == 1);
    }
}

// A point with empty points on both sides lies on no line: nothing is drawn for it,
// however many share a pixel column, and the rest of the curve is drawn as it is.
TEST(DenseGraph, PointsBetweenEmptyPointsDrawNothing)
{
    for (int points : {300, 200000}) {
        SCOPED_TRACE(points);
        CurveImage dense(true), plain(false);
        for (int i = 0; i < points; ++i) {
            // Every other point empty in the first half, a sine in the second.
            const double v = i < points / 2 ? (i % 2 ? NaN : 0.5) : std::sin(i * 20.0 / points);
            dense.add(i, v);
            plain.add(i, v);
        }
        const QImage fast = dense.render({0, double(points)}, {-1.2, 1.2});
        const QImage reference = plain.render({0, double(points)}, {-1.2, 1.2});
        EXPECT_EQ(LitPixels(fast.copy(0, 0, 195, 240)), 0);
        ExpectSameCurve(fast, reference, "lone points, then a sine");
    }
}

TEST(DenseGraph, PointsPutInAmongTheOthersAndDroppedPointsKeepTheDrawingRight)
{
    CurveImage dense(true), plain(false);
    auto* graph = static_cast<DenseGraph*>(dense.graph);
    for (int i = 0; i < 50000; ++i) {
        const double v = std::sin(i * 0.002) + 0.1 * std::sin(i * 0.9);
        dense.add(i * 2, v);
        plain.add(i * 2, v);
    }
    // A spike put in among the others, then the oldest fifth dropped.
    dense.add(61001, 3.0);
    plain.add(61001, 3.0);
    EXPECT_EQ(graph->dropOldest(10000), 10000);
    plain.graph->data()->removeBefore(20000);
    ASSERT_EQ(graph->dataCount(), plain.graph->dataCount());
    const QImage fast = dense.render({20000, 100000}, {-1.5, 3.5});
    const QImage reference = plain.render({20000, 100000}, {-1.5, 3.5});
    ExpectSameCurve(fast, reference, "after a point put in and the oldest dropped");
    // The spike reaches the top rows of the image in both.
    const int spikeRow = int(240 * (3.5 - 3.0) / 5.0);
    bool spike = false;
    for (int x = 0; x < fast.width(); ++x)
        spike = spike || qGray(fast.pixel(x, spikeRow)) > 60;
    EXPECT_TRUE(spike);
}

} // namespace
