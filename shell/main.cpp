// Program entry: the application, its error handler, the main window, the message loop.
#include "app/Messages.h"
#include "shell/MainForm_unit.h"
#include "shell/TerminationSignals.h"
#include "console/MessageBoxes.h"

#include <QApplication>
#include <clocale>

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

    TMainForm mainForm;
    InstallMessageBoxes(&mainForm);
    terminationSignals.CloseOnSignal(mainForm);

    mainForm.showMaximized();
    return app.exec();
}
