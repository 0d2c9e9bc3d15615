// Remote control round trips on loopback against the main window on the simulated load at
// 115200-baud wire timing, with polling running:
// - FETC:VOLT? answered from the latest reading: p50/p99 round trip (goal p99 < 2 ms),
//   queries per second one client sustains (goal > 2000/s) and the program's CPU meanwhile;
// - READ:VOLT?, answered with a reading the load takes after it: p50/p99 round trip;
// - CURR x;*OPC?, answered once the write reached the load: p50/p99 against the goal
//   1.5 x the frames' wire time + 5 ms;
// - write/query pairs (CURR x, then CURR? at once, as PyVISA's write() and query() do) per
//   second with one client and with four, and the time-outs among them (goal: none);
// - a fuzz run: random and mutated lines over four connections, each followed by a marker
//   query; it ends with *IDN? answered, and the resident memory before, at its peak and after.
// Each client runs in a thread of its own with blocking sockets, as a script would.
//
//   bench_shell_remote_roundtrip [queries] [writes] [pairs] [fuzz lines]
#include "bench/BenchApplication.h"
#include "bench/BenchConnectedWindow.h"
#include "bench/BenchMeasures.h"
#include "bench/BenchPercentile.h"
#include "control/LoadControl.h"
#include "remote/RemoteServer.h"
#include "tests/remote/ScpiFuzz.h"

#include <QTcpSocket>
#include <functional>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

struct Figures {
    std::vector<double> roundTripsMs;
    double wallSeconds = 0;
    double clientCpuSeconds = 0;
    bool ok = true;
};

// Sends `count` lines made by `line(i)` one after the other, each waiting for its answer
// (at most `timeoutMs`). `before(i)`, when given, is sent just ahead of each line, without
// waiting for anything, and is not part of the round trip.
Figures RunClient(quint16 port, int count, const std::function<QByteArray(int)>& line,
                  const std::function<QByteArray(int)>& before = nullptr, int timeoutMs = 5000)
{
    Figures figures;
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(5000)) {
        figures.ok = false;
        return figures;
    }
    socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    const double cpuBefore = CpuSeconds(RUSAGE_THREAD);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        if (before) {
            socket.write(before(i));
            socket.waitForBytesWritten(1000);
        }
        const auto sent = std::chrono::steady_clock::now();
        socket.write(line(i));
        while (!socket.canReadLine())
            if (!socket.waitForReadyRead(timeoutMs)) {
                figures.ok = false;
                return figures;
            }
        socket.readLine();
        figures.roundTripsMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sent).count());
    }
    figures.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    figures.clientCpuSeconds = CpuSeconds(RUSAGE_THREAD) - cpuBefore;
    return figures;
}

// Write/query pairs without a pause between them, as PyVISA's write() and query() send
// them; the figures hold the query's round trip, and a query unanswered for 2 s fails.
Figures RunPairs(quint16 port, int pairs, int client)
{
    return RunClient(
        port, pairs, [](int) { return QByteArray("CURR?\n"); },
        [client](int i) { return "CURR " + QByteArray::number(1.0 + 0.001 * ((i * 4 + client) % 500), 'f', 3) + '\n'; },
        2000);
}

// Runs `clients` clients, each in a thread, while this thread serves the window's events.
template <typename Client>
std::vector<Figures> RunThreads(int clients, Client client)
{
    std::vector<Figures> figures(clients);
    std::atomic<int> done{0};
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&, c] {
            figures[c] = client(c);
            ++done;
        });
    DelayMsUntil([&] { return done == clients; }, 1200000);
    for (std::thread& thread : threads)
        thread.join();
    return figures;
}

void PrintPairs(quint16 port, int clients, int pairs)
{
    const std::vector<Figures> figures = RunThreads(clients, [&](int c) { return RunPairs(port, pairs, c); });
    std::vector<double> all;
    double wall = 0;
    int failed = 0;
    for (const Figures& f : figures) {
        failed += f.ok ? 0 : 1;
        all.insert(all.end(), f.roundTripsMs.begin(), f.roundTripsMs.end());
        wall = std::max(wall, f.wallSeconds);
    }
    std::printf("write/query pairs (CURR x, then CURR? at once), %d client%s x %d\n", clients, clients > 1 ? "s" : "", pairs);
    std::printf("  %.0f pairs/s in all, query round trip p50 %.3f ms, p99 %.3f ms, %d client%s timed out (goal: none)\n",
                wall > 0 ? double(all.size()) / wall : 0.0, Percentile(all, 0.5), Percentile(all, 0.99), failed,
                failed == 1 ? "" : "s");
}

