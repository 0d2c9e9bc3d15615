#pragma once
// SIGTERM and SIGINT close the program exactly as closing its main window does: the
// signal only writes a byte into a socket pair, and the window is closed from the event
// loop. While an object of this class lives the handlers are installed; its destructor
// puts the default handlers back.

class QWidget;
class QSocketNotifier;

class TerminationSignals {
public:
    explicit TerminationSignals(QWidget& mainWindow);
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;
    bool IsInstalled() const { return notifier_ != nullptr; }

private:
    QSocketNotifier* notifier_ = nullptr;
};
