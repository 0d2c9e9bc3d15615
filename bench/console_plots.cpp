// Replot time of the two monitor plots with full ring buffers (1 000 000 points on every
// channel), and the memory the process holds with them full. Prints the figures.
//   bench_console_plots [repeats]
#include "bench/BenchApplication.h"
#include "bench/BenchMeasures.h"
#include "app/DataStru.h"
#include "console/ConsoleView.h"
#include "ui/MonitorPlot.h"

#include <qcustomplot.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <cmath>
#include <cstdio>
#include <utility>

namespace {

// Milliseconds per immediate replot, the mean of `repeats` replots.
double ReplotMs(MonitorPlot* plot, int repeats)
{
    plot->canvas()->replot(QCustomPlot::rpImmediateRefresh);   // warm-up
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < repeats; ++i)
        plot->canvas()->replot(QCustomPlot::rpImmediateRefresh);
    return double(clock.nsecsElapsed()) / 1e6 / repeats;
}

// Replot times while tracking the newest 100 s and with every point in view.
std::pair<double, double> TrackingAndWholeReplotMs(MonitorPlot* plot, int repeats)
{
    plot->resumeTracking();
    plot->redrawNow();
    const double tracking = ReplotMs(plot, repeats);
    plot->zoomToFit();
    return {tracking, ReplotMs(plot, repeats)};
}

} // namespace

int main(int argc, char** argv)
{
    BenchApplication app(argc, argv);
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;

    ConsoleView view;
    view.resize(1600, 900);
    view.show();
    QApplication::processEvents();
    const double emptyMiB = ResidentMiB();

    // 1 000 000 samples 20 ms apart (the fastest CurveTrackRate): 20 000 s of readings.
    const int points = MonitorPlot::MaxPointsPerChannel;
    QElapsedTimer fill;
    fill.start();
    for (int i = 0; i < points; ++i) {
        const double t = i * 0.02;
        const double amps = 2.0 + std::sin(t * 0.05) + 0.01 * std::sin(t * 7.0);
        const double volts = 12.0 + 0.5 * std::cos(t * 0.03);
        view.iPlotCurrent->addPoint(0, t, amps);
        view.iPlotVRP->addPoint(0, t, volts);
        view.iPlotVRP->addPoint(1, t, volts / amps);
        view.iPlotVRP->addPoint(2, t, volts * amps);
    }
    const double fillMs = fill.elapsed();
    const double fullMiB = ResidentMiB();

    std::printf("monitor plots, %d points per channel (1 + 3 channels), data areas %dx%d and %dx%d px\n", points,
                view.iPlotCurrent->canvas()->axisRect()->width(), view.iPlotCurrent->canvas()->axisRect()->height(),
                view.iPlotVRP->canvas()->axisRect()->width(), view.iPlotVRP->canvas()->axisRect()->height());
    std::printf("filling the ring buffers: %.0f ms (%.2f us per sample of 4 channels)\n", fillMs, fillMs * 1000.0 / points);

    for (MonitorPlot* plot : {view.iPlotCurrent, view.iPlotVRP}) {
        const auto [tracking, whole] = TrackingAndWholeReplotMs(plot, repeats);
        std::printf("%-13s replot: %.2f ms tracking the newest 100 s, %.2f ms with all points in view (mean of %d)\n",
                    qPrintable(plot->objectName()), tracking, whole, repeats);
    }

    // Keep feeding into full buffers: every sample now also drops the oldest one.
    QElapsedTimer steady;
    steady.start();
    const int more = 200000;
    for (int i = 0; i < more; ++i) {
        const double t = (points + i) * 0.02;
        view.iPlotCurrent->addPoint(0, t, 2.0);
        for (int channel = 0; channel < 3; ++channel)
            view.iPlotVRP->addPoint(channel, t, 12.0);
    }
    std::printf("adding to full buffers: %.2f us per sample of 4 channels; points kept per channel: %d\n",
                double(steady.nsecsElapsed()) / 1e3 / more, view.iPlotVRP->pointCount(0));
    std::printf("resident memory: %.1f MiB with empty plots, %.1f MiB with full plots (+%.1f MiB for 4 000 000 points)\n",
                emptyMiB, fullMiB, fullMiB - emptyMiB);
    std::printf("resident memory after %d further samples per channel: %.1f MiB\n", more, ResidentMiB());

    // A load whose readings alternate with gaps (NaN readings, a flaky cable): a gap every
    // other sample. Memory and replot time must follow the points kept, not the gaps.
    for (const int samples : {40000, points}) {
        view.iPlotCurrent->clearData();
        view.iPlotVRP->clearData();
        for (int i = 0; i < samples; ++i) {
            const double t = i * 0.02;
            if (i % 2) {
                view.iPlotCurrent->addGap(0, t);
                for (int channel = 0; channel < 3; ++channel)
                    view.iPlotVRP->addGap(channel, t);
            } else {
                view.iPlotCurrent->addPoint(0, t, 2.0 + std::sin(t * 0.05));
                view.iPlotVRP->addPoint(0, t, 12.0);
                view.iPlotVRP->addPoint(1, t, 6.0);
                view.iPlotVRP->addPoint(2, t, 24.0);
            }
        }
        std::printf("gap every other sample, %d samples: %d graphs in the plots, %d segments per channel\n", samples,
                    view.iPlotCurrent->canvas()->graphCount() + view.iPlotVRP->canvas()->graphCount(),
                    view.iPlotCurrent->channelSegmentCount(0));
        for (MonitorPlot* plot : {view.iPlotCurrent, view.iPlotVRP}) {
            const auto [tracking, whole] = TrackingAndWholeReplotMs(plot, repeats);
            std::printf("  %-13s replot: %.2f ms tracking, %.2f ms with all points in view\n",
                        qPrintable(plot->objectName()), tracking, whole);
        }
        std::printf("  resident memory: %.1f MiB\n", ResidentMiB());
    }
    return 0;
}
