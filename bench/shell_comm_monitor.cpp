// What the communication monitor costs. Prints:
// - the link's counting and logging per request (sent, reply received, request ended),
//   measured over a million requests, and what that is at 100 readings a second;
// - the memory of 100 000 frames held in the ring (typical requests and replies, each
//   with bytes of its own, as the port delivers them), then with the window's table
//   model over them, then with the window itself shown over them;
// - the window alone over that full ring, fed 100 requests a second (each refresh then
//   also drops as many old rows as it takes in): the thread's CPU shown and hidden;
// - the program's CPU (its GUI thread, where everything runs) connected to the simulated
//   load at 115200-baud timing, about 100 readings a second, for the given seconds each
//   with the window closed, open, and closed again.
//   bench_shell_comm_monitor [seconds]
#include "bench/BenchApplication.h"
#include "bench/BenchConnectedWindow.h"
#include "bench/BenchMeasures.h"
#include "app/Waits.h"
#include "link/LinkMonitor.h"
#include "link/RequestFrames.h"
#include "link/codec/FrameCodec.h"
#include "linkmonitor/CommMonitorForm.h"
#include "linkmonitor/FrameLogModel.h"

#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <memory>

namespace {

QByteArray ReadingReply(double volts, double amps)
{
    QByteArray frame("\x01\x03\x08", 3);
    AppendFloat(frame, volts);
    AppendFloat(frame, amps);
    AppendCrc(frame);
    return frame;
}

void CountingCost()
{
    LinkMonitor monitor;
    const QByteArray request = ReadRegistersFrame(1, LoadMap::RegReadings, 4);
    const QByteArray reply = ReadingReply(12.5, 1.0);
    constexpr int kRequests = 1000000;
    const double cpu0 = CpuSeconds(RUSAGE_THREAD);
    for (int i = 0; i < kRequests; ++i) {
        monitor.requestSent(request);
        monitor.frameReceived(reply);
        monitor.requestEnded(RequestResult::Done);
    }
    const double perRequestNs = (CpuSeconds(RUSAGE_THREAD) - cpu0) / kRequests * 1e9;
    std::printf("counting and logging: %.0f ns per request; at 100 readings/s %.4f %% of a core\n", perRequestNs,
                perRequestNs * 100 / 1e9 * 100);
}

// One request answered with a reading, as the link logs it: two frames, each a byte
// array of its own, as the link builds each request and copies each reply out of its
// receive buffer.
void FeedRequest(LinkMonitor& monitor, int i)
{
    const QByteArray request = i % 20 == 5 ? ReadCoilsFrame(1, LoadMap::CoilProtection, 6)
                                           : ReadRegistersFrame(1, LoadMap::RegReadings, 4);
    QByteArray reply = ReadingReply(12.0 + i * 1e-4, 1.0);
    monitor.requestSent(request);
    monitor.frameReceived(reply);
    monitor.requestEnded(RequestResult::Done);
}

void FullRingWithTheWindow(int seconds)
{
    const double before = ResidentMiB();
    auto monitor = std::make_unique<LinkMonitor>();
    int fed = 0;
    while (fed < FrameLog::kDefaultCapacity / 2)
        FeedRequest(*monitor, fed++);
    const double held = ResidentMiB();
    auto model = std::make_unique<FrameLogModel>(*monitor);
    model->refresh();
    const double withModel = ResidentMiB();
    std::printf("100 000 frames held: %d in the ring, %.1f MiB; with the window's table model (%d rows) %.1f MiB\n",
                monitor->frames().size(), held - before, model->rowCount(), withModel - before);
    model.reset();

    TCommMonitorForm window(*monitor);
    window.resize(1100, 680);
    window.show();
    DelayMs(1500);
    std::printf("with the window shown over them: %.1f MiB\n", ResidentMiB() - before);

    // 100 requests a second into the full ring: 200 frames in, 200 out.
    QTimer feeder;
    feeder.setTimerType(Qt::PreciseTimer);
    QObject::connect(&feeder, &QTimer::timeout, [&] { FeedRequest(*monitor, fed++); });
    feeder.start(10);
    const auto measure = [&](const char* label) {
        QElapsedTimer wall;
        wall.start();
        const double cpu0 = CpuSeconds(RUSAGE_THREAD);
        const int fed0 = fed;
        DelayMs(seconds * 1000);
        const double span = wall.elapsed() / 1000.0;
        std::printf("full ring, %-13s thread %5.2f %% of a core, %6.1f requests/s fed\n", label,
                    100.0 * (CpuSeconds(RUSAGE_THREAD) - cpu0) / span, (fed - fed0) / span);
    };
    measure("window shown");
    window.hide();
    measure("window hidden");
}

struct Span {
    double wall = 0, thread = 0;
    int requests = 0;
};

} // namespace

int main(int argc, char** argv)
{
    BenchApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(5, std::atoi(argv[1])) : 30;

    CountingCost();
    FullRingWithTheWindow(seconds);

    BenchConnectedWindow connected;
    if (!connected.start())
        return 1;
    LoadSimulator& sim = *connected.sim;
    TMainForm& form = *connected.form;
    DelayMs(2000);

    QElapsedTimer wall;
    wall.start();
    auto measure = [&](const char* label) {
        const Span from{wall.elapsed() / 1000.0, CpuSeconds(RUSAGE_THREAD), sim.requestCount()};
        DelayMs(seconds * 1000);
        const Span to{wall.elapsed() / 1000.0, CpuSeconds(RUSAGE_THREAD), sim.requestCount()};
        const double span = to.wall - from.wall;
        std::printf("%-16s program thread %5.2f %% of a core, %6.1f requests/s\n", label,
                    100.0 * (to.thread - from.thread) / span, (to.requests - from.requests) / span);
    };
    measure("monitor closed");
    form.OpenCommMonitor();
    measure("monitor open");
    std::printf("frames in the open window: %d\n", form.CommMonitorWindow()->Frames().rowCount());
    form.CommMonitorWindow()->close();
    measure("monitor closed");
    form.close();
    return 0;
}
