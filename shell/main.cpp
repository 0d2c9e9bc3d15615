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
    TaurexApplication app(argc, argv);
    // Qt switched the C library to the user's locale; keep C numbers for the libraries.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("Taurex"));
    QApplication::setApplicationDisplayName(QStringLiteral("Taurex"));
    QApplication::setApplicationVersion(QStringLiteral(TAUREX_VERSION));

    TMainForm mainForm;
    InstallMessageBoxes(&mainForm);

    // SIGTERM and SIGINT close the program exactly as closing the window does.
    TerminationSignals terminationSignals(mainForm);

    mainForm.showMaximized();
    return app.exec();
}
