#pragma once
// The signals that end a job ask the runner to stop: SIGINT (Ctrl+C), SIGTERM, SIGHUP (the
// terminal closed, an ssh session dropped) and SIGQUIT. The handler only writes a byte
// into a socket pair and the stop is carried out from the event loop (the job ends, the
// load is handed back, exit code 4). A signal that comes while the runner waits for the
// load is kept until it looks. SIGPIPE is ignored: a reader of the progress or the JSON
// lines that went away makes those writes fail, and the job goes on to its own end.
// The destructor puts the default handlers back.

#include <QObject>

class QSocketNotifier;

class StopSignals : public QObject {
    Q_OBJECT
public:
    explicit StopSignals(QObject* parent = nullptr);
    ~StopSignals() override;

    bool StopRequested() const { return requested_; }
    // The signal's number (SIGINT, SIGTERM, SIGHUP, SIGQUIT), 0 before one came.
    int SignalNumber() const { return signalNumber_; }

signals:
    void stopRequested();

private:
    QSocketNotifier* notifier_ = nullptr;
    bool requested_ = false;
    int signalNumber_ = 0;
};
