/*
 * Turns deadlines measured on one monotonic clock, started by Start, into timer intervals; Advance
 * moves the next deadline on by a step's length.
 */
#include "control/StepScheduler.h"

#include <algorithm>
#include <limits>

void StepScheduler::Start(qint64 firstDueMs)
{
    clock_.start();
    nextDueMs_ = firstDueMs;
}

qint64 StepScheduler::ElapsedMs() const
{
    return clock_.isValid() ? clock_.elapsed() : 0;
}

int StepScheduler::IntervalToward(qint64 dueMs, qint64 nowMs)
{
    const qint64 remaining = dueMs - nowMs;
    // A deadline already past gives 0.
    return int(std::clamp<qint64>(remaining, 0, std::numeric_limits<int>::max() - 1));
}
