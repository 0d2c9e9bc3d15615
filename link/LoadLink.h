#pragma once
// The link to the load: the serial port, the request builders, the reply dispatcher,
// background polling and link supervision. It keeps LoadStatus and the link flags of
// the shared state up to date; windows follow it through the signals below (each
// signal is one step the dispatcher or a timer runs in the console, plots, lamps or
// other windows; with nothing connected the step does nothing).

#include "link/PollPlan.h"
#include "link/RequestResult.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

class QSerialPort;

class LoadLink : public QObject {
    Q_OBJECT
public:
    explicit LoadLink(QObject* parent = nullptr);
    ~LoadLink() override;

    QSerialPort* CommLoad() const;
    bool IsPortOpen() const;
    // Puts the SystemPara port settings on the port and opens it (no start-up sequence);
    // false with the port's message in `error` when it cannot be opened.
    bool OpenCommPort(QString* error = nullptr);
    // The device path the port was last opened with (or tried).
    QString PortPath() const;
    // True after the open port vanished, until a connection succeeds again: the link then
    // retries every second on its own and does not report a port that is still missing.
    bool IsReconnecting() const;

    // Timers of the link (public: features restart them, as the program's parts do).
    QTimer TimerSetCommPara;   // one shot, 100 ms; 1000 ms retry
    QTimer TimerAutoReadVCRP;  // polling, 10 ms
    QTimer TimerCommTimeOut;   // reply time-out, 300 ms
    QTimer TimerCommState;     // link-loss detector, 500 ms
    QTimer TimerTXRX;          // activity and status lamps, 150 ms

    // Puts one finished request on the line and waits up to waitMs for its reply; tells
    // how the request ended (or that it was still open when the wait was over).
    // Every frame passes here, so the closing gate sits here: once AppClosing is set,
    // only frames sent inside a ShutdownFrames scope go out, and none after that scope
    // has ended (the load is back under panel control). A routine whose wait ran the
    // shutdown finds its remaining frames dropped and its waits returning at once.
    // A request sent from inside another request's wait (a handler run by the wait)
    // waits its turn until the outer request has ended; it never takes the outer one's
    // place on the line.
    RequestOutcome SendDataToCommPort(const QByteArray& frame, quint8 kind, int waitMs);
    // The outcome of the last request that ended (done, time-out, exception, dropped).
    RequestOutcome LastOutcome() const;

    // The poll plan of the run that holds the load (the default plan when none does).
    void SetPollPlan(const PollPlan& plan);
    PollPlan CurrentPollPlan() const;
    // Milliseconds between background polls: 10, as the window polls, unless a program
    // without a window asks for fewer wake-ups (at least 10, taken at the next poll).
    void SetPollIntervalMs(int milliseconds);
    int PollIntervalMs() const;
    // While the line is held (counted), no poll goes out: a routine's own requests have
    // the line, even when a link restart allows polling again meanwhile.
    void HoldLine();
    void ReleaseLine();
    bool IsLineHeld() const;

    // Marks the frames of the shutdown itself (finishing the operator's last change,
    // "remote off"). When the scope ends, the line is closed for the rest of the run.
    class ShutdownFrames {
    public:
        explicit ShutdownFrames(LoadLink& link);
        ~ShutdownFrames();
        ShutdownFrames(const ShutdownFrames&) = delete;
        ShutdownFrames& operator=(const ShutdownFrames&) = delete;

    private:
        LoadLink& link_;
    };
    // True once the shutdown's frames are out: nothing more reaches the port.
    bool IsLineClosed() const;
    // Waits until the frames handed to the port have left it, before the port closes: what
    // the port object still buffers is written, the driver's queue drained (tcdrain), and
    // the wire time of the last frame waited out (a USB adapter sends from its own buffer
    // after the driver is done). Closing earlier puts back the port's old settings under
    // the last bytes, so "remote off" would never arrive. Bounded: about 15 ms for a frame
    // at 9600 baud.
    void DrainLine();

