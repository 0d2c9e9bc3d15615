#pragma once
// SIGTERM, SIGINT, SIGHUP (the terminal or session that started it ended) and SIGQUIT close
// the program exactly as closing its main window does (SIGPIPE is ignored): the
// signal only writes a byte into a socket pair, and the window is closed from the event
// loop. The handlers are installed when the object is made, which can be before the
// application and the window exist: a signal that comes meanwhile waits in the pipe and
// closes the window as soon as one is attached and the event loop runs. The destructor
// puts the default handlers back.

#include <QPointer>

class QWidget;
class QSocketNotifier;

class TerminationSignals {
public:
    TerminationSignals();
    // Installs the handlers and closes this window on a signal.
    explicit TerminationSignals(QWidget& mainWindow);
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // From now on a signal, also one that came earlier, closes this window. Needs the
    // application object.
    void CloseOnSignal(QWidget& mainWindow);
    bool IsInstalled() const { return installed_; }
    // True while a signal closes this window (the close asks no questions).
    static bool IsClosingOnSignal(const QWidget& mainWindow);

private:
    bool installed_ = false;
    QPointer<QSocketNotifier> notifier_;
};
