#pragma once
// SIGINT and SIGTERM ask the runner to stop: the handler only writes a byte into a socket
// pair and the stop is carried out from the event loop (the job ends, the load is handed
// back). A signal that comes while the runner waits for the load is kept until it looks.
// The destructor puts the default handlers back.

#include <QObject>

class QSocketNotifier;

class StopSignals : public QObject {
    Q_OBJECT
public:
    explicit StopSignals(QObject* parent = nullptr);
    ~StopSignals() override;

    bool StopRequested() const { return requested_; }
    // The signal's number (SIGINT, SIGTERM), 0 before one came.
    int SignalNumber() const { return signalNumber_; }

signals:
    void stopRequested();

private:
    QSocketNotifier* notifier_ = nullptr;
    bool requested_ = false;
    int signalNumber_ = 0;
};
