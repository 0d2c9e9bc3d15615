#pragma once
// The `list` job: the LIST table of one mode run by the Program page's own engine (same
// timing, same frames), continuously through the table once, or N passes in a loop. It
// stands in for the main window towards the engine: nothing to lock, the gauge becomes
// the progress on stderr and stdout.

#include "control/FeatureHost.h"
#include "runner/RunnerCommandLine.h"

#include <QElapsedTimer>

class LoadLink;
class ProgramEditor;
class ProgramRunEngine;
class RunnerProgress;
class StopSignals;

class ListJob : public FeatureHost {
public:
    ListJob(LoadLink& link, const RunnerOptions& options, RunnerProgress& progress, StopSignals& stop);
    ~ListJob() override;

    // Runs the job to its end, a stop signal or a lost link; gives the exit code.
    int Run();

    // "CV" … "CW" for the load's mode number 1 … 4.
    static QString ModeText(int mode);

    // Planned length of one pass through the table, in ms (the engine's step lengths).
    static qint64 PassMs(const ProgramEditor& editor);

    void LockFormControls(bool, const QList<QWidget*>&) override {}
    void SetGaugeProgressPara(bool visible, double fraction) override;

private:
    LoadLink& link_;
    const RunnerOptions& options_;
    RunnerProgress& progress_;
    StopSignals& stop_;
    ProgramEditor* editor_ = nullptr;
    ProgramRunEngine* engine_ = nullptr;
    QElapsedTimer clock_;
    qint64 plannedMs_ = 0;
};
