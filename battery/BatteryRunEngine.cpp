#include "battery/BatteryRunEngine.h"

#include "app/DataStru.h"
#include "app/FeatureParaStru.h"
#include "app/Messages.h"
#include "app/TimerUtil.h"
#include "app/Waits.h"
#include "battery/BatteryClock.h"
#include "battery/BatteryRowLog.h"
#include "battery/BatteryStepModel.h"
#include "battery/BatteryTexts.h"
#include "link/LoadLink.h"
#include "link/RequestFrames.h"

#include <algorithm>

namespace {

constexpr int kRefreshMs = 200;
constexpr int kRunClockMs = 1000;
constexpr int kEndCheckMs = 100;
constexpr int kSaveCheckMs = 100;
constexpr int kStepWakeMs = 100;   // the step timer looks at the run clock at least this often

QString Volts(double v)
{
    return QString::number(v, 'f', 4);
}

} // namespace

BatteryRunEngine::BatteryRunEngine(LoadLink& link, BatteryStepModel& steps, BatteryTestParaStru& para,
                                   BatteryRowLog& log, BatteryClock& clock, BatteryRunHost& host, QObject* parent)
    : QObject(parent)
    , link_(link)
    , steps_(steps)
    , para_(para)
    , log_(log)
    , clock_(clock)
    , host_(host)
{
    for (QTimer* timer : {&TimerRefreshVC, &TimerGetRunTime, &TimerTestEndCondition, &TimerBatteryTest, &TimerSaveTime})
        timer->setTimerType(Qt::PreciseTimer);
    TimerRefreshVC.setInterval(kRefreshMs);
    TimerGetRunTime.setInterval(kRunClockMs);
    TimerTestEndCondition.setInterval(kEndCheckMs);
    TimerBatteryTest.setSingleShot(true);
    TimerSaveTime.setInterval(kSaveCheckMs);
    connect(&TimerRefreshVC, &QTimer::timeout, this, &BatteryRunEngine::TimerRefreshVCTimer);
    connect(&TimerGetRunTime, &QTimer::timeout, this, &BatteryRunEngine::TimerGetRunTimeTimer);
    connect(&TimerTestEndCondition, &QTimer::timeout, this, &BatteryRunEngine::TimerTestEndConditionTimer);
    connect(&TimerBatteryTest, &QTimer::timeout, this, &BatteryRunEngine::TimerBatteryTestTimer);
    connect(&TimerSaveTime, &QTimer::timeout, this, &BatteryRunEngine::TimerSaveTimeTimer);
    connect(&link_, &LoadLink::batteryReadingDecoded, this, &BatteryRunEngine::OnBatteryReading);
    connect(&link_, &LoadLink::capacityDecoded, this, &BatteryRunEngine::OnCapacityDecoded);
    TimerRefreshVC.start();
}

BatteryRunEngine::~BatteryRunEngine()
{
    // The dispatcher must never write into a window that is gone.
    if (IsRunning() || starting_)
        BatteryTestRunning = false;
    log_.Close();
}

bool BatteryRunEngine::IsRunning() const
{
    return BatteryTestRunning && !starting_;
}

// ---- Start ------------------------------------------------------------------------------

