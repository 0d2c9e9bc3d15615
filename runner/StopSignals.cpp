/*
 * Turns the four stop signals into one Qt signal: the handler writes the signal's number as a byte
 * into one end of a socket pair, and a notifier on the other end reads it in the event loop,
 * records the first stop and emits stopRequested.
 */
#include "runner/StopSignals.h"

#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int signalPipe[2] = {-1, -1};

// Each of them ends the job the same way.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void OnStopSignal(int number)
{
    const char byte = char(number);
    // Nothing else is safe in a handler; a full pipe already holds a stop.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
}
} // namespace

StopSignals::StopSignals(QObject* parent)
    : QObject(parent)
{
    std::signal(SIGPIPE, SIG_IGN);
    // Without the pair, no handler is installed and the signals keep their default action.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    notifier_ = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        // Only the first byte counts; later stop signals are read off and dropped, so SignalNumber
        // keeps the first one.
        if (::read(signalPipe[1], &byte, 1) == 1 && !requested_) {
            requested_ = true;
            signalNumber_ = int(byte);
            emit stopRequested();
        }
    });
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : kStopSignals)
        sigaction(number, &action, nullptr);
}

StopSignals::~StopSignals()
{
    for (const int number : kStopSignals)
        std::signal(number, SIG_DFL);
    std::signal(SIGPIPE, SIG_DFL);
    delete notifier_;
    for (int& fd : signalPipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}
