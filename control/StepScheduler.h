#pragma once
// Deadlines of a stepped run (LIST steps, Go/NoGo rows, battery steps) measured from the
// run's start: step k falls due at the first step's time plus the lengths of the steps
// before it. A tick that runs late therefore makes only its own step late; the next one is
// still due on time, and no lateness adds up over a long run. A step that falls due while
// an earlier one is still being written waits for it and is written late, in order.

#include <QElapsedTimer>
#include <QtGlobal>

class StepScheduler {
public:
    // The run starts now; its first step is due `firstDueMs` later.
    void Start(qint64 firstDueMs);
    bool IsStarted() const { return clock_.isValid(); }
    // Time since Start.
    qint64 ElapsedMs() const;
    // When the next step is due (ms since Start).
    qint64 NextDueMs() const { return nextDueMs_; }
    // The step due now is taken; the next one falls due `stepMs` after it.
    void Advance(qint64 stepMs) { nextDueMs_ += stepMs; }
    // A timer interval that fires at `dueMs` (0 when that time has passed).
    int MsUntil(qint64 dueMs) const { return IntervalToward(dueMs, ElapsedMs()); }

    // The interval from `nowMs` to `dueMs`, never negative, held inside what a timer takes.
    static int IntervalToward(qint64 dueMs, qint64 nowMs);

private:
    QElapsedTimer clock_;
    qint64 nextDueMs_ = 0;
};
