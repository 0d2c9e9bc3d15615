#include "link/LoadLink.h"

#include "app/DataStru.h"
#include "app/Messages.h"
#include "app/SystemParaFile.h"
#include "app/TimerUtil.h"
#include "app/Waits.h"
#include "link/LinkMonitor.h"
#include "link/LinkTexts.h"
#include "link/PollPlan.h"
#include "link/PortFaults.h"
#include "link/PortSettings.h"
#include "link/ReplyDecoder.h"
#include "link/RequestFrames.h"

#include <QDateTime>
#include <QHash>
#include <QElapsedTimer>
#include <QSerialPort>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <limits>
#include <optional>
#include <termios.h>
#include <unistd.h>

namespace {

// No reply of the load is longer than 21 bytes. Bytes that keep arriving while nothing
// is sent (a babbling device with polling paused) would otherwise pile up without end
// and be CRC-checked again on every chunk; past this size they cannot become a reply
// the program understands and are dropped.
constexpr qsizetype kMaxRxBuffer = 256;

constexpr int kSetCommParaFirstMs = 100;
constexpr int kSetCommParaRetryMs = 1000;
constexpr int kPollMs = 10;
constexpr int kReplyTimeOutMs = 300;
constexpr int kLinkLossMs = 500;
constexpr int kLampMs = 150;
constexpr int kReconnectMs = 1000;
constexpr int kStartupWaitMs = 200;
// Draining the line before the port closes: what the port object buffers may take this
// long; a USB adapter starts sending a few of its 1-ms frames after the driver handed it
// the bytes; the wire wait never exceeds the last bound.
constexpr int kDrainBufferedMs = 200;
constexpr qint64 kAdapterLatencyUs = 5000;
constexpr qint64 kMaxWireWaitUs = 500'000;

// Sets a flag for the lifetime of a scope.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : m_flag(flag) { m_flag = true; }
    ~FlagScope() { m_flag = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& m_flag;
};

} // namespace

struct LoadLink::Private {
    QSerialPort port;
    int pollMs = kPollMs;      // between background polls
    QString portPath;          // device path of the last open attempt
    bool txLamp = false;
    bool rxLamp = false;
    QString commText;
    QString modelText;
    bool systemNormal = false;
    QString systemText;
    bool startupRunning = false;
    bool reconnecting = false;
    QString lostPortPath;      // the path that vanished while open
    QTimer reconnectTimer;
    int shutdownFrames = 0;    // open ShutdownFrames scopes
    QElapsedTimer wireClock;   // started with the link
    qint64 lineFreeAtUs = 0;   // on wireClock: when the last byte written is off the line
    bool lineClosed = false;   // the shutdown has handed the load back
    bool readingInvalid = false;   // the last reading reply held no numbers
    qsizetype rxReported = 0;      // leading bytes of RxBuffer already reported with a request

    PollPlan pollPlan;
    int lineHolds = 0;

    // The request on the line: its serial number (0: none), kind and, when the load
    // refused it, the exception code seen (the request still ends by its time-out).
    quint64 serial = 0;
    quint64 inFlight = 0;
    quint8 inFlightKind = 0;
    quint8 exceptionCode = 0;
    int sendWaits = 0;                // SendDataToCommPort calls waiting for their reply
    RequestOutcome lastOutcome;       // of the last request that ended
    // Outcomes of the requests whose senders are still waiting (a wait may run other
    // requests before it returns), by serial number.
    QHash<quint64, std::optional<RequestOutcome>> waited;

    void EndInFlight(LoadLink& link, RequestResult result)
    {
        if (inFlight == 0)
            return;
        lastOutcome = {result, result == RequestResult::Exception ? exceptionCode : quint8(0)};
        if (auto it = waited.find(inFlight); it != waited.end())
            *it = lastOutcome;
        const quint8 kind = inFlightKind;
        inFlight = 0;
        inFlightKind = 0;
        exceptionCode = 0;
        emit link.requestEnded(kind, lastOutcome);
    }
};