void BatteryRunEngine::ButtonStartClick()
{
    if (starting_ || BatteryTestRunning)
        return;
    // 1.
    if (link_.MessageDlgCommFailed())
        return;
    // The record holds what the screen shows from here on (the checks below read it).
    host_.WriteBatteryTestPara();
    // 2.
    if (!para_.CheckSafeVoltage && !para_.CheckRunTime && !para_.CheckRunCapacity) {
        ShowMessage(MessageKind::Error, NoEndConditionText(UILanguage));
        return;
    }
    // A table whose every step is 0 A would hold the load at no current until the time
    // or capacity condition: nothing would be discharged or learned.
    if (!steps_.HasDischargeStep()) {
        ShowMessage(MessageKind::Error, NoDischargeStepText(UILanguage));
        return;
    }
    // A safe voltage at or above the voltage now would end the run at its first check.
    if (para_.CheckSafeVoltage && LoadStatus.Voltage <= para_.SafeVoltage + 0.0001) {
        ShowMessage(MessageKind::Error, AlreadyAtSafeVoltageText(UILanguage, LoadStatus.Voltage, para_.SafeVoltage));
        return;
    }

    starting_ = true;
    abort_ = Abort::None;
    rowsNotWritten_ = rowsWritten_ = 0;
    failureReported_ = false;
    lastEnd_ = RunEnd::None;
    emit rowsNotWrittenChanged(0);
    // 3.
    LoadStatus.Capacity = 0;
    emit runClockShown(RunClockText(0u));
    stepIndex_ = 1;
    TimerRefreshVC.stop();
    emit runStateChanged(true);
    // 4.
    emit plotCleared();
    // 5. (done above)
    // 6.
    PollEnabled = false;
    WaitReply(200);
    if (StartInterrupted())
        return;
    // From the first command on, closing the window gives the load back its console state.
    runStarted_ = true;
    // 7.
    link_.SendLoadSetBatteryVoltageCapacity(100, 0, 0);
    if (StartInterrupted())
        return;
    // 8. The current and the battery-mode command go out as two requests, so that a request
    // that arrives during the first wait is honoured before the load starts discharging.
    host_.SelectStepRow(stepIndex_);
    link_.SendLoadWriteXRAMFloat(LoadMap::RegSetCC, 0, steps_.GetTestCurrent(stepIndex_), 100, 0);
    if (StartInterrupted())
        return;
    link_.SendLoadWriteCMD(LoadCommand::StartBatteryDischarge, 100);
    if (StartInterrupted())
        return;
    // 9.
    startTick_ = clock_.TickMs();
    schedule_.lastTick = startTick_;
    schedule_.lastTime = clock_.Now();
    TimerGetRunTime.start();
    // 10.
    if (para_.CheckSaveTime) {
        if (!OpenLog()) {
            // The load has its battery settings but the input was never switched on: the
            // stop sequence puts everything back to idle.
            FinishInterruptedStart(Abort::Stop);
            return;
        }
        if (para_.CheckSaveStartVoltage)
            LogRow({schedule_.lastTime, LoadStatus.Voltage, 0.0, 0.0});
    }
    // 11.
    link_.SendLoadWriteCMD(LoadCommand::InputOn, 100);
    PollEnabled = true;
    if (StartInterrupted())
        return;
    // 12.
    capacitor_ = CapacitorState{};
    capacitor_.startTick = capacitor_.lastTick = startTick_;
    if (para_.CheckCapacitor)
        emit capacitorReset();
    // 13.
    DelayMs(500);
    if (StartInterrupted())
        return;
    starting_ = false;
    BatteryTestRunning = true;
    // 14.
    if (!TimerGetRunTime.isActive())
        TimerGetRunTime.start();
    // 15.
    if (para_.CheckSaveTime)
        ResetTimer(TimerSaveTime, true, kSaveCheckMs);
    else
        TimerSaveTime.stop();
    // 16.
    emit startVoltageShown(Volts(LoadStatus.Voltage));
    // 17.
    TimerTestEndCondition.start();
    StartStepTimer();
}

bool BatteryRunEngine::StartInterrupted()
{
    Abort why = abort_;
    if (why == Abort::None && AppClosing)
        why = Abort::Shutdown;
    if (why == Abort::None)
        return false;
    FinishInterruptedStart(why);
    return true;
}

void BatteryRunEngine::FinishInterruptedStart(Abort why)
{
    starting_ = false;
    abort_ = Abort::None;
    BatteryTestRunning = false;
    StopRunTimers();
    switch (why) {
    case Abort::Stop:
    case Abort::None:
        ButtonStopClick();
        break;
    case Abort::Close:
        log_.Close();
        RestoreConsoleState();
        break;
    case Abort::Shutdown:
        log_.Close();
        if (runStarted_)
            LoadInputOff(160);
        PollEnabled = true;
        break;
    }
}

