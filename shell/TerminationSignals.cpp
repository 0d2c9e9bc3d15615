#include "shell/TerminationSignals.h"

#include <QSocketNotifier>
#include <QWidget>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};
// Set on the window that a signal closes: no one is there to answer a question.
constexpr char ClosingOnSignalProperty[] = "closingOnSignal";

// Each of them closes the program as its window's close does.
constexpr int kTerminationSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};

void OnTerminationSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(signalPipe[1], &byte, 1);
}

} // namespace

TerminationSignals::TerminationSignals()
{
    // A peer that went away (a remote client, a closed pipe) makes that write fail; it
    // never ends the program with the load still under its control.
    std::signal(SIGPIPE, SIG_IGN);
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return;
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : kTerminationSignals)
        sigaction(number, &action, nullptr);
    installed_ = true;
}

TerminationSignals::TerminationSignals(QWidget& mainWindow)
    : TerminationSignals()
{
    CloseOnSignal(mainWindow);
}

void TerminationSignals::CloseOnSignal(QWidget& mainWindow)
{
    if (!installed_ || notifier_)
        return;
    // The notifier lives with the window, so it never outlives the event loop it needs.
    notifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &mainWindow);
    QSocketNotifier* notifier = notifier_;
    QObject::connect(notifier, &QSocketNotifier::activated, &mainWindow, [&mainWindow, notifier] {
        char byte;
        [[maybe_unused]] ssize_t n = ::read(signalPipe[0], &byte, 1);
        notifier->setEnabled(false);
        mainWindow.setProperty(ClosingOnSignalProperty, true);
        mainWindow.close();
    });
}

TerminationSignals::~TerminationSignals()
{
    if (!installed_)
        return;
    for (const int number : kTerminationSignals)
        std::signal(number, SIG_DFL);
    std::signal(SIGPIPE, SIG_DFL);
    delete notifier_.data();
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
}

bool TerminationSignals::IsClosingOnSignal(const QWidget& mainWindow)
{
    return mainWindow.property(ClosingOnSignalProperty).toBool();
}
