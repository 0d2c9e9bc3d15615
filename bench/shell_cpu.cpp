// CPU the program uses while connected and plotting: the real main window against the
// simulated load with 115200-baud wire timing, polling at its own pace with the default
// CurveTrackRate (0.02 s) for a minute (or the seconds given). Prints, for the first and
// the last 10 seconds and every 10 s in between, the share of one core used by the
// program's thread (everything the program does runs there) and by the whole process
// (which also holds the simulated load's thread), and the requests served per second.
//   bench_shell_cpu [seconds]
#include "bench/BenchApplication.h"
#include "bench/BenchConnectedWindow.h"
#include "bench/BenchMeasures.h"
#include "app/DataStru.h"
#include "app/Messages.h"
#include "app/Waits.h"
#include "shell/MainForm_unit.h"
#include "ui/MonitorPlot.h"
#include "sim/LoadSimulator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <sys/resource.h>

namespace {

struct Sample {
    double wall = 0, thread = 0, process = 0;
    int requests = 0;
};

} // namespace

int main(int argc, char** argv)
{
    BenchApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(20, std::atoi(argv[1])) : 60;

    BenchConnectedWindow connected;
    if (!connected.start())
        return 1;
    LoadSimulator& sim = *connected.sim;
    TMainForm& form = *connected.form;

    QElapsedTimer wall;
    wall.start();
    auto take = [&] {
        return Sample{wall.elapsed() / 1000.0, CpuSeconds(RUSAGE_THREAD), CpuSeconds(RUSAGE_SELF), sim.requestCount()};
    };
    std::printf("connected at 115200 baud emulation, CurveTrackRate %.2f s, %d s measured\n", SystemPara.CurveTrackRate,
                seconds);
    Sample last = take();
    auto report = [&](const char* label, const Sample& from, const Sample& to) {
        const double span = to.wall - from.wall;
        std::printf("%-22s %5.1f-%5.1f s: program thread %5.2f %% of a core, whole process %5.2f %%, %6.1f requests/s\n",
                    label, from.wall, to.wall, 100.0 * (to.thread - from.thread) / span,
                    100.0 * (to.process - from.process) / span, (to.requests - from.requests) / span);
    };
    for (int at = 10; at <= seconds; at += 10) {
        DelayMsUntil([&] { return wall.elapsed() >= at * 1000; }, at * 1000 + 1000);
        const Sample now = take();
        report(at == 10 ? "start of the minute" : at + 10 > seconds ? "end of the minute" : "", last, now);
        last = now;
    }
    if (auto* plot = form.findChild<MonitorPlot*>(QStringLiteral("iPlotCurrent")))
        std::printf("points per channel in the current plot: %d\n", plot->pointCount(0));
    // TAUREX_SCREENSHOT=<file.png>: the window as it looked at the end of the run.
    if (const QString shot = qEnvironmentVariable("TAUREX_SCREENSHOT"); !shot.isEmpty())
        form.grab().save(shot);
    form.close();
    return 0;
}
