// How fast the program's background polling reads the load, against the simulated load
// with wire-time emulation, compared with what the wire itself allows; and how much CPU
// the program's thread uses meanwhile.
//
// The wire limit of one reading exchange: an 8-byte request and a 13-byte reply at
// 11 bits a character, each followed by the 3.5-character silence that ends an RTU
// frame. CPU time is taken with getrusage(RUSAGE_THREAD) on the program's (GUI) thread,
// which runs the whole link; the simulated load serves from its own thread and is
// counted separately under "process".

#include "bench/BenchMeasures.h"
#include "app/DataStru.h"
#include "app/Messages.h"
#include "app/Waits.h"
#include "link/LoadLink.h"
#include "sim/LoadSimulator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <clocale>
#include <cstdio>
#include <sys/resource.h>

namespace {

struct CpuWindow {
    QElapsedTimer wall;
    double thread0 = CpuSeconds(RUSAGE_THREAD);
    double process0 = CpuSeconds(RUSAGE_SELF);
    CpuWindow() { wall.start(); }
    double Seconds() const { return double(wall.nsecsElapsed()) / 1e9; }
    double ThreadPercent() const { return 100.0 * (CpuSeconds(RUSAGE_THREAD) - thread0) / Seconds(); }
    double ProcessPercent() const { return 100.0 * (CpuSeconds(RUSAGE_SELF) - process0) / Seconds(); }
};

double WireLimitPerSecond(int baud)
{
    const double chars = 8 + 13 + 2 * 3.5;
    return baud / (chars * 11.0);
}


int RunAtBaud(int baud, const QString& folder, int seconds)
{
    ResetSharedState();
    IniPath = folder + QStringLiteral("/syscfg.ini");
    SimConfig config;
    config.baud = baud;
    config.linkPath = folder + QStringLiteral("/ttyLoad%1").arg(baud);
    LoadSimulator sim(config);
    QString error;
    if (!sim.start(&error)) {
        std::printf("simulator: %s\n", qPrintable(error));
        return 1;
    }
    SystemPara.CommPort = sim.portPath();
    SystemPara.CommBaud = baud;

    LoadLink link;
    link.InitCommPara();
    if (!CommOK || !PollEnabled) {
        std::printf("%6d baud: the program did not connect\n", baud);
        return 1;
    }
    qint64 readings = 0;
    QObject::connect(&link, &LoadLink::readingDecoded, [&] { ++readings; });
    sim.clearLog();

    CpuWindow polling;
    DelayMs(seconds * 1000);
    const double elapsed = polling.Seconds();
    const double perSecond = double(readings) / elapsed;
    const double polls = double(sim.requestCount()) / elapsed;
    const double limit = WireLimitPerSecond(baud);
    std::printf("%6d baud: %7.1f readings/s (%6.1f polls/s) over %.1f s; wire limit %7.1f/s; ratio %5.1f %%; "
                "CPU program thread %5.2f %%, process with simulator %5.2f %%\n",
                baud, perSecond, polls, elapsed, limit, 100.0 * perSecond / limit, polling.ThreadPercent(),
                polling.ProcessPercent());

    // Connected, but a feature holds the line: the timers keep ticking, nothing is sent.
    link.HoldLine();
    WaitReply(1000);
    CpuWindow idle;
    DelayMs(2000);
    std::printf("%6d baud: connected with polling paused: CPU program thread %5.2f %%\n", baud, idle.ThreadPercent());

    // The adapter pulled out: the link closes the port and looks for it every second.
    link.ReleaseLine();
    sim.removePortFor(3000);
    if (!DelayMsUntil([&] { return !link.IsPortOpen(); }, 2000)) {
        std::printf("%6d baud: the vanished port was not noticed\n", baud);
        return 1;
    }
    CpuWindow missing;
    DelayMs(2000);
    std::printf("%6d baud: port missing, reconnecting every second: CPU program thread %5.2f %%\n", baud,
                missing.ThreadPercent());
    const bool back = DelayMsUntil([] { return CommOK && PollEnabled; }, 5000);
    std::printf("%6d baud: back by itself: %s\n", baud, back ? "yes" : "no");
    return back ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    SetMessageHandler([](MessageKind, const QString& caption, const QString& text) {
        std::printf("message %s: %s\n", qPrintable(caption), qPrintable(text));
        return MessageAnswer::Ok;
    });
    QTemporaryDir folder;
    int failures = 0;
    for (int baud : {9600, 115200})
        failures += RunAtBaud(baud, folder.path(), 5);
    return failures;
}
