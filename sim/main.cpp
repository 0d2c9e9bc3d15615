// taurex-loadsim: a simulated electronic load on a pseudo-terminal. Prints the port path
// to open (one line on stdout) and serves Modbus-RTU requests until SIGINT or SIGTERM.

#include "sim/LoadSimulator.h"
#include "sim/SimCommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>

namespace {
QString Hex(const QByteArray& bytes)
{
    // Upper-case bytes separated by spaces, e.g. "01 03 00 00".
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

void PrintRequest(const SimRequest& r)
{
    // One stderr line per request: arrival time with one decimal, raw bytes, the command code and
    // exception only when set, then the reply or "(no reply)".
    QString line = QStringLiteral("%1 ms  %2").arg(r.timeMs, 0, 'f', 1).arg(Hex(r.raw));
    if (r.commandCode >= 0)
        line += QStringLiteral("  command %1").arg(r.commandCode);
    if (r.exception)
        line += QStringLiteral("  exception %1").arg(r.exception);
    line += r.answered ? QStringLiteral("  -> %1").arg(Hex(r.reply)) : QStringLiteral("  (no reply)");
    std::fprintf(stderr, "%s\n", qPrintable(line));
}
}

int main(int argc, char** argv)
{
    // SIGINT and SIGTERM are taken synchronously below; block them before any thread starts
    // so that the simulator's thread inherits the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("taurex-loadsim"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TAUREX_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Simulated electronic load: a Modbus-RTU slave on a pseudo-terminal.\n"
        "Prints the path of the port to open, then serves requests until stopped."));
    parser.addHelpOption();
    parser.addVersionOption();
    AddSimOptions(parser);
    // process() ends the program itself for --help, --version or an option it does not know.
    parser.process(app);

    SimProgramOptions options;
    QString error;
    if (!ReadSimOptions(parser, options, &error)) {
        std::fprintf(stderr, "taurex-loadsim: %s\n", qPrintable(error));
        // Exit code 2 for bad options, 1 below for a simulator that does not start.
        return 2;
    }

    options.config.logCapacity = 1000;   // the program keeps no long history of its own
    LoadSimulator sim(options.config);
    sim.setFaults(options.faults);
    sim.forceProtection(options.forced);
    int printed = 0;
    if (options.verbose)
        QObject::connect(&sim, &LoadSimulator::requestServed, &sim, [&sim, &printed] {
            // Runs on the simulator's thread, once per request; several may have come at once.
            const QList<SimRequest> log = sim.requests();
            const int total = sim.requestCount();
            // Only the last total - printed entries are new, and the log may hold fewer than that:
            // with 5 entries, total 12 and printed 9 the loop starts at 2 and prints three; if
            // more arrived than the log holds, it starts at 0.
            for (qsizetype i = std::max<qsizetype>(0, log.size() - (total - printed)); i < log.size(); ++i)
                PrintRequest(log[i]);
            printed = total;
        }, Qt::DirectConnection);
    if (!sim.start(&error)) {
        std::fprintf(stderr, "taurex-loadsim: %s\n", qPrintable(error));
        return 1;
    }
    // Printed only after start succeeded, and flushed at once so a reader of a piped stdout sees
    // the line without waiting for the buffer.
    std::printf("%s\n", qPrintable(sim.portPath()));
    std::fflush(stdout);

    using Clock = std::chrono::steady_clock;
    const Clock::time_point started = Clock::now();
    // Fractional seconds after start as a clock time point, e.g. 2.5 gives started + 2.5 s.
    auto at = [&](double seconds) {
        return started + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    };
    // A negative time means the fault is not scheduled; each fires at most once.
    bool unplugPending = options.unplugAfterS >= 0;
    bool vanishPending = options.vanishAfterS >= 0;
    for (;;) {
        const Clock::time_point now = Clock::now();
        if (unplugPending && now >= at(options.unplugAfterS)) {
            sim.unplugFor(options.unplugForMs);
            unplugPending = false;
        }
        if (vanishPending && now >= at(options.vanishAfterS)) {
            sim.removePortFor(options.vanishForMs);
            vanishPending = false;
        }
        // Sleep until a stop signal or the next scheduled fault.
        timespec wait{3600, 0};
        Clock::time_point next = Clock::time_point::max();
        if (unplugPending) next = std::min(next, at(options.unplugAfterS));
        if (vanishPending) next = std::min(next, at(options.vanishAfterS));
        if (next != Clock::time_point::max()) {
            // Clamped at zero so a fault already due ends the wait at once; 1.5 s left gives {1,
            // 500000000}.
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::max(Clock::duration::zero(), next - now)).count();
            wait = {time_t(ns / 1000000000), long(ns % 1000000000)};
        }
        // The signals are blocked, so they are taken here instead of ending the process; a timeout
        // or interruption returns -1 and the loop goes round to fire the due fault.
        const int signal = sigtimedwait(&stopSignals, nullptr, &wait);
        if (signal == SIGINT || signal == SIGTERM)
            break;
    }
    sim.stop();
    return 0;
}
