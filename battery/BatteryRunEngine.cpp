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
#include "control/LoadControl.h"
#include "control/StepScheduler.h"
#include "link/LoadLink.h"
#include "link/RequestFrames.h"

#include <algorithm>
#include <optional>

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
    , control_(LoadControl::Of(link))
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
    // Nothing starts while the link is down, nor while another run holds the load (the
    // operator is told who holds it).
    if (link_.MessageDlgCommFailed())
        return;
    OwnerLease lease = control_.AcquireOrTell(LoadOwner::Battery);
    if (!lease)
        return;
    // The record holds what the screen shows from here on (the checks below read it).
    host_.WriteBatteryTestPara();
    // A run needs at least one end condition.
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
    lease_ = std::move(lease);

    starting_ = true;
    abort_ = Abort::None;
    rowsNotWritten_ = rowsWritten_ = 0;
    failureReported_ = false;
    lastEnd_ = RunEnd::None;
    emit rowsNotWrittenChanged(0);
    // The window shows a run from zero: capacity, clock, first step, empty plot.
    LoadStatus.Capacity = 0;
    emit runClockShown(RunClockText(0u));
    stepIndex_ = 1;
    TimerRefreshVC.stop();
    emit runStateChanged(true);
    emit plotCleared();
    // Polling waits until the input is on; every way out of the start gives it back.
    std::optional<LoadControl::LineUse> line;
    line.emplace(control_, 200);
    if (StartInterrupted())
        return;
    // From the first command on, closing the window gives the load back its console state.
    runStarted_ = true;
    // The load's battery voltage and capacity counter start at zero.
    link_.SendLoadSetBatteryVoltageCapacity(100, 0, 0);
    if (StartInterrupted())
        return;
    // The first step's current and the battery-mode command go out as two requests, so
    // that a request that arrives during the first wait is honoured before the load
    // starts discharging.
    host_.SelectStepRow(stepIndex_);
    link_.SendLoadWriteXRAMFloat(LoadMap::RegSetCC, 0, LoadControl::ClampSetValue(ModeCC, steps_.GetTestCurrent(stepIndex_)),
                                 100, 0);
    if (StartInterrupted())
        return;
    link_.SendLoadWriteCMD(LoadCommand::StartBatteryDischarge, 100);
    if (StartInterrupted())
        return;
    // The run clock starts with the discharge.
    startTick_ = clock_.TickMs();
    schedule_.lastTick = startTick_;
    schedule_.lastTime = clock_.Now();
    TimerGetRunTime.start();
    // The log file opens before the input goes on, with the start voltage as its first row.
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
    // Input on; from here polling reads the capacity counter as well.
    link_.SendLoadWriteCMD(LoadCommand::InputOn, 100);
    PollPlan discharge;
    discharge.capacityOnOddPolls = true;
    lease_.SetPollPlan(discharge);
    line.reset();
    if (StartInterrupted())
        return;
    // The capacitor measurement starts with the run.
    capacitor_ = CapacitorState{};
    capacitor_.startTick = capacitor_.lastTick = startTick_;
    if (para_.CheckCapacitor)
        emit capacitorReset();
    // Half a second for the load to settle before the run is declared running.
    DelayMs(500);
    if (StartInterrupted())
        return;
    starting_ = false;
    BatteryTestRunning = true;
    if (!TimerGetRunTime.isActive())
        TimerGetRunTime.start();
    if (para_.CheckSaveTime)
        ResetTimer(TimerSaveTime, true, kSaveCheckMs);
    else
        TimerSaveTime.stop();
    emit startVoltageShown(Volts(LoadStatus.Voltage));
    // End conditions and step advance run from now on.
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
        if (runStarted_)
            RestoreConsoleState();
        break;
    case Abort::Shutdown:
        log_.Close();
        if (runStarted_)
            LoadInputOff(160);
        break;
    }
    // However the start ended, the load is free again and polling runs.
    lease_.Release();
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
    LoadControl::LineUse line(control_, 200);
    link_.SendLoadWriteCMD(LoadCommand::InputOff, wait);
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
    // Back to the idle readout; the capacitor measurement ends.
    TimerRefreshVC.start();
    BatteryTestRunning = false;
    capacitor_.phase = 2;
    StopRunTimers();
    log_.Close();
    emit runStateChanged(false);
    LoadInputOff(160);
    lease_.Release();
}

void BatteryRunEngine::RestoreConsoleState()
{
    LoadControl::LineUse line(control_, 200);
    link_.SendLoadWriteCMD(LoadStatus.InputOn ? LoadCommand::InputOn : LoadCommand::InputOff, 200);
    host_.ResendConsoleSetValue();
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
    // A run in progress ends; a row that fell due is still logged.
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
        lease_.Release();
        return;
    }
    // The load gets the console's input state and set value back.
    if (runStarted_)
        RestoreConsoleState();
    lease_.Release();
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
    // The capacitor measurement follows the voltage until its end voltage.
    if (para_.CheckCapacitor && capacitor_.phase < 2) {
        const CapacitorState before = capacitor_;
        capacitor_ = StepCapacitor(capacitor_, v, LoadStatus.Current, now, host_.CapVoltageStart(),
                                   host_.CapVoltageStop());
        if (capacitor_.phase == 1 || before.phase == 1)
            emit capacitorMeasured(capacitor_.seconds, capacitor_.farads, capacitor_.faradsValid);
    }
    // Safe voltage, run time and capacity: the first one met ends the run.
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

void BatteryRunEngine::NextStepTimer()
{
    // The new step began when the last one was due, not when its writes were through: a
    // late step does not push the later ones back.
    stepStartTick_ += quint32(stepDelayMs_);
    stepDelayMs_ = steps_.GetTestDelayTime(stepIndex_);
    ArmStepTimer();
}

void BatteryRunEngine::ArmStepTimer()
{
    const quint32 elapsed = clock_.TickMs() - stepStartTick_;
    const int remaining = StepScheduler::IntervalToward(stepDelayMs_, qint64(elapsed));
    TimerBatteryTest.start(std::min(remaining, kStepWakeMs));
}

void BatteryRunEngine::TimerBatteryTestTimer()
{
    TimerBatteryTest.stop();
    if (!BatteryTestRunning)
        return;
    if (clock_.TickMs() - stepStartTick_ < quint32(stepDelayMs_)) {
        ArmStepTimer();
        return;
    }
    // The next step, or (past the last without repeat) none: the run goes on at this one.
    const int next = NextStepIndex(stepIndex_, steps_.StepCount(), para_.CheckTestRepeat);
    if (next == 0)
        return;
    stepIndex_ = next;
    const quint64 token = lease_.Token();
    {
        LoadControl::LineUse line(control_, 200);
        if (!BatteryTestRunning || !control_.IsCurrent(token))
            return;
        // The step's current with the battery-mode command.
        host_.SelectStepRow(stepIndex_);
        link_.SendLoadWriteXRAMFloat(LoadMap::RegSetCC, 0,
                                     LoadControl::ClampSetValue(ModeCC, steps_.GetTestCurrent(stepIndex_)), 160, 0);
        // A run ended during that wait (Stop, close, shutdown) has already put the load back.
        if (!BatteryTestRunning || !control_.IsCurrent(token))
            return;
        link_.SendLoadWriteCMD(LoadCommand::StartBatteryDischarge, 160);
    }
    if (BatteryTestRunning && control_.IsCurrent(token))
        NextStepTimer();
}

void BatteryRunEngine::TimerSaveTimeTimer()
{
    TimerSaveTime.stop();
    if (!log_.IsOpen() || !BatteryTestRunning)
        return;
    LogDueRow();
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
