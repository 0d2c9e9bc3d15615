#pragma once
// Runs the LIST program on show on the load: single step, continuous or loop. Each step
// positions the console's set-value knob at the step's value and applies it through the
// console's apply routine, so mode handling, register choice and the re-entry guard are
// the console's. Steps are read from the table model at the moment they run; the engine
// touches no widget of the Program page.
//
// Timing: the first step is due 200 ms after Run; a step of delay D seconds lasts
// max(100, whole part of D × 1000 − 10) ms, and every step is due at Run + 200 ms + the
// lengths of the steps before it (a late tick does not push the later steps back; a step
// due while the previous one is still being written follows it, late but in order);
// 50 ms before a step is due polling is paused so that no read is in flight when the
// value is written. A continuous run writes the last row once more at its end.

#include "control/OwnerLease.h"
#include "control/StepScheduler.h"

#include <QList>
#include <QObject>
#include <QTimer>

class LoadControl;
class FeatureHost;
class LoadLink;
class ProgramEditor;
class QWidget;

class ProgramRunEngine : public QObject {
    Q_OBJECT
public:
    static constexpr int FirstStepDelayMs = 200;
    static constexpr int MinStepMs = 110;      // a step's time before the 10 ms lead is taken off
    static constexpr int TickLeadMs = 10;      // the next tick comes this much before the delay ends
    static constexpr int ReadPauseLeadMs = 60; // polling pauses this much before the delay ends

    ProgramRunEngine(ProgramEditor& editor, LoadLink& link, FeatureHost& host, QObject* parent = nullptr);

    // The panel that stays enabled while the window is locked for a run (the Run/Stop panel).
    void SetRunPanel(QWidget* panel) { runPanel_ = panel; }

    // A run is active (the Run button is disabled).
    bool IsRunning() const { return running_; }

    void ButtonProgramRunClick();
    void ButtonProgramStopClick();
    void TimerProgramRunTimer();
    void TimerProgramReadPauseTimer();

    // Step timer and read-pause timer (public so that their state can be looked at).
    QTimer TimerProgramRun;
    QTimer TimerProgramReadPause;

    // Who holds the load during a run: the LIST program from the window, the job runner
    // when it runs the same engine without one.
    void SetOwner(LoadOwner owner) { owner_ = owner; }

    // A loop run ends by itself after this many passes through the table (0: it runs until
    // stopped, as from the window). The job runner sets it.
    void SetLoopPasses(int passes) { loopPasses_ = passes; }
    // Passes through the table that a loop run has completed.
    int CompletedPasses() const { return completedPasses_; }

    // Rows of the run: first (always 1), last (the number of steps) and the next to apply.
    int ProgramRunFirst = 1;
    int ProgramRunLast = 1;
    int ProgramRunNext = 1;

    // Tick-to-tick time of a step whose delay cell holds `delayText`.
    static int StepIntervalMs(const QString& delayText);

signals:
    // The run started (true) or stopped (false): the page switches its Run/Stop buttons.
    void runningChanged(bool running);

private:
    bool SingleStep() const;
    // Positions the knob at value and applies it through the console.
    void ApplyValue(double value);

    ProgramEditor& editor_;
    LoadLink& link_;
    LoadControl& control_;
    OwnerLease lease_;
    FeatureHost& host_;
    QWidget* runPanel_ = nullptr;
    bool running_ = false;
    StepScheduler schedule_;
    quint64 tickSerial_ = 0;
    LoadOwner owner_ = LoadOwner::Program;
    int loopPasses_ = 0;
    int completedPasses_ = 0;   // counts step ticks, to tell a tick that ran during another's write
};