namespace {
// Hands a frame to the device at once (without blocking) rather than at the next turn of
// the event loop: a frame sent without waiting, such as "remote off" at shutdown, must not
// stay behind in a buffer when the program ends. It goes straight to the port's descriptor,
// where a frame of a few bytes fits whole: QSerialPort's own write buffer would switch a
// write notifier on and off for every frame, which costs the event loop two extra rounds
// and seven system calls per request. What the driver does not take at once (its buffer
// full), and every error, goes the buffered way, which reports errors as before.
void WriteFrame(QSerialPort& port, const QByteArray& frame)
{
    qsizetype written = 0;
    if (port.bytesToWrite() == 0 && port.handle() >= 0) {
        ssize_t n;
        do
            n = ::write(port.handle(), frame.constData(), size_t(frame.size()));
        while (n < 0 && errno == EINTR);
        written = n > 0 ? n : 0;
    }
    if (written < frame.size()) {
        port.write(frame.constData() + written, frame.size() - written);
        port.flush();
    }
}

// Microseconds one character takes on the line: start bit, data bits, parity bit, stop bits.
qint64 CharacterTimeUs(const QSerialPort& port)
{
    const qint64 baud = port.baudRate();
    if (baud <= 0)
        return 0;
    const int bits = 1 + int(port.dataBits()) + (port.parity() == QSerialPort::NoParity ? 0 : 1) +
                     (port.stopBits() == QSerialPort::TwoStop ? 2 : 1);
    return (bits * 1'000'000 + baud - 1) / baud;
}

qint64 WallClockMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// What makes a line another one for the monitor's counters: the port and its settings,
// and the load's address on it.
QString LineIdentity(const QString& portPath)
{
    return QStringLiteral("%1 %2 %3 %4")
        .arg(portPath)
        .arg(SystemPara.CommBaud)
        .arg(SystemPara.CommParity)
        .arg(SystemPara.LoadAddress);
}
} // namespace

LoadLink::LoadLink(QObject* parent)
    : QObject(parent), d(new Private)
{
    d->wireClock.start();
    for (QTimer* timer : {&TimerSetCommPara, &TimerAutoReadVCRP, &TimerCommTimeOut, &TimerCommState, &TimerTXRX,
                          &d->reconnectTimer})
        timer->setTimerType(Qt::PreciseTimer);
    TimerSetCommPara.setSingleShot(true);
    TimerSetCommPara.setInterval(kSetCommParaFirstMs);
    TimerAutoReadVCRP.setInterval(kPollMs);
    TimerCommTimeOut.setInterval(kReplyTimeOutMs);
    TimerCommState.setInterval(kLinkLossMs);
    TimerTXRX.setInterval(kLampMs);
    d->reconnectTimer.setSingleShot(true);
    d->reconnectTimer.setInterval(kReconnectMs);

    connect(&TimerSetCommPara, &QTimer::timeout, this, &LoadLink::TimerSetCommParaTimer);
    connect(&TimerAutoReadVCRP, &QTimer::timeout, this, &LoadLink::TimerAutoReadVCRPTimer);
    connect(&TimerCommTimeOut, &QTimer::timeout, this, &LoadLink::TimerCommTimeOutTimer);
    connect(&TimerCommState, &QTimer::timeout, this, &LoadLink::TimerCommStateTimer);
    connect(&TimerTXRX, &QTimer::timeout, this, &LoadLink::TimerTXRXTimer);
    connect(&d->reconnectTimer, &QTimer::timeout, this, [this] {
        if (!AppClosing)
            InitCommPara();
    });

    connect(&d->port, &QSerialPort::readyRead, this, [this] {
        // Exactly the bytes that came: readAll() hands out a buffer of 16 KiB per read,
        // which the received frame (and the frame log that keeps it) would carry along.
        const QByteArray chunk = d->port.read(d->port.bytesAvailable());
        if (!chunk.isEmpty())
            CommLoadReceiveData(chunk);
    });
    // Queued: the port is closed from the event loop, not from inside its own notifier.
    connect(&d->port, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) {
        // A port reopened since the error was queued has its errors cleared: stale news.
        if (d->port.error() == QSerialPort::NoError || !IsPortErrorFatal(error, d->port.isOpen()))
            return;
        // The device is gone: release it, show the link as down and look for it again
        // every second; the start-up sequence runs by itself once it is back.
        d->lostPortPath = d->portPath;
        d->reconnecting = true;
        d->port.close();
        d->port.clearError();
        PollEnabled = false;
        TimerAutoReadVCRP.stop();
        TimerCommTimeOut.stop();
        TimerCommState.stop();
        AwaitingReply = 0;
        RxBuffer.clear();
        d->EndInFlight(*this, RequestResult::Dropped);
        CommOK = false;
        SetStatusBarComm();
        if (d->systemNormal) {
            d->systemNormal = false;
            d->systemText.clear();
            emit statusBarChanged();
        }
        if (d->txLamp || d->rxLamp) {
            d->txLamp = d->rxLamp = false;
            emit activityLampsChanged();
        }
        d->reconnectTimer.start();
    }, Qt::QueuedConnection);

    TimerTXRX.start();
}

