#pragma once
// The discharge run: start and stop sequences, the run clock, end conditions, the
// capacitor measurement, step advance and logging at a fixed interval. It talks to the
// load through the link, reads the step table from its model and the settings from the
// battery record, logs rows through a BatteryRowLog and tells the window what to show
// through signals; it holds no widget.
//
// Everything runs on the GUI thread. The waits inside the sequences run the event loop,
// so a Stop, a window close or the program's shutdown can arrive in the middle of the
// start sequence: the sequence then looks at the request after each wait and ends the
// way the request asks (Stop: the stop sequence; close: the load back to the console's
// state; shutdown: input off), sending nothing else.

#include "battery/BatteryRules.h"
#include "control/OwnerLease.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

class BatteryClock;
class BatteryRowLog;
class BatteryStepModel;
struct BatteryResultRow;
class LoadControl;
class LoadLink;
struct BatteryTestParaStru;

// What the run needs from the window around it.
class BatteryRunHost {
public:
    virtual ~BatteryRunHost() = default;
    // Takes every control's value into the record and writes the parameter section.
    virtual void WriteBatteryTestPara() = 0;
    // The capacitor start and end voltages, read live from their fields.
    virtual double CapVoltageStart() const = 0;
    virtual double CapVoltageStop() const = 0;
    // Shows which step is applied (selects its table row).
    virtual void SelectStepRow(int step) = 0;
    // Sends the console's set value again (the main window's apply routine).
    virtual void ResendConsoleSetValue() = 0;
};

class BatteryRunEngine : public QObject {
    Q_OBJECT
public:
    BatteryRunEngine(LoadLink& link, BatteryStepModel& steps, BatteryTestParaStru& para, BatteryRowLog& log,
                     BatteryClock& clock, BatteryRunHost& host, QObject* parent = nullptr);
    ~BatteryRunEngine() override;

    // The window's timers, under their names.
    QTimer TimerRefreshVC;          // idle readout, 200 ms
    QTimer TimerGetRunTime;         // run clock, 1 s
    QTimer TimerTestEndCondition;   // capacitor and end conditions, 100 ms
    QTimer TimerBatteryTest;        // step advance
    QTimer TimerSaveTime;           // logging, 100 ms

    void ButtonStartClick();
    void ButtonStopClick();
    // The window closes (Part of closing that concerns the run): a run or a start in
    // progress ends; when the load was used since the window opened it gets the console's
    // input state and set value back. With `shutdown` (the program ends) the load's input
    // is switched off instead and the console's state is not sent.
    void CloseRun(bool shutdown);

    void TimerRefreshVCTimer();
    void TimerGetRunTimeTimer();
    void TimerTestEndConditionTimer();
    void TimerBatteryTestTimer();
    void TimerSaveTimeTimer();

    // State, for the window and for tests.
    bool IsRunning() const;
    bool IsStarting() const { return starting_; }
    bool RunStarted() const { return runStarted_; }
    int StepIndex() const { return stepIndex_; }
    const CapacitorState& Capacitor() const { return capacitor_; }
    const SaveSchedule& Schedule() const { return schedule_; }
    int RowsNotWritten() const { return rowsNotWritten_; }
    int RowsWritten() const { return rowsWritten_; }
    RunEnd LastEnd() const { return lastEnd_; }

signals:
    void runStateChanged(bool running);   // set-up locked (Start, Report off, Stop on) or idle again
    void readingShown(const QString& voltage, const QString& current);
    void capacityShown(const QString& capacity);
    void startVoltageShown(const QString& voltage);
    void runClockShown(const QString& text);
    void capacitorReset();
    void capacitorMeasured(double seconds, double farads, bool faradsValid);
    void plotCleared();
    void plotPointAdded(double capacityAh, double voltage, double current);
    // Rows that could not be logged: the count so far, and once per run the first cause.
    void rowsNotWrittenChanged(int count);
    void rowWriteFailed(const QString& cause);

private:
    enum class Abort { None, Stop, Close, Shutdown };

    void OnBatteryReading();
    void OnCapacityDecoded();
    // After each wait of the start sequence: true when the start must end now (it has
    // then been ended as the request asks).
    bool StartInterrupted();
    void FinishInterruptedStart(Abort why);
    void StopRunTimers();
    void LoadInputOff(int wait);
    void RestoreConsoleState();
    void BackToIdle();
    bool OpenLog();
    void LogRow(const BatteryResultRow& row);
    void LogDueRow();
    // The first step's timer from now; each later step from when the one before was due.
    void StartStepTimer();
    void NextStepTimer();
    void ArmStepTimer();
    void ShowReadings();

    LoadLink& link_;
    LoadControl& control_;
    OwnerLease lease_;
    BatteryStepModel& steps_;
    BatteryTestParaStru& para_;
    BatteryRowLog& log_;
    BatteryClock& clock_;
    BatteryRunHost& host_;

    quint32 startTick_ = 0;
    int stepIndex_ = 1;
    bool runStarted_ = false;
    bool starting_ = false;
    Abort abort_ = Abort::None;
    CapacitorState capacitor_;
    SaveSchedule schedule_;
    quint32 stepStartTick_ = 0;
    int stepDelayMs_ = 100;
    int rowsNotWritten_ = 0;
    int rowsWritten_ = 0;
    bool failureReported_ = false;
    RunEnd lastEnd_ = RunEnd::None;
};
