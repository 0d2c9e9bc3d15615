#include "program/ProgramRunEngine.h"

#include "app/DataStru.h"
#include "app/Utils.h"
#include "console/ConsoleController.h"
#include "control/FeatureHost.h"
#include "control/LoadControl.h"
#include "link/LoadLink.h"
#include "program/ProgramEditor.h"
#include "program/ProgramTableModel.h"

#include <cmath>
#include <limits>

namespace {
// A step that falls due while another value is still on the line tries again this soon.
constexpr int BusyRetryMs = 5;
} // namespace

ProgramRunEngine::ProgramRunEngine(ProgramEditor& editor, LoadLink& link, FeatureHost& host, QObject* parent)
    : QObject(parent)
    , editor_(editor)
    , link_(link)
    , control_(LoadControl::Of(link))
    , host_(host)
{
    for (QTimer* timer : {&TimerProgramRun, &TimerProgramReadPause}) {
        timer->setTimerType(Qt::PreciseTimer);
        timer->setSingleShot(true);
    }
    connect(&TimerProgramRun, &QTimer::timeout, this, &ProgramRunEngine::TimerProgramRunTimer);
    connect(&TimerProgramReadPause, &QTimer::timeout, this, &ProgramRunEngine::TimerProgramReadPauseTimer);
}

bool ProgramRunEngine::SingleStep() const
{
    return editor_.RunListModeIndex() == 0;
}

int ProgramRunEngine::StepIntervalMs(const QString& delayText)
{
    // Whole part of the delay in ms; anything out of range (huge, negative, unreadable)
    // is held so that the timer gets a sensible interval.
    const double ms = std::floor(StrToFloatLoose(delayText) * 1000.0);
    int t = MinStepMs;
    if (std::isfinite(ms) && ms > MinStepMs)
        t = ms > double(std::numeric_limits<int>::max() - 1) ? std::numeric_limits<int>::max() - 1 : int(ms);
    return t - TickLeadMs;
}

void ProgramRunEngine::ApplyValue(double value)
{
    control_.ApplySetValue(value);
}

void ProgramRunEngine::ButtonProgramRunClick()
{
    if (running_)
        return;
    // Nothing starts while the link is down (the link shows its message) or while another
    // run holds the load.
    if (link_.MessageDlgCommFailed())
        return;
    lease_ = control_.AcquireOrTell(owner_);
    if (!lease_)
        return;
    // The run panel's buttons switch to Stop, and the rest of the window is locked until
    // the load is given back, whatever way the run ends.
    running_ = true;
    emit runningChanged(true);
    QList<QWidget*> keep;
    if (runPanel_)
        keep.append(runPanel_);
    host_.LockFormControls(false, keep);
    lease_.OnRelease([this] {
        host_.SetGaugeProgressPara(false, 0);
        host_.LockFormControls(true);
        emit runningChanged(false);
    });
    // The run starts at the first row; a single step takes the selected row instead.
    ProgramRunFirst = 1;
    ProgramRunLast = editor_.Model().StepCount();
    ProgramRunNext = ProgramRunFirst;
    completedPasses_ = 0;
    const int selected = editor_.CurrentRow();
    if (SingleStep() && selected >= ProgramRunFirst && selected <= ProgramRunLast)
        ProgramRunNext = selected;
    else
        editor_.SetCurrentRow(ProgramRunNext, true);
    // The gauge shows a continuous run's progress; the first step follows shortly.
    host_.SetGaugeProgressPara(!SingleStep(), 0);
    schedule_.Start(FirstStepDelayMs);
    TimerProgramRun.start(FirstStepDelayMs);
}

void ProgramRunEngine::TimerProgramRunTimer()
{
    TimerProgramRun.stop();
    if (!running_ || !lease_) {
        ButtonProgramStopClick();
        return;
    }
    // The previous step's value is still on the line: this step follows it, late but
    // never dropped.
    if (control_.IsApplying()) {
        TimerProgramRun.start(BusyRetryMs);
        return;
    }
    const ProgramTableModel& model = editor_.Model();
    // The table cannot change while the editor is locked; held anyway, so that a row
    // outside it is never read.
    ProgramRunLast = std::min(ProgramRunLast, model.StepCount());
    // Past the last row: a loop starts again at the first, a continuous run writes the
    // last row once more and ends.
    if (ProgramRunNext > ProgramRunLast) {
        if (editor_.RunListModeIndex() == 2) {
            ++completedPasses_;
            if (loopPasses_ > 0 && completedPasses_ >= loopPasses_) {
                ButtonProgramStopClick();
                return;
            }
            ProgramRunNext = ProgramRunFirst;
        } else {
            ApplyValue(StrToFloatLoose(model.Text(model.StepCount(), ProgramTableModel::ColumnSet)));
            ButtonProgramStopClick();
            return;
        }
    }
    const int row = ProgramRunNext;
    editor_.SetCurrentRow(row, true);
    const double value = StrToFloatLoose(model.Text(row, ProgramTableModel::ColumnSet));
    const int stepMs = StepIntervalMs(model.Text(row, ProgramTableModel::ColumnDelay));
    // The timers start before the value is written: the write is part of the step. The
    // next step is due one step length after this one was due, not after this tick ran.
    if (!SingleStep()) {
        schedule_.Advance(stepMs);
        const qint64 due = schedule_.NextDueMs();
        TimerProgramRun.start(schedule_.MsUntil(due));
        TimerProgramReadPause.start(schedule_.MsUntil(due + TickLeadMs - ReadPauseLeadMs));
    }
    // The next row is taken before the write: the apply waits for the load's replies
    // while events run, and a tick due meanwhile must take the next row, not this one
    // again.
    ProgramRunNext = row + 1;
    const quint64 tick = ++tickSerial_;
    const quint64 token = lease_.Token();
    ApplyValue(value);
    if (!control_.IsCurrent(token))
        return;   // stopped during the write: the gauge stays hidden, nothing follows
    // The read pause before this step ends with its write.
    lease_.SetPollPlan(PollPlan{});
    if (tick != tickSerial_)
        return;   // a later tick ran during the write and has shown its own progress
    host_.SetGaugeProgressPara(!SingleStep(), double(row - ProgramRunFirst + 1) /
                                                  double(ProgramRunLast - ProgramRunFirst + 1));
    // A single step ends here and selects the row the next Run applies.
    if (SingleStep()) {
        ButtonProgramStopClick();
        const int selected = editor_.CurrentRow();
        editor_.SetCurrentRow(selected >= ProgramRunLast ? ProgramRunFirst : selected + 1, true);
    }
}

void ProgramRunEngine::TimerProgramReadPauseTimer()
{
    TimerProgramReadPause.stop();
    // No read is in flight when the next step's value is written.
    if (running_ && lease_) {
        PollPlan paused;
        paused.paused = true;
        lease_.SetPollPlan(paused);
    }
}

void ProgramRunEngine::ButtonProgramStopClick()
{
    TimerProgramRun.stop();
    TimerProgramReadPause.stop();
    // Only a run hands the window, the gauge and polling back: when no run is active
    // they may belong to another feature (the gauge is shared with the automatic test).
    if (!running_)
        return;
    running_ = false;
    lease_.Release();
}