LoadLink::~LoadLink()
{
    for (QTimer* timer : {&TimerSetCommPara, &TimerAutoReadVCRP, &TimerCommTimeOut, &TimerCommState, &TimerTXRX,
                          &d->reconnectTimer})
        timer->stop();
    if (d->port.isOpen()) {
        DrainLine();
        d->port.close();
    }
    delete d;
}

QSerialPort* LoadLink::CommLoad() const
{
    return &d->port;
}

bool LoadLink::IsPortOpen() const
{
    return d->port.isOpen();
}

QString LoadLink::PortPath() const
{
    return d->portPath;
}

bool LoadLink::IsReconnecting() const
{
    return d->reconnecting;
}

bool LoadLink::OpenCommPort(QString* error)
{
    if (d->port.isOpen())
        d->port.close();
    ApplyPortSettings(d->port);
    d->portPath = PortDevicePath(PortNameFromCommPort(SystemPara.CommPort));
    d->port.clearError();
    if (!d->port.open(QIODevice::ReadWrite)) {
        // A port another program holds says so, and which program, where known.
        const QString holder = d->port.error() == QSerialPort::PermissionError
                                   ? PortHolderText(d->portPath, UILanguage)
                                   : QString();
        if (error)
            *error = QStringLiteral("%1: %2").arg(d->portPath, holder.isEmpty() ? d->port.errorString() : holder);
        d->port.clearError();
        return false;
    }
    ApplyLineStates(d->port);
    d->port.clearError();
    return true;
}

LoadLink::ShutdownFrames::ShutdownFrames(LoadLink& link)
    : link_(link)
{
    // Only the shutdown's own frames from here on: no poll goes out in between.
    ++link_.d->shutdownFrames;
    PollEnabled = false;
}

LoadLink::ShutdownFrames::~ShutdownFrames()
{
    if (--link_.d->shutdownFrames == 0)
        link_.d->lineClosed = true;
}

bool LoadLink::IsLineClosed() const
{
    return d->lineClosed;
}

void LoadLink::DrainLine()
{
    if (!d->port.isOpen())
        return;
    // A frame the driver did not take at once waits in the port object.
    if (d->port.bytesToWrite() > 0)
        d->port.waitForBytesWritten(kDrainBufferedMs);
    // The driver's queue, to the UART's last bit; without flow control this ends.
    if (const int fd = d->port.handle(); fd >= 0)
        while (::tcdrain(fd) != 0 && errno == EINTR) {
        }
    const qint64 waitUs = d->lineFreeAtUs + kAdapterLatencyUs - d->wireClock.nsecsElapsed() / 1000;
    if (waitUs > 0)
        QThread::usleep(quint64(std::min(waitUs, kMaxWireWaitUs)));
}

RequestOutcome LoadLink::SendDataToCommPort(const QByteArray& frame, quint8 kind, int waitMs)
{
    const auto gateClosed = [this] {
        return !d->port.isOpen() || d->lineClosed || (AppClosing && d->shutdownFrames == 0);
    };
    if (gateClosed())
        return {RequestResult::Dropped, 0};
    // Sent from a handler that runs inside another request's wait: the outer request
    // keeps the line until it has ended (reply or time-out), then this one goes.
    if (d->sendWaits > 0 && d->inFlight != 0) {
        DelayMsUntilCondition(kReplyTimeOutMs + kLampMs, [this] { return d->inFlight == 0; });
        if (gateClosed())
            return {RequestResult::Dropped, 0};
    }
    // A request still open without anyone waiting for it (a poll, or a write whose
    // caller stopped waiting) gives way: the new send discards what came for it.
    if (d->inFlight != 0) {
        if (!RxBuffer.isEmpty())
            emit frameReceived(RxBuffer, WallClockMs());
        d->rxReported = RxBuffer.size();
        d->EndInFlight(*this, RequestResult::Dropped);
    }
    // The input is cleared before each request: bytes still waiting (a reply that came
    // after its time-out, possibly in part) would otherwise join this request's reply and
    // spoil it. They are a late reply, not noise on the line.
    if (RxBuffer.size() > d->rxReported)
        emit lateInputDiscarded(RxBuffer.mid(d->rxReported), WallClockMs());
    RxBuffer.clear();
    AwaitingReply = kind;
    const quint64 serial = ++d->serial;
    d->inFlight = serial;
    d->inFlightKind = kind;
    d->exceptionCode = 0;
    ResetTimer(TimerCommTimeOut, true, 0);
    if (!TimerCommState.isActive())
        TimerCommState.start();
    ReplyReceived = false;
    WriteFrame(d->port, frame);
    const qint64 nowUs = d->wireClock.nsecsElapsed() / 1000;
    d->lineFreeAtUs = std::max(d->lineFreeAtUs, nowUs) + CharacterTimeUs(d->port) * frame.size();
    emit frameSent(frame, WallClockMs());
    d->waited.insert(serial, std::nullopt);
    ++d->sendWaits;
    DelayMsUntilCondition(waitMs, [this, serial] { return d->inFlight != serial; });
    --d->sendWaits;
    const std::optional<RequestOutcome> outcome = d->waited.take(serial);
    return outcome ? *outcome : RequestOutcome{RequestResult::Pending, 0};
}

