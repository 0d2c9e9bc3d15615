// Remote control round trips on loopback against the main window on the simulated load at
// 115200-baud wire timing, with polling running:
// - MEAS:VOLT? answered from the latest reading: p50/p99 round trip (goal p99 < 2 ms),
//   queries per second one client sustains (goal > 2000/s) and the program's CPU meanwhile;
// - CURR x;*OPC?, answered once the write reached the load: p50/p99 against the goal
//   1.5 x the frames' wire time + 5 ms.
// The client runs in a thread of its own with blocking sockets, as a script would.
//
//   bench_shell_remote_roundtrip [queries] [writes]
#include "bench/BenchApplication.h"
#include "bench/BenchConnectedWindow.h"
#include "bench/BenchMeasures.h"
#include "bench/BenchPercentile.h"
#include "control/LoadControl.h"
#include "remote/RemoteServer.h"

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

// Sends `count` lines made by `line(i)` one after the other, each waiting for its answer.
Figures RunClient(quint16 port, int count, const std::function<QByteArray(int)>& line)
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
        const auto sent = std::chrono::steady_clock::now();
        socket.write(line(i));
        while (!socket.canReadLine())
            if (!socket.waitForReadyRead(5000)) {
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
    const Figures reads = Measure(port, queries, [](int) { return QByteArray("MEAS:VOLT?\n"); }, &programCpu);
    if (!reads.ok) {
        std::printf("MEAS:VOLT? did not get its answers\n");
        return 1;
    }
    std::printf("MEAS:VOLT? x %d with polling at 115200 baud\n", queries);
    std::printf("  round trip p50 %.3f ms, p99 %.3f ms (goal p99 < 2 ms)\n", Percentile(reads.roundTripsMs, 0.5),
                Percentile(reads.roundTripsMs, 0.99));
    std::printf("  %.0f queries/s from one client (goal > 2000/s)\n", double(queries) / reads.wallSeconds);
    std::printf("  program CPU %.1f %% of one core meanwhile (client thread excluded)\n",
                100.0 * programCpu / reads.wallSeconds);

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
    return 0;
}
