/*
 * Defines the shared globals declared in DataStru.h with their starting values, and
 * ResetSharedState assigns exactly the same values again. PresetFor and ReadingFor map a mode
 * number to the matching member of a LoadStatusStru, and SystemParaStru::knob does the same for
 * the knob settings through KnobOfMode. TickCountMs gives a millisecond clock from a single
 * QElapsedTimer.
 */
#include "app/DataStru.h"

#include <QElapsedTimer>

LoadStatusStru LoadStatus;
SystemParaStru SystemPara;

quint8 UILanguage = 0;
quint8 AppliedLanguage = 2;
QString ResistanceUnit;
bool AppClosing = false;
quint8 AwaitingReply = 0;
bool ReplyReceived = false;
bool CommOK = false;
PollSwitch PollEnabled;
qint32 PollCounter = 0;
QByteArray RxBuffer;
quint32 LastPlotTick = 0;
bool PlotSampleAtOnce = true;
qint32 TxRxPhase = 0;
bool WriteLimitsOnConnect = false;
bool BatteryTestRunning = false;
bool AutoTestRunning = false;
qint32 CurrentPage = 0;
quint8 ProgramTableMode = 0;
bool ScanRunning = false, ScanPaused = false, ScanSampleRequest = false, ScanReadingSeen = false;
QVector<QPointF> IVPoints;
qint32 IVPointCount = 0;
QString IniPath;
QString PreSysDecimal = QStringLiteral(".");
QString SysDecimal = QStringLiteral(".");

ModeKnobPara& SystemParaStru::knob(int mode)
{
    // Both overloads share the template, so the const and non-const versions cannot pick different
    // members for the same mode.
    return KnobOfMode(*this, mode);
}

const ModeKnobPara& SystemParaStru::knob(int mode) const
{
    return KnobOfMode(*this, mode);
}

double& PresetFor(LoadStatusStru& status, int mode)
{
    switch (mode) {
    case ModeCV: return status.PresetV;
    case ModeCR: return status.PresetR;
    case ModeCW: return status.PresetP;
    // ModeCC and every value outside 1..4 land here; for example, mode 0 or 7 gives PresetI.
    default: return status.PresetI;
    }
}

double ReadingFor(const LoadStatusStru& status, int mode)
{
    switch (mode) {
    case ModeCV: return status.Voltage;
    case ModeCR: return status.Resistance;
    case ModeCW: return status.Power;
    // As in PresetFor, any mode other than CV, CR or CW reads the current.
    default: return status.Current;
    }
}

// Each value here must match the initializer of its global above; a new global needs both, or a
// reset would leave it in a different state from a fresh start.
void ResetSharedState()
{
    LoadStatus = LoadStatusStru{};
    SystemPara = SystemParaStru{};
    UILanguage = 0;
    AppliedLanguage = 2;
    ResistanceUnit.clear();
    AppClosing = false;
    AwaitingReply = 0;
    ReplyReceived = false;
    CommOK = false;
    // Goes through PollSwitch::operator=, so it stores false whatever AppClosing holds.
    PollEnabled = false;
    PollCounter = 0;
    RxBuffer.clear();
    LastPlotTick = 0;
    PlotSampleAtOnce = true;
    TxRxPhase = 0;
    WriteLimitsOnConnect = false;
    BatteryTestRunning = false;
    AutoTestRunning = false;
    CurrentPage = 0;
    ProgramTableMode = 0;
    ScanRunning = ScanPaused = ScanSampleRequest = ScanReadingSeen = false;
    IVPoints.clear();
    IVPointCount = 0;
    IniPath.clear();
    PreSysDecimal = QStringLiteral(".");
    SysDecimal = QStringLiteral(".");
}

quint32 TickCountMs()
{
    // The static local is built on the first call, so zero is the moment of the first TickCountMs
    // call, not the start of the program.
    static QElapsedTimer clock = [] { QElapsedTimer t; t.start(); return t; }();
    // elapsed() is a 64-bit count; the cast keeps the low 32 bits, so the value wraps to 0 after
    // 2^32 ms, about 49.7 days.
    return static_cast<quint32>(clock.elapsed());
}