RequestOutcome LoadLink::LastOutcome() const
{
    return d->lastOutcome;
}

void LoadLink::SetPollPlan(const PollPlan& plan)
{
    d->pollPlan = plan;
}

PollPlan LoadLink::CurrentPollPlan() const
{
    return d->pollPlan;
}

void LoadLink::SetPollIntervalMs(int milliseconds)
{
    d->pollMs = std::max(kPollMs, milliseconds);
}

int LoadLink::PollIntervalMs() const
{
    return d->pollMs;
}

void LoadLink::HoldLine()
{
    ++d->lineHolds;
}

void LoadLink::ReleaseLine()
{
    if (d->lineHolds > 0)
        --d->lineHolds;
}

bool LoadLink::IsLineHeld() const
{
    return d->lineHolds > 0;
}

void LoadLink::InitCommPara()
{
    // A closing program opens nothing (a close may come before the first attempt).
    if (AppClosing)
        return;
    // A start-up waits for replies and runs timers meanwhile; a second one must not
    // close the port under the first. It is tried again shortly instead.
    if (d->startupRunning) {
        ResetTimer(TimerSetCommPara, true, kSetCommParaFirstMs);
        return;
    }
    FlagScope running(d->startupRunning);
    // The start-up's requests have the line: nothing a run does meanwhile lets a poll in.
    HoldLine();
    const struct LineHeld {
        LoadLink& link;
        ~LineHeld() { link.ReleaseLine(); }
    } held{*this};
    d->reconnectTimer.stop();

    WriteLimitsOnConnect = WriteLimitsOnConnect && CommOK;
    d->EndInFlight(*this, RequestResult::Dropped);
    if (d->port.isOpen())
        d->port.close();
    PollEnabled = false;
    TimerAutoReadVCRP.stop();
    CommOK = false;
    LoadStatus.ModelIndex = -1;
    LoadStatus.ModelName.clear();
    PlotSampleAtOnce = true;
    if (d->systemNormal || !d->systemText.isEmpty()) {
        d->systemNormal = false;
        d->systemText.clear();
        emit statusBarChanged();
    }

    QString openError;
    const bool opened = OpenCommPort(&openError);
    RxBuffer.clear();
    LinkMonitor::Of(*this).connectionStarting(LineIdentity(d->portPath));

    if (opened) {
        DelayMs(100);
        SendLoadReadModeAndMODEL(kStartupWaitMs);
        if (LoadStatus.ModelIndex < 0) {
            LinkMonitor::Of(*this).retried();
            SendLoadReadModeAndMODEL(kStartupWaitMs);
        }
        SetStatusBarModel();
        // The window may be closed while the start-up waits; closing hands the load back
        // to its front panel. From then on nothing more goes to the load: a "remote on"
        // or a limit write after the hand-back would leave it under PC control with no
        // program running.
        if (CommOK && !AppClosing) {
            emit batteryButtonEnabled(false);
            SendLoadSetRemoteState(true, kStartupWaitMs);
            if (WriteLimitsOnConnect && !AppClosing) {
                SendLoadSetVCPMAX(kStartupWaitMs, kStartupWaitMs, SystemPara.CV.MAX, SystemPara.CC.MAX,
                                  SystemPara.CW.MAX);
                WriteLimitsOnConnect = false;
                DelayMs(200);
            }
            for (void (LoadLink::*read)(int) : {&LoadLink::SendLoadReadVCPMAX, &LoadLink::SendLoadReadPreSetVCRP,
                                                &LoadLink::SendLoadReadRemoteRWLockSenseState,
                                                &LoadLink::SendLoadReadOutputState}) {
                if (!AppClosing)
                    (this->*read)(kStartupWaitMs);
            }
            // The port may have vanished during the reads (its handler has taken over) or
            // the program may be closing: then polling must not start.
            if (d->port.isOpen() && !AppClosing) {
                emit switchStatesRead();
                WriteSystemPara();
                TimerAutoReadVCRP.start(d->pollMs);
                PollEnabled = true;
                d->systemNormal = true;
                d->systemText = SystemStatusText(true, UILanguage);
                emit statusBarChanged();
                emit batteryButtonEnabled(true);
                if (d->reconnecting)
                    LinkMonitor::Of(*this).reconnected();
                d->reconnecting = false;
            }
        } else if (d->port.isOpen() && !AppClosing) {
            // The port is there but the load does not answer: try again every second.
            ResetTimer(TimerSetCommPara, true, kSetCommParaRetryMs);
        }
    } else {
        TimerAutoReadVCRP.stop();
    }
    SetStatusBarComm();

    if (!opened) {
        if (d->reconnecting && d->portPath == d->lostPortPath) {
            // The port that vanished is not back yet: look again in a second, quietly.
            d->reconnectTimer.start();
        } else {
            // A port that cannot be opened is reported once; no retry until the settings
            // are confirmed again.
            d->reconnecting = false;
            MyErrorProc(openError);
        }
    }
}

