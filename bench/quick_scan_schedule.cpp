// How far the quick scan's step writes land from their schedule, at 9600 and 115200 baud
// emulated by the simulated load. A CV scan runs through the real serial path with the
// link's polling going on between the steps; for each step the time the set-value frame
// reached the load (the simulator charges the request's own wire time to its reply) is
// compared with the moment the step was due (Run + k × delay
// for a delay under one second). Prints mean and worst lateness in milliseconds.
//   bench_quick_scan_schedule [steps] [delay-ms]
#include "bench/BenchApplication.h"
#include "bench/BenchFeatureHost.h"
#include "app/DataStru.h"
#include "app/Messages.h"
#include "app/Waits.h"
#include "console/ConsoleController.h"
#include "control/ConsoleFlags.h"
#include "console/ConsoleView.h"
#include "console/ModeController.h"
#include "link/LoadLink.h"
#include "quick/QuickScanEngine.h"
#include "sim/LoadSimulator.h"

#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

struct Lateness {
    int steps = 0;
    double meanMs = 0;
    double worstMs = 0;
    double earliestMs = 0;
};

Lateness MeasureAt(int baud, int steps, int delayMs)
{
    using Clock = std::chrono::steady_clock;
    ResetSharedState();
    ResetConsoleFlags();
    QTemporaryDir dir;
    IniPath = dir.filePath(QStringLiteral("syscfg.ini"));
    SystemPara.CommBaud = baud;

    LoadSimulator sim;
    sim.setWireTiming(baud);
    sim.setInputOn(true);
    sim.editState([](SimLoadState& s) { s.mode = SimMode::CV; });
    if (!sim.start()) {
        std::fprintf(stderr, "the simulated load did not start\n");
        return {};
    }
    const Clock::time_point simStart = Clock::now();   // the simulator's own time origin, within microseconds
    SystemPara.CommPort = sim.portPath();

    LoadLink link;
    ConsoleView view;
    ConsoleController console(link, view);
    BenchFeatureHost host;
    QuickScanEngine scan(link, console, host);
    console.SetLoadOperationMode(ModeCV);
    link.InitCommPara();
    if (!CommOK) {
        std::fprintf(stderr, "no link at %d baud\n", baud);
        return {};
    }
    DelayMs(300);   // polling settles
    sim.clearLog();

    ScanModeParaStru para;
    para.Start = 1;
    para.Stop = 1 + 0.5 * (steps - 1);
    para.Step = 0.5;
    para.Delay = delayMs / 1000.0;
    const double runAtMs = std::chrono::duration<double, std::milli>(Clock::now() - simStart).count();
    scan.ButtonVoltageRunClick(para);
    DelayMsUntil([] { return !ScanRunning; }, steps * delayMs * 3 + 5000);

    std::vector<double> late;
    for (const SimRequest& r : sim.requests())
        if (r.function == 0x10 && r.start == 0x0A03 && r.count == 2) {
            const int k = int(late.size()) + 1;
            late.push_back(r.timeMs - (runAtMs + k * double(delayMs)));
        }
    AppClosing = true;
    DelayMs(50);
    AppClosing = false;

    Lateness result;
    result.steps = int(late.size());
    if (late.empty())
        return result;
    double sum = 0;
    for (double ms : late)
        sum += ms;
    result.meanMs = sum / late.size();
    result.worstMs = *std::max_element(late.begin(), late.end());
    result.earliestMs = *std::min_element(late.begin(), late.end());
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    BenchApplication app(argc, argv);
    const int steps = argc > 1 ? std::max(2, std::atoi(argv[1])) : 30;
    const int delayMs = argc > 2 ? std::clamp(std::atoi(argv[2]), 100, 999) : 200;
    SetMessageHandler([](MessageKind, const QString&, const QString& text) {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return MessageAnswer::Ok;
    });

    std::printf("Quick scan schedule: %d CV steps, delay %d ms, polling between steps\n", steps, delayMs);
    std::printf("lateness = set-value frame received by the load - moment the step was due\n");
    for (int baud : {9600, 115200}) {
        const Lateness l = MeasureAt(baud, steps, delayMs);
        std::printf("%6d baud: %d steps written, lateness mean %.1f ms, worst %.1f ms, earliest %.1f ms\n", baud,
                    l.steps, l.meanMs, l.worstMs, l.earliestMs);
    }
    return 0;
}