bool BatteryRunEngine::OpenLog()
{
    QString error;
    log_.Close();
    if (log_.Open(para_.TestDBName, &error))
        return true;
    ShowMessage(MessageKind::Error, BatteryFileErrorText(UILanguage, error));
    return false;
}

// ---- Stop and close -----------------------------------------------------------------------

void BatteryRunEngine::StopRunTimers()
{
    TimerGetRunTime.stop();
    TimerTestEndCondition.stop();
    TimerBatteryTest.stop();
    TimerSaveTime.stop();
}

void BatteryRunEngine::LoadInputOff(int wait)
{
    PollEnabled = false;
    WaitReply(200);
    link_.SendLoadWriteCMD(LoadCommand::InputOff, wait);
    PollEnabled = true;
}

void BatteryRunEngine::ButtonStopClick()
{
    if (starting_) {
        // Pressed during the start sequence: it ends at its next step with this sequence.
        abort_ = Abort::Stop;
        return;
    }
    const bool wasRunning = BatteryTestRunning;
    // A row that fell due just before the stop is still logged.
    if (wasRunning)
        LogDueRow();
    // 1.
    TimerRefreshVC.start();
    BatteryTestRunning = false;
    capacitor_.phase = 2;
    // 2.
    StopRunTimers();
    // 3.
    log_.Close();
    // 4.
    emit runStateChanged(false);
    // 5.
    LoadInputOff(160);
}

void BatteryRunEngine::RestoreConsoleState()
{
    PollEnabled = false;
    WaitReply(200);
    link_.SendLoadWriteCMD(LoadStatus.InputOn ? LoadCommand::InputOn : LoadCommand::InputOff, 200);
    host_.ResendConsoleSetValue();
    PollEnabled = true;
}

void BatteryRunEngine::CloseRun(bool shutdown)
{
    TimerRefreshVC.stop();
    if (starting_) {
        // The start sequence is waiting further down the stack; it ends itself there.
        abort_ = shutdown ? Abort::Shutdown : Abort::Close;
        BatteryTestRunning = false;
        StopRunTimers();
        return;
    }
    // 1.
    if (BatteryTestRunning) {
        LogDueRow();
        BatteryTestRunning = false;
        StopRunTimers();
    }
    // Every row logged so far is in the file; nothing more will come.
    log_.Close();
    if (shutdown) {
        // The program ends and the load goes back to its panel: as the stop sequence leaves
        // it, with the input off.
        if (runStarted_)
            LoadInputOff(160);
        return;
    }
    // 3.
    if (runStarted_)
        RestoreConsoleState();
}

// ---- Timers -------------------------------------------------------------------------------

void BatteryRunEngine::ShowReadings()
{
    emit readingShown(Volts(LoadStatus.Voltage), Volts(LoadStatus.Current));
}

void BatteryRunEngine::TimerRefreshVCTimer()
{
    ShowReadings();
}

void BatteryRunEngine::TimerGetRunTimeTimer()
{
    emit runClockShown(RunClockText(clock_.TickMs() - startTick_));
    if (!BatteryTestRunning)
        TimerGetRunTime.stop();
}

void BatteryRunEngine::TimerTestEndConditionTimer()
{
    if (!BatteryTestRunning)
        return;
    const quint32 now = clock_.TickMs();
    const double v = LoadStatus.Voltage;
    // 1.
    if (para_.CheckCapacitor && capacitor_.phase < 2) {
        const CapacitorState before = capacitor_;
        capacitor_ = StepCapacitor(capacitor_, v, LoadStatus.Current, now, host_.CapVoltageStart(),
                                   host_.CapVoltageStop());
        if (capacitor_.phase == 1 || before.phase == 1)
            emit capacitorMeasured(capacitor_.seconds, capacitor_.farads, capacitor_.faradsValid);
    }
    // 2. to 4.
    const RunEnd end = CheckEndConditions(para_, v, LoadStatus.Capacity, now - startTick_);
    if (end == RunEnd::None)
        return;
    lastEnd_ = end;
    if (end == RunEnd::RunTime) {
        TimerGetRunTime.stop();
        emit runClockShown(RunClockText(para_.RunTimeH, para_.RunTimeM, para_.RunTimeS));
    }
    ButtonStopClick();
}

