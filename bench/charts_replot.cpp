// Replot time of the chart window with 4 x 1 000 000 points, over the full range and over
// a 100 s window, with the legend statistics and all three cursors shown; and the memory
// the process holds with both monitor plots and the chart full; and the gap case (readings
// alternating with gaps): graphs and memory of the chart before and after. Prints the
// figures.
//   bench_charts_replot [repeats] [picture.png]   (the picture: the full-range frame)
#include "bench/BenchApplication.h"
#include "bench/BenchMeasures.h"
#include "app/DataStru.h"
#include "charts/ChartPlot.h"
#include "charts/DisplayPlot_Unit.h"
#include "charts/PlotToolStrip.h"
#include "ui/MonitorPlot.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QToolButton>
#include <cmath>
#include <cstdio>
#include <functional>
#include <unistd.h>

namespace {

constexpr int Points = ChartPlot::MaxPointsPerChannel;
constexpr double SampleSeconds = 0.02;   // the fastest CurveTrackRate

struct Mean {
    double ms = 0;      // wall-clock milliseconds per run
    double cpuMs = 0;   // CPU milliseconds of this thread per run (what other work on
                        // the machine does not inflate)
};

// Mean time of `work` over `repeats` runs, after one run to warm up.
Mean MeanOf(const std::function<void()>& work, int repeats)
{
    work();
    const double cpuStart = CpuSeconds(RUSAGE_THREAD);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < repeats; ++i)
        work();
    return {timer.nsecsElapsed() / 1e6 / repeats, (CpuSeconds(RUSAGE_THREAD) - cpuStart) * 1e3 / repeats};
}

// A current of about 2 A with ripple; the other readings follow from it.
void Reading(int i, double* current, double* voltage, double* resistance, double* power)
{
    *current = 2.0 + 0.5 * std::sin(i * 0.001) + 0.05 * std::sin(i * 0.37);
    *voltage = 24.0 - 1.5 * *current;
    *resistance = *voltage / *current;
    *power = *voltage * *current;
}

} // namespace

