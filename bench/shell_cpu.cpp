// CPU the program uses while connected and plotting: the real main window against the
// simulated load with 115200-baud wire timing, polling at its own pace with the default
// CurveTrackRate (0.02 s) for a minute (or the seconds given). Prints, for the first and
// the last 10 seconds and every 10 s in between, the share of one core used by the
// program's thread (everything the program does runs there; split into user and system
// time, with the times it slept waiting for work) and by the whole process (which also
// holds the simulated load's thread), and the requests served per second; at the end the
// lowest, median and highest span of the program thread.
// With --noisy the simulated load varies every reading's last digits (+-0.1 %), as a real
// load does, and its over-temperature flag goes on and off every 2 s, so every reply
// carries new values and the lamps change now and then (the noise comes from a thread of
// its own: counted in the whole process, not in the program's thread).
// With --timers it also lists the timers that woke the program, with their rates; with
// --events every other kind of event the program's thread delivered, by type and receiver
// (queued calls and posted events each cost the event loop a wake-up round of its own).
//   bench_shell_cpu [--noisy] [--timers] [--events] [seconds]
#include "bench/BenchApplication.h"
#include "bench/BenchConnectedWindow.h"
#include "bench/BenchMeasures.h"
#include "bench/BenchPercentile.h"
#include "app/DataStru.h"
#include "app/Messages.h"
#include "app/Waits.h"
#include "shell/MainForm_unit.h"
#include "ui/DisplayFrame.h"
#include "ui/MonitorPlot.h"
#include "sim/LoadSimulator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QHash>
#include <QMetaEnum>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <sys/resource.h>
#include <thread>

namespace {

// Counts the events the program's thread delivers: timer events per timer, which timers
// wake the program how often (--timers), and every other event by type and receiver class
// (--events).
class EventCounter : public QObject {
public:
    bool countTimers = false, countOthers = false;
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (QThread::currentThread() != thread())
            return false;
        if (event->type() != QEvent::Timer) {
            if (countOthers)
                ++others[QString::fromLatin1(QMetaEnum::fromType<QEvent::Type>().valueToKey(event->type())) +
                         QStringLiteral(" to ") + QString::fromLatin1(receiver->metaObject()->className())];
            return false;
        }
        if (countTimers) {
            QString name = QString::fromLatin1(receiver->metaObject()->className());
            if (!receiver->objectName().isEmpty())
                name += QLatin1Char(' ') + receiver->objectName();
            for (QObject* up = receiver->parent(); up; up = up->parent())
                if (!up->objectName().isEmpty() || up->parent() == nullptr) {
                    name += QStringLiteral(" in ") + QString::fromLatin1(up->metaObject()->className()) + QLatin1Char(' ') +
                            up->objectName();
                    break;
                }
            if (auto* timer = qobject_cast<QTimer*>(receiver))
                name += QStringLiteral(" (%1 ms)").arg(timer->interval());
            ++timers[name];
        }
        return false;
    }
    QHash<QString, int> timers, others;
};

void PrintRates(const char* heading, const QHash<QString, int>& counts, int seconds)
{
    QList<QPair<int, QString>> byCount;
    for (auto it = counts.begin(); it != counts.end(); ++it)
        byCount.append({it.value(), it.key()});
    std::sort(byCount.begin(), byCount.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::printf("%s\n", heading);
    for (const auto& [count, name] : byCount)
        if (count >= seconds)   // at least one a second
            std::printf("%8.1f  %s\n", count / double(seconds), qPrintable(name));
}

struct Sample {
    double wall = 0, process = 0;
    CpuUse thread;
    int requests = 0;
};

} // namespace