void LoadLink::CommLoadReceiveData(const QByteArray& chunk)
{
    if (RxBuffer.isEmpty())
        d->rxReported = 0;
    RxBuffer.append(chunk);
    if (RxBuffer.size() > kMaxRxBuffer) {
        RxBuffer.clear();
        return;
    }
    // A reply that came after its time-out may arrive glued to the answer of the request
    // now on the line: the late frame is set apart, and the answer stands on its own.
    if (!IsCompleteReply(RxBuffer) && d->inFlight != 0) {
        if (const qsizetype late = LateFrameLength(RxBuffer, SystemPara.LoadAddress); late > 0) {
            emit lateInputDiscarded(RxBuffer.left(late), WallClockMs());
            RxBuffer.remove(0, late);
            d->rxReported = 0;
        }
    }
    if (!IsCompleteReply(RxBuffer)) {
        // A refusal of the load is too short to be a reply: it is noted for the request
        // (which still ends by its time-out) and its bytes stay like any others.
        if (const quint8 code = ExceptionReplyCode(RxBuffer); code != 0 && d->inFlight != 0) {
            d->exceptionCode = code;
            emit frameReceived(RxBuffer, WallClockMs());
        }
        return;
    }
    emit frameReceived(RxBuffer, WallClockMs());
    // Another slave's frame (or a malformed one) is not the answer being waited for: the
    // request stays outstanding and its time-out runs on.
    if (!IsReplyFromLoad(RxBuffer, SystemPara.LoadAddress)) {
        RxBuffer.clear();
        return;
    }

    // The first reading or model reply after a lost link breaks the monitor curves.
    if (!CommOK && (AwaitingReply == RequestKind::ModeAndModel || AwaitingReply == RequestKind::Readings))
        emit outageGap();
    const quint32 now = TickCountMs();
    const QByteArray frame = RxBuffer;
    const DecodedReply decoded = DecodeReply(frame, AwaitingReply, now);
    // The request has its answer before anyone hears of it: a handler below that sends
    // again starts a request of its own instead of waiting behind this one.
    d->EndInFlight(*this, RequestResult::Done);

    if (decoded.ModelIdentified)
        emit modelIdentified();
    if (decoded.ModeRefresh)
        emit modeRefreshRequested();
    if (decoded.InputSwitchedOffByProtection)
        emit inputSwitchedOffByProtection();
    if (decoded.Capacity)
        emit capacityDecoded();
    // A run of invalid readings breaks the curves once, at its start.
    if (decoded.InvalidReading && !d->readingInvalid)
        emit outageGap();
    if (decoded.InvalidReading || decoded.Reading)
        d->readingInvalid = decoded.InvalidReading;
    if (decoded.Reading) {
        emit readingDecoded(now);
        if (decoded.PlotSampleDue)
            emit plotSampleDue(now);
        if (BatteryTestRunning)
            emit batteryReadingDecoded();
        if (ScanSampleRequest)
            emit scanSampleStep();
    }

    AwaitingReply = RequestKind::None;
    ReplyReceived = true;
    TimerCommTimeOut.stop();
    CommOK = true;
    SetStatusBarComm();
    TimerCommState.stop();
    RxBuffer.clear();
}

