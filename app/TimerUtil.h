#pragma once
#include <QTimer>

// Restarts a timer. Without force a stopped timer stays stopped; otherwise it is stopped,
// given the new interval when interval is not 0, and started again.
void ResetTimer(QTimer& timer, bool force, int interval);
