// Request/reply round trips per second that the simulated load sustains over its
// pseudo-terminal: a master sends the 8-byte voltage-and-current read and waits for the
// 13-byte reply, again and again. Without wire timing this is the simulator's own speed;
// at 9600 and 115200 baud it is compared with what the line itself allows.

#include "link/codec/FrameCodec.h"
#include "sim/LoadSimulator.h"
#include "sim/WireTiming.h"

#include <QFile>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {
using Clock = std::chrono::steady_clock;

struct Result {
    long roundTrips = 0;
    long failures = 0;
    double seconds = 0;
};

// Sends one request and reads its reply; false when the reply is missing or wrong.
bool RoundTrip(int fd, const QByteArray& request, int replyLength)
{
    if (::write(fd, request.constData(), size_t(request.size())) != request.size())
        return false;
    char reply[64];
    int got = 0;
    while (got < replyLength) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 1000) <= 0)
            return false;
        const ssize_t n = ::read(fd, reply + got, size_t(replyLength - got));
        if (n <= 0)
            return false;
        got += int(n);
    }
    return CheckCrc(QByteArray(reply, got), got);
}

Result Run(int baud, double seconds)
{
    Result result;
    LoadSimulator sim;
    sim.setWireTiming(baud);
    QString error;
    if (!sim.start(&error)) {
        std::fprintf(stderr, "cannot start the simulator: %s\n", qPrintable(error));
        return result;
    }
    const int fd = ::open(QFile::encodeName(sim.portPath()).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    termios tio{};
    tcgetattr(fd, &tio);
    cfmakeraw(&tio);
    tcsetattr(fd, TCSANOW, &tio);

    QByteArray request = QByteArray::fromHex("01030B000004");
    AppendCrc(request);
    const Clock::time_point start = Clock::now();
    const Clock::time_point end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (Clock::now() < end) {
        if (RoundTrip(fd, request, 13))
            ++result.roundTrips;
        else
            ++result.failures;
    }
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    ::close(fd);
    sim.stop();
    return result;
}
}

int main()
{
    std::printf("Simulated load round trips over a pseudo-terminal\n");
    std::printf("request 8 bytes (read voltage and current), reply 13 bytes, %d bits a character\n\n", kBitsPerCharacter);
    std::printf("%-8s %12s %14s %8s %14s %14s %9s\n", "baud", "limit (/s)", "achieved (/s)", "ratio", "mean RTT (ms)",
                "overhead (ms)", "failures");
    const struct { int baud; double seconds; } runs[] = {{0, 5.0}, {9600, 8.0}, {115200, 8.0}};
    for (const auto& run : runs) {
        const Result r = Run(run.baud, run.seconds);
        const double achieved = r.seconds > 0 ? r.roundTrips / r.seconds : 0;
        const double limit = WireRoundTripsPerSecondLimit(8, 13, run.baud);
        const double meanMs = r.roundTrips > 0 ? 1000.0 * r.seconds / r.roundTrips : 0;
        // Overhead: what a round trip took beyond the wire time (simulator, pty, scheduling).
        const double wireMs = limit > 0 ? 1000.0 / limit : 0.0;
        if (run.baud == 0)
            std::printf("%-8s %12s %14.0f %8s %14.4f %14.4f %9ld\n", "off", "none", achieved, "-", meanMs, meanMs,
                        r.failures);
        else
            std::printf("%-8d %12.1f %14.1f %8.3f %14.3f %14.3f %9ld\n", run.baud, limit, achieved, achieved / limit,
                        meanMs, meanMs - wireMs, r.failures);
        std::fflush(stdout);
    }
    std::printf("\nlimit = 1 / (request + 3.5-character gap + reply) on the wire; the master's own\n"
                "gap before its next request is not counted, so a real line stays a little below it.\n");
    return 0;
}