    // Read requests.
    void SendLoadReadRemoteRWLockSenseState(int wait);
    void SendLoadReadOVOCOPOTRVUNREGState(int wait);
    void SendLoadReadOutputState(int wait);
    void SendLoadReadModeAndMODEL(int wait);
    void SendLoadReadUI(int wait);
    void SendLoadReadVCPMAX(int wait);
    void SendLoadReadPreSetVCRP(int wait);
    void SendLoadReadBatteryCapacity(int wait);
    // Write requests.
    RequestOutcome SendLoadSetRemoteState(bool on, int wait);
    RequestOutcome SendLoadSetRWLockState(bool flag, int wait);
    RequestOutcome SendLoadSetTriggerState(bool on, int wait);
    RequestOutcome SendLoadSetSenseState(bool on, int wait, int cmdWait);
    RequestOutcome SendLoadWriteCMD(quint8 code, int wait);
    // The outcome is the value frame's; when a command follows, it is Done only when both
    // were acknowledged (the first failure otherwise). The same for the sense coil and its command.
    RequestOutcome SendLoadWriteXRAMFloat(quint16 reg, quint8 code, double value, int wait, int cmdWait);
    RequestOutcome SendLoadWriteCCBlock(int wait, double value);
    RequestOutcome SendLoadSetVCPMAX(int wait, int cmdWait, double voltageMax, double currentMax, double powerMax);
    RequestOutcome SendLoadSetBatteryVoltageCapacity(int wait, double voltage, double capacity);
    RequestOutcome SendLoadSetDynamicModePara(int triggerMode, int wait, double levelA, double widthA, double rising,
                                    double levelB, double widthB, double falling, int cmdWait);

    // (Re)opens the port and runs the connection start-up.
    void InitCommPara();
    // The reply dispatcher: one received chunk.
    void CommLoadReceiveData(const QByteArray& chunk);

    // Timer handlers (the timers above call them).
    void TimerSetCommParaTimer();
    void TimerAutoReadVCRPTimer();
    void TimerCommTimeOutTimer();
    void TimerCommStateTimer();
    void TimerTXRXTimer();

    // Status bar fields: assigned only when the text changes (statusBarChanged).
    void SetStatusBarComm();
    void SetStatusBarModel();
    // Rebuilds the status texts in the current UILanguage (language switch), so that
    // the texts handed out from now on, at once and after the next reply, are in the new
    // language. Emits nothing: the window switching its language shows them itself.
    void RefreshStatusTexts();
    // When the link is down: shows the error box "Communication failed" and returns true;
    // features call it before they start and give up on true.
    bool MessageDlgCommFailed() const;

    // Texts of the status bar fields in the current language.
    QString StatusBarCommText() const;
    QString StatusBarModelText() const;
    // Empty, or "系统正常" / "Working Normally"; while the load does not answer (after a
    // connection was tried) what to check: cable, port, address, baud rate.
    QString StatusBarSystemText() const;
    bool TxLampOn() const;
    bool RxLampOn() const;

signals:
    void modelIdentified();                 // ModelIndex, ModelName and the ratings were set
    void modeRefreshRequested();            // limits or presets read: SetLoadOperationMode(Mode)
    void readingDecoded(quint32 nowTick);   // readouts; plot samples (thinning already decided: see plotSampleDue)
    void plotSampleDue(quint32 nowTick);    // add one sample to the monitor plots and the chart window
    void outageGap();                       // first reply after a lost link (kinds 1, 2), first invalid reading
    void inputSwitchedOffByProtection();    // show the input switch OFF
    void capacityDecoded();
    void batteryReadingDecoded();           // every reading while a battery test runs
    void scanSampleStep();                  // a reading while ScanSampleRequest is set
    void switchStatesRead();                // show the five switch images from LoadStatus
    void statusBarChanged();                // comm, model or system text changed
    void activityLampsChanged();            // TX/RX lamps
    void lampRefresh();                     // phase 0 of the lamp timer: mode, sense, protection lamps
    void batteryButtonEnabled(bool enabled);
    // Every frame put on the line and every frame received (a complete reply, an
    // exception reply, or bytes that never became a valid frame before the next send),
    // with the wall-clock time in milliseconds since the epoch.
    void frameSent(const QByteArray& frame, qint64 timeMs);
    void frameReceived(const QByteArray& frame, qint64 timeMs);
    // Bytes found waiting on the line as a request went out (a reply that came after its
    // time-out): taken off the line so they cannot join the next reply.
    void lateInputDiscarded(const QByteArray& bytes, qint64 timeMs);
    // A request ended: how, and its kind.
    void requestEnded(quint8 kind, const RequestOutcome& outcome);

private:
    struct Private;
    Private* d;
};
