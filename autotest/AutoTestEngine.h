#pragma once
// Runs the Go/NoGo test table on the load: a single step of one row (always stored), or
// a run of the whole table on the step timer, stored at its end with an overall verdict;
// in repeat mode the run cycles and stores nothing. Stop switches the input off and hands
// the load back to the console.
//
// The engine reads and writes the table model only; windows follow its signals.
//
// Stop pressed while the engine is talking to the load (the waits for replies keep the
// window working, so the button can be pressed then): the run ends at once (no further
// tick, nothing more of that row is written), and the input-off command and the console's
// set value go out right after the write that is on the line has been answered. So the
// load always ends with its input off and the console's mode and value, and the window
// unlocks only after that.

#include "autotest/TestResultSink.h"
#include "control/OwnerLease.h"
#include "control/StepScheduler.h"

#include <QObject>
#include <QString>
#include <QTimer>

class AutoTestConsole;
class FeatureHost;
class LoadControl;
class LoadLink;
class TestTableModel;

class AutoTestEngine : public QObject {
    Q_OBJECT
public:
    enum class Activity {
        Idle,       // nothing runs: the editor is open
        Stepping,   // a single step executes
        Running,    // a run is active (or ended and waits for Stop after a failed save)
        Stopping,   // Stop was pressed while the load was being written to
    };
    Q_ENUM(Activity)

    // `host` (gauge) and `sink` (result database) may be null: no gauge, and a save that
    // always fails to open.
    AutoTestEngine(LoadLink& link, TestTableModel& model, AutoTestConsole& console, FeatureHost* host,
                   TestResultSink* sink, QObject* parent = nullptr);

    void SetResultSink(TestResultSink* sink) { sink_ = sink; }
    void SetDatabaseName(const QString& name) { databaseName_ = name; }
    QString DatabaseName() const { return databaseName_; }
    // Repeat the table endlessly and record nothing (read at every cycle end).
    void SetAutoTestRepeat(bool repeat) { AutoTestRepeat = repeat; }
    bool Repeat() const { return AutoTestRepeat; }
    // The "Pass the test!" / "Fail the test!" box at the end of a run (on by default; a
    // caller that tells the verdict its own way turns it off).
    void SetVerdictShown(bool shown) { verdictShown_ = shown; }

    // The step selected in the grid: the operator's choice while idle, the engine's while
    // it runs.
    int SelectedStep() const { return selectedStep_; }
    void SetSelectedStep(int step);

    Activity CurrentActivity() const { return activity_; }
    bool AllPassed() const { return AllStepsPassed; }
    int StepIndex() const { return TestStepIndex; }

    // A step or a run whose rows cannot all run (TestTableModel::FirstUnrunnableCell) is
    // refused before anything goes to the load: the first bad cell is told (cellRefused)
    // and its reason shown.
    void ButtonTestStepClick();
    void ButtonTestRunClick();
    void TimerTestTimer();
    void ButtonTestStopClick();
    void ButtonTestClearRealValueClick();
    // The program closes: a run or step in progress ends with the input switched off and
    // nothing more written (the main window then gives the load back to panel control).
    void StopForClose();

    QTimer TimerTest;

signals:
    void activityChanged(AutoTestEngine::Activity activity);
    // The grid selects `step` and scrolls so that `topStep` is the top row.
    void stepSelected(int step, int topStep);
    // In repeat mode, a pass through the table has ended: its last row has just been
    // judged, so the Pass column holds this pass's verdicts (nothing is stored).
    void repeatPassJudged();
    // A step or run was refused because of this cell (step 1 …, TestColumn).
    void cellRefused(int step, int column);

private:
    // A stretch of work that talks to the load; Stop waits for its end (see above).
    class LoadSection;

    void SetActivity(Activity activity);
    void Select(int step, int topStep);
    bool WritesAbandoned() const;
    // Writes row `step` to the load; stops between writes once Stop or closing came.
    void ApplyRow(int step);
    // Judges row `step` from the latest readings; returns the reading.
    double JudgeRow(int step, bool duringRun);
    void EndOfRun();
    // The load part of Stop and the window's return to idle.
    void FinishStop();
    // Hands rows to the sink with the date-time of now and tells the operator when the
    // save failed: the file error, or that the rows could not be written (a run's rows
    // stay in the grid in both cases).
    SaveResult StoreRows(const QVector<AutoTestResultRow>& rows);
    void ShowVerdict();

    // Takes the load for a step or a run; false (after the message) when another run holds it.
    bool TakeLoad();
    // False (after cellRefused and the message) when a cell of these steps cannot run.
    bool StepsCanRun(int fromStep, int toStep);

    LoadLink& link_;
    LoadControl& control_;
    OwnerLease lease_;
    TestTableModel& model_;
    AutoTestConsole& console_;
    FeatureHost* host_;
    TestResultSink* sink_;
    QString databaseName_ = QStringLiteral("GoNG");

    StepScheduler schedule_;   // when each row of a run falls due
    int TestStepIndex = 1;
    bool AllStepsPassed = true;
    bool AutoTestRepeat = false;
    int selectedStep_ = 1;
    Activity activity_ = Activity::Idle;
    int loadSections_ = 0;       // nesting depth of LoadSection
    bool stopPending_ = false;   // Stop came during a LoadSection
    bool closing_ = false;       // StopForClose ran
    bool verdictShown_ = true;
};
