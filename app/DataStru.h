#pragma once
// Process-wide shared state of the program: the last known state of the load, the system
// settings and the flags by which the features, the link and the waits coordinate.
// Everything runs on the GUI thread, so plain globals are enough.

#include <QByteArray>
#include <QString>
#include <QVector>
#include <QPointF>
#include <cstdint>

// Operating modes as the program and its files number them.
enum OperationMode : quint8 { ModeCV = 1, ModeCC = 2, ModeCR = 3, ModeCW = 4 };

struct LoadStatusStru {
    quint8 Mode = ModeCC;
    bool ShortCircuit = false;
    qint32 ModelIndex = -1;
    QString ModelName;
    bool Remote = false;
    bool InputOn = false;
    bool Sense = false;
    bool RWLock = false;   // front-panel keys allowed (inverse of the load's lock coil)
    bool OC = false, OV = false, OP = false, OT = false, RV = false, Unreg = false;
    double PresetV = 0, PresetI = 0, PresetR = 0, PresetP = 0;
    double Voltage = 0, Current = 0, Resistance = 0, Power = 0;
    double Capacity = 0;
};

// Knob steps and upper limit of one operating mode.
struct ModeKnobPara {
    double DirectKey = 0.01;
    double PageUpDown = 1;
    double MouseScroll = 0.01;
    double MAX = 0;
};

// The member of `holder` (CV, CC, CR or CW) that belongs to a mode 1..4; any other
// value gives CC, the default mode.
template <typename Holder>
auto& KnobOfMode(Holder& holder, int mode)
{
    switch (mode) {
    case ModeCV: return holder.CV;
    case ModeCR: return holder.CR;
    case ModeCW: return holder.CW;
    default: return holder.CC;
    }
}

struct SystemParaStru {
    QString CommPort = QStringLiteral("/dev/ttyUSB0");
    qint32 CommBaud = 9600;
    quint8 CommParity = 0;
    quint8 LoadAddress = 1;
    quint8 AutoDetectLanguage = 1;
    qint32 ManualLanguage = 0;
    double CurveTrackRate = 0.02;
    qint32 CurveLineWidth = 1;
    ModeKnobPara CV{0.01, 1, 0.01, 120};
    ModeKnobPara CC{0.01, 1, 0.01, 30};
    ModeKnobPara CR{0.01, 1, 0.01, 300};
    ModeKnobPara CW{0.01, 1, 0.01, 150};
    // Ratings of the connected model (not stored in the file).
    double RatedVoltage = 0, RatedCurrent = 0, RatedPower = 0;

    // Knob settings of a mode 1..4 (CV, CC, CR, CW); any other value gives CC.
    ModeKnobPara& knob(int mode);
    const ModeKnobPara& knob(int mode) const;
};

// Set value of a mode kept in LoadStatus (PresetV, PresetI, PresetR, PresetP).
double& PresetFor(LoadStatusStru& status, int mode);
// Reading that belongs to a mode (Voltage, Current, Resistance, Power).
double ReadingFor(const LoadStatusStru& status, int mode);

extern LoadStatusStru LoadStatus;
extern SystemParaStru SystemPara;

extern quint8 UILanguage;        // 0 Chinese, 1 English
extern quint8 AppliedLanguage;   // 2 = none applied yet
extern QString ResistanceUnit;
extern bool AppClosing;
extern quint8 AwaitingReply;     // request kind whose reply is outstanding, 0 none
extern bool ReplyReceived;
extern bool CommOK;
// Whether background polling may use the line. Every routine that talks to the load
// pauses polling and allows it again at its end; when the program started closing inside
// such a routine's wait, the load is already back under panel control and polling must
// stay off. So once AppClosing is set, PollEnabled reads false and setting it true does
// nothing: the one place that routines written later also go through.
class PollSwitch {
public:
    PollSwitch& operator=(bool on)
    {
        on_ = on && !AppClosing;
        return *this;
    }
    operator bool() const { return on_ && !AppClosing; }

private:
    bool on_ = false;
};
extern PollSwitch PollEnabled;
extern qint32 PollCounter;
extern QByteArray RxBuffer;
extern quint32 LastPlotTick;
// The next reading becomes a monitor-plot sample whatever the time since the last one:
// set at start, when connecting and when the plots are cleared, so that a curve starts
// with the first reading instead of one CurveTrackRate later.
extern bool PlotSampleAtOnce;
extern qint32 TxRxPhase;
extern bool WriteLimitsOnConnect;
extern bool BatteryTestRunning;
extern bool AutoTestRunning;
extern qint32 CurrentPage;
extern quint8 ProgramTableMode;
extern bool ScanRunning, ScanPaused, ScanSampleRequest, ScanReadingSeen;
constexpr int MaxIVPoints = 10001;
extern QVector<QPointF> IVPoints;   // (voltage, current)
extern qint32 IVPointCount;
extern QString IniPath;
extern QString PreSysDecimal;
extern QString SysDecimal;

// Puts every shared value back to its initial state (start of the program, and tests).
void ResetSharedState();

// Milliseconds since an arbitrary start, wrapping like a 32-bit tick count.
quint32 TickCountMs();
