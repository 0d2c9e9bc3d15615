// Program entry: the application, its error handler, the main window, the message loop.
#include "app/Messages.h"
#include "shell/MainForm_unit.h"
#include "console/MessageBoxes.h"

#include <QApplication>
#include <QSocketNotifier>
#include <clocale>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Failures that escape an event handler are shown by MyErrorProc and the program goes on.
class TaurexApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override
    {
        return RunGuarded([&] { return QApplication::notify(receiver, event); });
    }
};

int signalPipe[2] = {-1, -1};

void OnTerminationSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(signalPipe[1], &byte, 1);
}

// SIGTERM and SIGINT close the program exactly as closing the window does. The handler
// is installed first thing, before the window is built (building it reads every
// parameter file, which can take a while): a signal meanwhile waits in the pipe and the
// close is carried out as soon as the event loop runs with the window in place.
bool InstallTerminationHandler()
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return false;
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const bool signalsHandled = InstallTerminationHandler();

    TaurexApplication app(argc, argv);
    // Qt switched the C library to the user's locale; keep C numbers for the libraries.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("Taurex"));
    QApplication::setApplicationDisplayName(QStringLiteral("Taurex"));
    QApplication::setApplicationVersion(QStringLiteral(TAUREX_VERSION));

    TMainForm mainForm;
    InstallMessageBoxes(&mainForm);

    if (signalsHandled) {
        auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &mainForm, [&mainForm, notifier] {
            char byte;
            [[maybe_unused]] ssize_t n = ::read(signalPipe[0], &byte, 1);
            notifier->setEnabled(false);
            mainForm.close();
        });
    }

    mainForm.showMaximized();
    return app.exec();
}
