#pragma once
// A simulated electronic load: a Modbus-RTU slave on a pseudo-terminal with the load's
// register and coil map, its command codes, simple physics for the device under test,
// wire-time emulation and fault injection.
//
// Typical use in a test:
//     LoadSimulator sim;                       // or LoadSimulator sim(config)
//     ASSERT_TRUE(sim.start());
//     SystemPara.CommPort = sim.portPath();    // open this path with QSerialPort
//     ... let the program talk ...
//     ASSERT_TRUE(sim.waitForRequests(3, 2000));
//     EXPECT_EQ(sim.requests()[0].commandCode, 42);
//
// The simulator serves the line on its own thread, so it keeps answering while the
// calling thread runs nested event loops. Every public method is thread-safe and may be
// called from any thread, before or after start().

#include "sim/SimTypes.h"

#include <QObject>
#include <functional>
#include <memory>

class LoadSimulator : public QObject {
    Q_OBJECT
public:
    explicit LoadSimulator(const SimConfig& config = SimConfig(), QObject* parent = nullptr);
    ~LoadSimulator() override;  // stops the simulator

    // ---- Life --------------------------------------------------------------------------
    // Opens a fresh pseudo-terminal (raw mode), makes the symlink if one is configured and
    // starts serving. False with a reason in *error when the pty or symlink cannot be made.
    bool start(QString* error = nullptr);
    // Stops serving, closes the pty and removes the symlink. Safe to call twice.
    void stop();
    bool isRunning() const;
    // The path to open: the symlink when one is configured, else the pty device.
    QString portPath() const;
    // The pseudo-terminal device itself (/dev/pts/N); changes after removePortFor().
    QString ptyPath() const;
    SimConfig config() const;

    // ---- Line --------------------------------------------------------------------------
    void setAddress(quint8 address);
    // baud 0 answers at once; otherwise a reply is complete no earlier than the request's
    // and the reply's wire time (11 bits a character) plus the 3.5-character gap plus
    // turnaroundMs after the request arrived. With wire timing a request reaches the load
    // (and its log) once its own wire time is over, and a request still on the line when
    // the program's port changes its speed or format (a port closed puts back the settings
    // it found) is lost, as with a UART reprogrammed under it.
    void setWireTiming(int baud, SimParity parity = SimParity::None, double turnaroundMs = 0.0);
    SimCounters counters() const;

    // ---- Request log -------------------------------------------------------------------
    QList<SimRequest> requests() const;    // requests since the last clearLog(), oldest first
    int requestCount() const;              // how many requests since the last clearLog()
    SimRequest lastRequest() const;        // empty entry when there is none
    void clearLog();
    // Waits until requestCount() >= count or timeoutMs pass; true when reached. On a thread
    // with an event loop it keeps processing that thread's events while waiting, so a
    // program on the same thread goes on talking to the simulator.
    bool waitForRequests(int count, int timeoutMs);
    // Same, for any condition on the log.
    bool waitFor(const std::function<bool(const QList<SimRequest>&)>& condition, int timeoutMs);

    // ---- State of the load -------------------------------------------------------------
    SimLoadState state() const;            // snapshot, measured values taken now
    // Changes the state in one step: edit receives the current state; the measured fields
    // are ignored. Setting OV, OC or OP switches the input off, as the load does.
    void editState(const std::function<void(SimLoadState&)>& edit);
    void setInputOn(bool on);
    void setModelCode(int code);
    void setCapacity(double ampereHours);
    // Registers 0x0B00..0x0B03 return exactly these floats (bit for bit) until cleared.
    void setMeasuredOverride(float volts, float amps);
    void clearMeasuredOverride();
    // Flags held set whatever the physics says, until forced off again. Forcing OV, OC
    // or OP switches the input off; OT and RV are only reported.
    void forceProtection(const SimProtection& forced);
    // Connects a fresh device (a battery full, a capacitor at its start voltage).
    void setDevice(const SimDeviceConfig& device);
    SimDeviceConfig device() const;

    // ---- Simulated time ----------------------------------------------------------------
    // Manual clock: simulated time moves only by advance(); otherwise it follows real time
    // (times the time scale).
    void setManualClock(bool manual);
    void advance(double seconds);
    void setTimeScale(double simulatedSecondsPerSecond);

    // ---- Faults ------------------------------------------------------------------------
    void setFaults(const SimFaults& faults);
    SimFaults faults() const;
    void dropEveryNthReply(int n);                            // 0 turns it off
    void corruptNextReplies(int count = 1);                   // -1: every reply
    void splitReplies(const QList<int>& chunkSizes, int pauseMs);  // empty list: whole replies
    void sendNoiseBeforeReplies(const QByteArray& noise, int count = 1);
    void delayReplies(int ms, int count = -1);
    // The next `count` replies come from slave `address` instead (-1: every reply).
    void answerFromAddress(quint8 address, int count = 1);
    // The next `count` requests are refused with an exception reply of `code` (-1: every
    // request); the requests still act on the load.
    void refuseNextReplies(quint8 code, int count = 1);
    // Stops answering (requests are not even received) for ms, then answers again.
    void unplugFor(int ms);
    void setUnplugged(bool unplugged);
    bool isUnplugged() const;
    // The adapter is pulled out: the pty master closes (the port errors), the symlink goes;
    // after ms a new pty opens and the symlink points to it again.
    void removePortFor(int ms);
    bool isPortPresent() const;
    void clearFaults();                                       // also plugs back in

signals:
    // Emitted on the simulator's thread after each logged request (use a queued connection).
    void requestServed();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
