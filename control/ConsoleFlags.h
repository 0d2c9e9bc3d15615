#pragma once
// Flags of the set-value apply routine that other features also touch.

// Set while the apply routine runs (and by the automatic test for a whole test step);
// an apply request arriving meanwhile is dropped.
extern bool SetValueBusy;
// The next CW write switches the input off and on around itself (set when the mode
// changes into CW, and when a short circuit is released in CW).
extern bool CwRearmPending;

void ResetConsoleFlags();