void LoadLink::TimerSetCommParaTimer()
{
    TimerSetCommPara.stop();
    InitCommPara();
}

void LoadLink::TimerAutoReadVCRPTimer()
{
    if (TimerAutoReadVCRP.interval() != d->pollMs)
        TimerAutoReadVCRP.setInterval(d->pollMs);
    // During the shutdown nothing may allow polling again (a control losing the focus
    // finishes its edit and may enable it).
    if (!PollEnabled || d->lineHolds > 0 || d->pollPlan.paused || d->shutdownFrames > 0 || d->lineClosed
        || AwaitingReply != RequestKind::None)
        return;
    // The count wraps to 0 instead of overflowing (about eight months of polling).
    PollCounter = PollCounter == std::numeric_limits<qint32>::max() ? 0 : PollCounter + 1;
    switch (ChoosePollRead(PollCounter, d->pollPlan)) {
    case PollRead::Capacity:
        SendLoadReadBatteryCapacity(0);
        break;
    case PollRead::Protection:
        SendLoadReadOVOCOPOTRVUNREGState(0);
        break;
    case PollRead::Readings:
        SendLoadReadUI(0);
        break;
    }
}

void LoadLink::TimerCommTimeOutTimer()
{
    TimerCommTimeOut.stop();
    AwaitingReply = RequestKind::None;
    if (!RxBuffer.isEmpty() && d->exceptionCode == 0)
        emit frameReceived(RxBuffer, WallClockMs());
    d->rxReported = RxBuffer.size();
    d->EndInFlight(*this, d->exceptionCode != 0 ? RequestResult::Exception : RequestResult::TimedOut);
    if (d->txLamp || d->rxLamp) {
        d->txLamp = d->rxLamp = false;
        emit activityLampsChanged();
    }
}

void LoadLink::TimerCommStateTimer()
{
    CommOK = false;
    SetStatusBarComm();
}

void LoadLink::TimerTXRXTimer()
{
    TxRxPhase = (TxRxPhase + 1) % 3;
    if (TxRxPhase == 0) {
        d->txLamp = d->port.isOpen();
        d->rxLamp = CommOK;
        emit activityLampsChanged();
        emit lampRefresh();
    } else if (TxRxPhase == 2) {
        d->txLamp = d->rxLamp = false;
        emit activityLampsChanged();
    }
}

void LoadLink::SetStatusBarComm()
{
    const QString text = CommStatusText(CommOK, UILanguage);
    if (text == d->commText)
        return;
    d->commText = text;
    emit statusBarChanged();
}

void LoadLink::SetStatusBarModel()
{
    const QString text = ModelStatusText(LoadStatus.ModelIndex, LoadStatus.ModelName, UILanguage);
    if (text == d->modelText)
        return;
    d->modelText = text;
    emit statusBarChanged();
}

void LoadLink::RefreshStatusTexts()
{
    if (!d->commText.isEmpty())
        d->commText = CommStatusText(CommOK, UILanguage);
    if (!d->modelText.isEmpty())
        d->modelText = ModelStatusText(LoadStatus.ModelIndex, LoadStatus.ModelName, UILanguage);
    d->systemText = SystemStatusText(d->systemNormal, UILanguage);
}

bool LoadLink::MessageDlgCommFailed() const
{
    if (CommOK)
        return false;
    ShowMessage(MessageKind::Error, CommFailedText(UILanguage));
    return true;
}

QString LoadLink::StatusBarCommText() const
{
    return d->commText;
}

QString LoadLink::StatusBarModelText() const
{
    return d->modelText;
}

QString LoadLink::StatusBarSystemText() const
{
    // Once a connection was tried, a silent load is the first thing the operator must
    // know about, with what to check.
    if (!CommOK && !d->commText.isEmpty())
        return NoAnswerHintText(UILanguage);
    return d->systemText;
}

bool LoadLink::TxLampOn() const
{
    return d->txLamp;
}

bool LoadLink::RxLampOn() const
{
    return d->rxLamp;
}