int main(int argc, char** argv)
{
    BenchApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    const bool noisy = args.removeAll(QStringLiteral("--noisy")) > 0;
    EventCounter events;
    events.countTimers = args.removeAll(QStringLiteral("--timers")) > 0;
    events.countOthers = args.removeAll(QStringLiteral("--events")) > 0;
    const int seconds = !args.isEmpty() ? std::max(20, args.first().toInt()) : 60;

    BenchConnectedWindow connected;
    if (!connected.start())
        return 1;
    LoadSimulator& sim = *connected.sim;
    TMainForm& form = *connected.form;
    // The noise: a thread of its own gives the measured voltage and current new last
    // digits every 3 ms, faster than the program polls, so every reply differs.
    std::atomic<bool> stopNoise = false;
    std::thread noise;
    if (noisy) {
        DelayMs(200);   // the simulated device settles on its operating point
        // The voltage the device gives (12 V without one), and 1.5 A when the load draws none,
        // so that resistance and power change with every reading too.
        const SimLoadState exact = sim.state();
        const double volts = exact.voltage > 0.1 ? exact.voltage : 12.0;
        const double amps = exact.current > 0.1 ? exact.current : 1.5;
        noise = std::thread([&sim, &stopNoise, volts, amps] {
            std::minstd_rand random(12345);
            std::uniform_real_distribution<double> spread(-0.001, 0.001);
            while (!stopNoise) {
                sim.setMeasuredOverride(float(volts * (1 + spread(random))), float(amps * (1 + spread(random))));
                std::this_thread::sleep_for(std::chrono::milliseconds(3));
            }
        });
    }
    QTimer statusBit;
    bool overTemperature = false;
    QObject::connect(&statusBit, &QTimer::timeout, [&] {
        overTemperature = !overTemperature;
        SimProtection forced;
        forced.ot = overTemperature;
        sim.forceProtection(forced);
    });
    if (noisy)
        statusBit.start(2000);

    // Counted from here: the start-up's events are not the program's steady work.
    if (events.countTimers || events.countOthers)
        app.installEventFilter(&events);
    QElapsedTimer wall;
    wall.start();
    auto take = [&] {
        return Sample{wall.elapsed() / 1000.0, CpuSeconds(RUSAGE_SELF), CpuUseOf(RUSAGE_THREAD), sim.requestCount()};
    };
    std::printf("connected at 115200 baud emulation, CurveTrackRate %.2f s, %d s measured%s\n", SystemPara.CurveTrackRate,
                seconds, noisy ? ", noisy readings and a status bit toggled every 2 s" : "");
    Sample last = take();
    std::vector<double> threadShares;   // the program thread's share of a core in each span
    auto report = [&](const char* label, const Sample& from, const Sample& to) {
        const double span = to.wall - from.wall;
        const double user = 100.0 * (to.thread.user - from.thread.user) / span;
        const double system = 100.0 * (to.thread.system - from.thread.system) / span;
        threadShares.push_back(user + system);
        std::printf("%-22s %5.1f-%5.1f s: program thread %5.2f %% of a core (user %5.2f, system %5.2f, %5.0f waits/s), "
                    "whole process %5.2f %%, %6.1f requests/s\n",
                    label, from.wall, to.wall, user + system, user, system,
                    (to.thread.waits - from.thread.waits) / span, 100.0 * (to.process - from.process) / span,
                    (to.requests - from.requests) / span);
    };
    for (int at = 10; at <= seconds; at += 10) {
        // One timer to the end of the span: a wait that looked every 10 ms would wake the
        // program's thread 100 times a second itself and be counted as the program's CPU.
        DelayMs(int(std::max<qint64>(1, at * 1000 - wall.elapsed())));
        const Sample now = take();
        report(at == 10 ? "start of the minute" : at + 10 > seconds ? "end of the minute" : "", last, now);
        last = now;
    }
    // Other work on the machine only adds to a span's figure: the lowest span comes
    // closest to what the program itself costs, the spread shows how steady the machine was.
    std::printf("program thread over %zu spans: lowest %.2f %%, median %.2f %%, highest %.2f %% of a core\n",
                threadShares.size(), Percentile(threadShares, 0), Percentile(threadShares, 0.5),
                Percentile(threadShares, 1));
    std::printf("display frames drawn: %llu\n", static_cast<unsigned long long>(DisplayFrame::FramesDrawn()));
    if (auto* plot = form.findChild<MonitorPlot*>(QStringLiteral("iPlotCurrent")))
        std::printf("points per channel in the current plot: %d\n", plot->pointCount(0));
    // TAUREX_SCREENSHOT=<file.png>: the window as it looked at the end of the run.
    if (const QString shot = qEnvironmentVariable("TAUREX_SCREENSHOT"); !shot.isEmpty())
        form.grab().save(shot);
    if (events.countTimers)
        PrintRates("timer events per second, by timer:", events.timers, seconds);
    if (events.countOthers)
        PrintRates("other events per second, by type and receiver:", events.others, seconds);
    form.close();
    stopNoise = true;
    if (noise.joinable())
        noise.join();
    return 0;
}
