#pragma once
// What the background polling reads next.

#include <QtGlobal>

enum class PollRead { Readings, Protection, Capacity };

// The read for poll number `pollCounter` (already counted up): during a battery test
// every odd poll reads the capacity; otherwise poll 5 of every twenty reads the
// protection flags, except during an automatic test; all others read voltage and current.
PollRead ChoosePollRead(qint32 pollCounter, bool batteryTestRunning, bool autoTestRunning);