// Runs the client in its thread while this thread serves the window's events.
Figures Measure(quint16 port, int count, const std::function<QByteArray(int)>& line, double* programCpuSeconds)
{
    Figures figures;
    std::atomic<bool> done{false};
    const double cpuBefore = CpuSeconds();
    std::thread client([&] {
        figures = RunClient(port, count, line);
        done = true;
    });
    DelayMsUntil([&] { return done.load(); }, 600000);
    client.join();
    *programCpuSeconds = CpuSeconds() - cpuBefore - figures.clientCpuSeconds;
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    BenchApplication app(argc, argv);
    const int queries = argc > 1 ? std::max(100, atoi(argv[1])) : 5000;
    const int writes = argc > 2 ? std::max(20, atoi(argv[2])) : 300;

    BenchConnectedWindow window;
    if (!window.start())
        return 1;
    if (!window.form->StartRemoteServerAt(QStringLiteral("127.0.0.1"), 0))
        return 1;
    const quint16 port = window.form->Remote().Port();

    double programCpu = 0;
    const Figures reads = Measure(port, queries, [](int) { return QByteArray("FETC:VOLT?\n"); }, &programCpu);
    if (!reads.ok) {
        std::printf("FETC:VOLT? did not get its answers\n");
        return 1;
    }
    std::printf("FETC:VOLT? x %d with polling at 115200 baud\n", queries);
    std::printf("  round trip p50 %.3f ms, p99 %.3f ms (goal p99 < 2 ms)\n", Percentile(reads.roundTripsMs, 0.5),
                Percentile(reads.roundTripsMs, 0.99));
    std::printf("  %.0f queries/s from one client (goal > 2000/s)\n", double(queries) / reads.wallSeconds);
    std::printf("  program CPU %.1f %% of one core meanwhile (client thread excluded)\n",
                100.0 * programCpu / reads.wallSeconds);

    const Figures fresh = Measure(port, writes, [](int) { return QByteArray("READ:VOLT?\n"); }, &programCpu);
    if (!fresh.ok) {
        std::printf("READ:VOLT? did not get its answers\n");
        return 1;
    }
    std::printf("READ:VOLT? x %d, each waiting for a reading taken after it\n", writes);
    std::printf("  round trip p50 %.3f ms, p99 %.3f ms\n", Percentile(fresh.roundTripsMs, 0.5),
                Percentile(fresh.roundTripsMs, 0.99));

    const Figures sets = Measure(port, writes, [](int i) {
        return QStringLiteral("CURR %1;*OPC?\n").arg(1.0 + 0.001 * (i % 500), 0, 'f', 3).toUtf8();
    }, &programCpu);
    if (!sets.ok) {
        std::printf("CURR x;*OPC? did not get its answers\n");
        return 1;
    }
    // The CC write: request 15 bytes, acknowledgement 8 bytes, 10 bits a byte.
    const double wireMs = (15 + 8) * 10.0 / 115200.0 * 1000.0;
    const double goalMs = 1.5 * wireMs + 5.0;
    std::printf("CURR x;*OPC? x %d at 115200-baud emulation\n", writes);
    std::printf("  round trip p50 %.3f ms, p99 %.3f ms (goal p99 < 1.5 x %.2f ms wire time + 5 ms = %.2f ms)\n",
                Percentile(sets.roundTripsMs, 0.5), Percentile(sets.roundTripsMs, 0.99), wireMs, goalMs);
    std::printf("  program CPU %.1f %% of one core meanwhile\n", 100.0 * programCpu / sets.wallSeconds);

    // The same write through the control layer without the server: what the line and the
    // link take, so that the server's own share shows.
    std::vector<double> direct;
    LoadControl& control = LoadControl::Of(window.form->Link());
    for (int i = 0; i < writes; ++i) {
        const auto start = std::chrono::steady_clock::now();
        control.ApplySetValue(1.0 + 0.001 * (i % 500));
        direct.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::printf("the same CC write through the control layer alone: p50 %.3f ms, p99 %.3f ms\n", Percentile(direct, 0.5),
                Percentile(direct, 0.99));

    const int pairs = argc > 3 ? std::max(10, atoi(argv[3])) : 500;
    PrintPairs(port, 1, pairs);
    PrintPairs(port, 4, pairs);

    // The fuzz run, with the memory watched while it goes on.
    const int fuzzLines = argc > 4 ? std::max(4, atoi(argv[4])) : 100000;
    constexpr int FuzzClients = 4;
    const double residentBefore = ResidentMiB();
    double residentPeak = residentBefore;
    std::vector<scpifuzz::Figures> fuzz(FuzzClients);
    std::atomic<int> fuzzDone{0};
    std::vector<std::thread> fuzzThreads;
    const auto fuzzStart = std::chrono::steady_clock::now();
    for (int c = 0; c < FuzzClients; ++c)
        fuzzThreads.emplace_back([&, c] {
            fuzz[c] = scpifuzz::RunClient(port, fuzzLines / FuzzClients, 9100 + c);
            ++fuzzDone;
        });
    DelayMsUntil([&] {
        residentPeak = std::max(residentPeak, ResidentMiB());
        return fuzzDone == FuzzClients;
    }, 3600000);
    for (std::thread& thread : fuzzThreads)
        thread.join();
    const double fuzzSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - fuzzStart).count();
    int lines = 0, reconnects = 0, timeouts = 0;
    for (const scpifuzz::Figures& f : fuzz) {
        lines += f.lines;
        reconnects += f.reconnects;
        timeouts += f.timeouts;
        if (!f.problem.isEmpty())
            std::printf("  fuzz client: %s\n", qPrintable(f.problem));
    }
    const std::vector<Figures> last = RunThreads(1, [&](int) {
        return RunClient(port, 1, [](int) { return QByteArray("*IDN?\n"); });
    });
    std::printf("fuzz run: %d random and mutated lines over %d connections in %.1f s\n", lines, FuzzClients, fuzzSeconds);
    std::printf("  %d clients ended for what they sent and connected again, %d time-outs (goal: none)\n", reconnects, timeouts);
    std::printf("  resident memory %.1f MiB before, %.1f MiB at the peak, %.1f MiB after; *IDN? %s\n", residentBefore,
                residentPeak, ResidentMiB(), last[0].ok ? "answered" : "NOT answered");
    return timeouts == 0 && last[0].ok ? 0 : 1;
}
