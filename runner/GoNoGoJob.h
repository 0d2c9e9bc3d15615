#pragma once
// The `gonogo` job: a Go/NoGo scheme run by the Go/NoGo page's own engine (same rows,
// same timing, same frames), its rows stored in Test/<name>.db beside the runner as the
// window stores them, the input switched off at the end. The verdict is the exit code:
// 0 passed, 1 failed (the failed steps are listed with their readings and limits), 5 the
// rows could not be stored.
//
// A scheme saved with the page's repeat option runs as the page runs it: pass after pass
// through the table with nothing stored, each pass judged, until --loop N passes are done
// (then the input goes off as with the page's Stop) or a stop signal comes. Exit 1 when
// any pass failed.

#include "autotest/AutoTestConsole.h"
#include "autotest/TestResultSink.h"
#include "control/FeatureHost.h"
#include "runner/RunnerCommandLine.h"

#include <QElapsedTimer>
#include <QJsonArray>

class AutoTestEngine;
class LoadLink;
class RunnerProgress;
class StopSignals;
class TestTableModel;

class GoNoGoJob : public FeatureHost, public AutoTestConsole, public TestResultSink {
public:
    GoNoGoJob(LoadLink& link, const RunnerOptions& options, const QString& programFolder, RunnerProgress& progress,
              StopSignals& stop);
    ~GoNoGoJob() override;

    int Run();

    // "2, 5" (Chinese "2、5"): the step numbers for a message.
    static QString StepList(const QJsonArray& steps);

    // The engine's window: nothing to lock or show; the gauge becomes the progress.
    void LockFormControls(bool, const QList<QWidget*>&) override {}
    void SetGaugeProgressPara(bool visible, double fraction) override;
    // The console: no switch to show; handing back applies the console's own set value.
    void ShowOutputSwitch(bool) override {}
    void ApplyConsoleSetValue() override;
    // The rows go to the result store as the window's; the outcome is kept for the exit code.
    SaveResult StoreTestRows(const QString& databaseName, const QVector<AutoTestResultRow>& rows,
                             const QDateTime& savedAt) override;

private:
    // A pass of a repeating scheme ended: keeps its verdict, and lets the pass before the
    // last one hand over to a plain run so that the run ends after the last.
    void PassJudged();
    QJsonArray FailedSteps() const;
    // {"step", "item", "value", "min", "max"} of a failed step.
    QJsonObject FailedStepDetail(int step) const;

    LoadLink& link_;
    const RunnerOptions& options_;
    ResultStoreSink store_;
    RunnerProgress& progress_;
    StopSignals& stop_;
    TestTableModel* model_ = nullptr;
    AutoTestEngine* engine_ = nullptr;
    QElapsedTimer clock_;
    qint64 plannedMs_ = 0;
    bool repeat_ = false;       // the scheme repeats (nothing is stored)
    int passesJudged_ = 0;
    QJsonArray failedPasses_;   // {"pass": n, "failed_steps": [...]} of a repeating scheme
    bool stored_ = false;
    SaveResult saveResult_ = SaveResult::Saved;
};
