/*
 * Picks each background poll's read from the counter; the plan overload maps its fields onto the
 * flag form, with protectionReads inverted into the automatic-test flag.
 */
#include "link/PollPlan.h"

PollRead ChoosePollRead(qint32 pollCounter, bool batteryTestRunning, bool autoTestRunning)
{
    // Capacity takes precedence: in a battery test poll 5 is odd, so it reads the capacity, never
    // the protection flags.
    if (batteryTestRunning && (pollCounter % 2) != 0)
        return PollRead::Capacity;
    if (pollCounter % 20 == 5 && !autoTestRunning)
        return PollRead::Protection;
    return PollRead::Readings;
}

PollRead ChoosePollRead(qint32 pollCounter, const PollPlan& plan)
{
    return ChoosePollRead(pollCounter, plan.capacityOnOddPolls, !plan.protectionReads);
}
