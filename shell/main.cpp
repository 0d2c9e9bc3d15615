// Program entry: the application, its error handler, the main window, the message loop.
#include "app/Messages.h"
#include "shell/MainForm_unit.h"
#include "shell/TerminationSignals.h"
#include "console/MessageBoxes.h"
#include "remote/RemoteSettings.h"

#include <QApplication>
#include <QCommandLineParser>
#include <clocale>
#include <cstdio>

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

} // namespace

int main(int argc, char** argv)
{
    // SIGTERM and SIGINT close the program exactly as closing the window does. The
    // handlers come first, before the window is built (building it reads every parameter
    // file, which can take a while): a signal meanwhile waits and the close is carried out
    // as soon as the event loop runs with the window in place.
    TerminationSignals terminationSignals;

    TaurexApplication app(argc, argv);
    // Qt switched the C library to the user's locale; keep C numbers for the libraries.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("Taurex"));
    QApplication::setApplicationDisplayName(QStringLiteral("Taurex"));
    QApplication::setApplicationVersion(QStringLiteral(TAUREX_VERSION));

    // One option: the remote-control server for this run (not stored).
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Control program for Taurex DC electronic loads."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption remoteOption(
        QStringLiteral("remote"),
        QStringLiteral("Accept SCPI commands on [HOST:]PORT (default host 127.0.0.1) for this run."),
        QStringLiteral("[HOST:]PORT"));
    parser.addOption(remoteOption);
    parser.process(app);
    std::optional<RemoteEndpoint> remote;
    if (parser.isSet(remoteOption)) {
        remote = ParseRemoteOption(parser.value(remoteOption));
        if (!remote) {
            std::fprintf(stderr, "taurex: --remote expects [HOST:]PORT with an IP address and a port 1-65535, not \"%s\"\n",
                         qPrintable(parser.value(remoteOption)));
            return 2;
        }
    }

    TMainForm mainForm;
    InstallMessageBoxes(&mainForm);
    terminationSignals.CloseOnSignal(mainForm);
    if (remote)
        mainForm.StartRemoteServerAt(remote->Address, remote->Port);

    mainForm.showMaximized();
    return app.exec();
}
