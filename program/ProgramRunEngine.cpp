#include "program/ProgramRunEngine.h"

#include "app/DataStru.h"
#include "app/TimerUtil.h"
#include "app/Utils.h"
#include "console/ConsoleController.h"
#include "console/ConsoleView.h"
#include "console/FeatureHost.h"
#include "link/LoadLink.h"
#include "program/ProgramEditor.h"
#include "program/ProgramTableModel.h"
#include "ui/Knob.h"

#include <cmath>
#include <limits>

ProgramRunEngine::ProgramRunEngine(ProgramEditor& editor, ConsoleController& console, LoadLink& link,
                                   FeatureHost& host, QObject* parent)
    : QObject(parent)
    , editor_(editor)
    , console_(console)
    , link_(link)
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
    console_.View().iKnobVCRP->setPosition(value);
    console_.iKnobVCRPPositionChangeFinished();
}

void ProgramRunEngine::ButtonProgramRunClick()
{
    if (running_)
        return;
    // 1. Nothing starts while the link is down (the link shows its message).
    if (link_.MessageDlgCommFailed())
        return;
    // 2. and 3.
    running_ = true;
    emit runningChanged(true);
    QList<QWidget*> keep;
    if (runPanel_)
        keep.append(runPanel_);
    host_.LockFormControls(false, keep);
    // 4. and 5.
    ProgramRunFirst = 1;
    ProgramRunLast = editor_.Model().StepCount();
    ProgramRunNext = ProgramRunFirst;
    const int selected = editor_.CurrentRow();
    if (SingleStep() && selected >= ProgramRunFirst && selected <= ProgramRunLast)
        ProgramRunNext = selected;
    else
        editor_.SetCurrentRow(ProgramRunNext, true);
    // 6. and 7.
    host_.SetGaugeProgressPara(!SingleStep(), 0);
    ResetTimer(TimerProgramRun, true, FirstStepDelayMs);
}

void ProgramRunEngine::TimerProgramRunTimer()
{
    // 1. and 2.
    TimerProgramRun.stop();
    if (!running_) {
        ButtonProgramStopClick();
        return;
    }
    const ProgramTableModel& model = editor_.Model();
    // The table cannot change while the editor is locked; held anyway, so that a row
    // outside it is never read.
    ProgramRunLast = std::min(ProgramRunLast, model.StepCount());
    // 3.
    if (ProgramRunNext > ProgramRunLast) {
        if (editor_.RunListModeIndex() == 2) {
            ProgramRunNext = ProgramRunFirst;
        } else {
            ApplyValue(StrToFloatLoose(model.Text(model.StepCount(), ProgramTableModel::ColumnSet)));
            ButtonProgramStopClick();
            return;
        }
    }
    // 4. and 5.
    const int row = ProgramRunNext;
    editor_.SetCurrentRow(row, true);
    const double value = StrToFloatLoose(model.Text(row, ProgramTableModel::ColumnSet));
    const int stepMs = StepIntervalMs(model.Text(row, ProgramTableModel::ColumnDelay));
    // 6. The timers start before the value is written: the write is part of the step.
    if (!SingleStep()) {
        ResetTimer(TimerProgramRun, true, stepMs);
        ResetTimer(TimerProgramReadPause, true, stepMs + TickLeadMs - ReadPauseLeadMs);
    }
    // 9. before 7: the apply waits for the load's replies while events run, and a tick
    // due meanwhile must take the next row, not this one again. (Its own apply is then
    // dropped by the busy apply routine: a step shorter than a write is skipped on the
    // load, but no row is counted twice.)
    ProgramRunNext = row + 1;
    const quint64 tick = ++tickSerial_;
    // 7.
    ApplyValue(value);
    if (!running_)
        return;   // stopped during the write: the gauge stays hidden, nothing follows
    if (tick != tickSerial_)
        return;   // a later tick ran during the write and has shown its own progress
    // 8.
    host_.SetGaugeProgressPara(!SingleStep(), double(row - ProgramRunFirst + 1) /
                                                  double(ProgramRunLast - ProgramRunFirst + 1));
    // 10. A single step ends here and selects the row the next Run applies.
    if (SingleStep()) {
        ButtonProgramStopClick();
        const int selected = editor_.CurrentRow();
        editor_.SetCurrentRow(selected >= ProgramRunLast ? ProgramRunFirst : selected + 1, true);
    }
}

void ProgramRunEngine::TimerProgramReadPauseTimer()
{
    TimerProgramReadPause.stop();
    if (running_)
        PollEnabled = false;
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
    PollEnabled = true;
    host_.SetGaugeProgressPara(false, 0);
    host_.LockFormControls(true);
    emit runningChanged(false);
}