int main(int argc, char** argv)
{
    BenchApplication app(argc, argv);
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    UILanguage = 1;

    const double rssStart = ResidentMiB();
    // The two monitor plots as the console has them, and the chart window.
    MonitorPlot currentPlot;
    currentPlot.addChannel(QStringLiteral("Current"), Qt::cyan);
    MonitorPlot vrpPlot;
    for (const char* title : {"Volt.", "Res.", "Power"})
        vrpPlot.addChannel(QString::fromLatin1(title), Qt::yellow);
    TDisplayPlotForm chart;
    ChartPlot* plot = chart.iPlotPower;

    QElapsedTimer fill;
    fill.start();
    for (int i = 0; i < Points; ++i) {
        double c, v, r, p;
        Reading(i, &c, &v, &r, &p);
        const double x = i * SampleSeconds;
        currentPlot.addPoint(0, x, c);
        vrpPlot.addPoint(0, x, v);
        vrpPlot.addPoint(1, x, r);
        vrpPlot.addPoint(2, x, p);
        for (int ch = 0; ch < ChartPlot::ChannelCount; ++ch)
            plot->addPoint(ch, x, ch == 0 ? c : ch == 1 ? v : ch == 2 ? r : p);
    }
    const double fillMs = double(fill.elapsed());
    const double rssFull = ResidentMiB();

    // The chart as the operator sees it: all four curves, legend, the three cursors.
    DisplayPlotKind = 1;
    chart.resize(1000, 700);   // the size the window opens with
    chart.show();
    QApplication::processEvents();
    plot->setChannelVisible(ChartPlot::ChannelC, true);
    plot->setValueAxisVisible(ChartPlot::ChannelC, true);
    for (PlotToolStrip::Tool tool : {PlotToolStrip::CursorY, PlotToolStrip::CursorX, PlotToolStrip::CursorXY})
        chart.ToolStrip->button(tool)->click();
    QApplication::processEvents();

    // One frame as the chart draws it: tracked ranges, legend statistics, cursors, the
    // replot, and the painting of the widget.
    const auto frame = [&] {
        plot->redrawNow();
        plot->repaint();
    };
    const Mean window = MeanOf(frame, repeats);
    plot->stopTracking();
    plot->xAxis->setRange(0, Points * SampleSeconds);
    for (int ch = 0; ch < ChartPlot::ChannelCount; ++ch)
        plot->valueAxis(ch)->rescale();
    const Mean full = MeanOf(frame, repeats);
    if (argc > 2)
        chart.grab().save(QString::fromLocal8Bit(argv[2]));
    // A new sample on every channel while the full range shows (statistics, ring, redraw).
    int next = Points;
    plot->setElapsedSource([&next] { return next * SampleSeconds; });
    const double sampleMs = MeanOf([&] {
        double c, v, r, p;
        Reading(next, &c, &v, &r, &p);
        plot->addSamples(c, v, r, p);
        ++next;
    }, 10000).ms;

    // Readings that alternate between numbers and nothing (a flaky adapter) fed into a
    // second, hidden chart, as the main window feeds it whether it is shown or not: its
    // graphs and memory must follow the points, not the gaps.
    constexpr int GapSamples = 100'000;
    TDisplayPlotForm gapChart;
    ChartPlot* gapPlot = gapChart.iPlotPower;
    const int gapGraphsBefore = gapPlot->graphCount();
    const double gapRssBefore = ResidentMiB();
    for (int i = 0; i < GapSamples; ++i) {
        const double x = i * SampleSeconds;
        for (int ch = 0; ch < ChartPlot::ChannelCount; ++ch)
            gapPlot->addPoint(ch, x, i % 2 ? std::nan("") : 1.0 + 0.001 * (i % 100));
    }
    const double gapRssAfter = ResidentMiB();
    gapChart.resize(1000, 700);
    gapChart.show();
    QApplication::processEvents();
    gapPlot->stopTracking();
    gapPlot->xAxis->setRange(0, GapSamples * SampleSeconds);
    const Mean gapFrame = MeanOf([&] {
        gapPlot->redrawNow();
        gapPlot->repaint();
    }, repeats);

    std::printf("chart replot, 4 x %d points, legend statistics and 3 cursors, window 1000 x 700 (data area %d x %d px):\n",
                Points, plot->axisRect()->width(), plot->axisRect()->height());
    std::printf("  100 s window (tracking): %.2f ms per replot (CPU %.2f ms)\n", window.ms, window.cpuMs);
    std::printf("  full range (%.0f s):     %.2f ms per replot (CPU %.2f ms)\n", Points * SampleSeconds, full.ms, full.cpuMs);
    std::printf("  one sample on 4 full channels (ring drop, statistics): %.4f ms\n", sampleMs);
    std::printf("filling 8 x %d points (2 monitor plots + chart): %.0f ms\n", Points, fillMs);
    std::printf("RSS: %.1f MiB at start, %.1f MiB with both monitor plots and the chart full (+%.1f MiB)\n",
                rssStart, rssFull, rssFull - rssStart);
    std::printf("gap case: %d samples alternating value / gap on 4 channels of a hidden chart:\n", GapSamples);
    std::printf("  graphs %d before, %d after; RSS %.1f MiB before, %.1f MiB after (+%.1f MiB); "
                "full-range replot %.2f ms (CPU %.2f ms)\n",
                gapGraphsBefore, gapPlot->graphCount(), gapRssBefore, gapRssAfter, gapRssAfter - gapRssBefore, gapFrame.ms,
                gapFrame.cpuMs);
    std::printf("  cursors: %s | %s | %s\n", qPrintable(chart.ToolStrip->cursor(0)->readout()),
                qPrintable(chart.ToolStrip->cursor(1)->readout()),
                qPrintable(chart.ToolStrip->cursor(2)->readout().replace(QLatin1Char('\n'), QStringLiteral("; "))));
    return 0;
}