void BatteryRunEngine::StartStepTimer()
{
    stepStartTick_ = clock_.TickMs();
    stepDelayMs_ = steps_.GetTestDelayTime(stepIndex_);
    ArmStepTimer();
}

void BatteryRunEngine::ArmStepTimer()
{
    const quint32 elapsed = clock_.TickMs() - stepStartTick_;
    const quint32 remaining = elapsed >= quint32(stepDelayMs_) ? 0u : quint32(stepDelayMs_) - elapsed;
    TimerBatteryTest.start(int(std::min<quint32>(remaining, kStepWakeMs)));
}

void BatteryRunEngine::TimerBatteryTestTimer()
{
    // 1.
    TimerBatteryTest.stop();
    if (!BatteryTestRunning)
        return;
    if (clock_.TickMs() - stepStartTick_ < quint32(stepDelayMs_)) {
        ArmStepTimer();
        return;
    }
    // 2. and 3.
    const int next = NextStepIndex(stepIndex_, steps_.StepCount(), para_.CheckTestRepeat);
    if (next == 0)
        return;
    stepIndex_ = next;
    // 4.
    PollEnabled = false;
    WaitReply(200);
    if (!BatteryTestRunning)
        return;
    // 5.
    host_.SelectStepRow(stepIndex_);
    link_.SendLoadWriteXRAMFloat(LoadMap::RegSetCC, LoadCommand::StartBatteryDischarge,
                                 steps_.GetTestCurrent(stepIndex_), 160, 160);
    PollEnabled = true;
    // 6.
    if (BatteryTestRunning)
        StartStepTimer();
}

void BatteryRunEngine::TimerSaveTimeTimer()
{
    // 1.
    TimerSaveTime.stop();
    if (!log_.IsOpen() || !BatteryTestRunning)
        return;
    // 2. to 4.
    LogDueRow();
    // 5.
    if (BatteryTestRunning)
        TimerSaveTime.start(kSaveCheckMs);
}

void BatteryRunEngine::LogDueRow()
{
    if (!log_.IsOpen())
        return;
    // While the link is down there are no fresh readings: no row is made from stale
    // ones. The schedule stays where it was, so the first row after the link is back is
    // stamped with the clock and the log shows the gap.
    if (!CommOK)
        return;
    if (!AdvanceSaveSchedule(schedule_, clock_.TickMs(), clock_.Now(), std::max(1, para_.SaveTimeRate)))
        return;
    LogRow({schedule_.lastTime, LoadStatus.Voltage, LoadStatus.Current, LoadStatus.Capacity});
}

void BatteryRunEngine::LogRow(const BatteryResultRow& row)
{
    QString error;
    if (log_.Append(row, &error)) {
        ++rowsWritten_;
        return;
    }
    // One failed row does not end logging: the next rows are tried again. The operator
    // hears of it once per run and sees the count.
    ++rowsNotWritten_;
    emit rowsNotWrittenChanged(rowsNotWritten_);
    if (!failureReported_) {
        failureReported_ = true;
        emit rowWriteFailed(error);
    }
}

// ---- Dispatcher ---------------------------------------------------------------------------

void BatteryRunEngine::OnBatteryReading()
{
    if (!BatteryTestRunning || starting_)
        return;
    ShowReadings();
    emit plotPointAdded(LoadStatus.Capacity, LoadStatus.Voltage, LoadStatus.Current);
}

void BatteryRunEngine::OnCapacityDecoded()
{
    if (BatteryTestRunning && !starting_)
        emit capacityShown(QString::number(LoadStatus.Capacity, 'f', 5));
}
