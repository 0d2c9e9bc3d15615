#pragma once
// What the background polling reads next.

#include <QtGlobal>

enum class PollRead { Readings, Protection, Capacity };

// The read for poll number `pollCounter` (already counted up): during a battery test
// every odd poll reads the capacity; otherwise poll 5 of every twenty reads the
// protection flags, except during an automatic test; all others read voltage and current.
PollRead ChoosePollRead(qint32 pollCounter, bool batteryTestRunning, bool autoTestRunning);

// How the run that holds the load wants the line polled. The link follows the plan it was
// given and reads no feature's flags itself; with no run the default plan holds.
struct PollPlan {
    bool capacityOnOddPolls = false;   // a discharge: every odd poll reads the capacity counter
    bool protectionReads = true;       // the protection coils once in twenty polls
    bool paused = false;               // no polling at all while the plan holds

    bool operator==(const PollPlan&) const = default;
};

PollRead ChoosePollRead(qint32 pollCounter, const PollPlan& plan);
