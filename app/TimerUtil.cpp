/*
 * Restarts a timer's countdown, optionally with a new interval, unless it is stopped and not
 * forced.
 */
#include "app/TimerUtil.h"

void ResetTimer(QTimer& timer, bool force, int interval)
{
    if (!force && !timer.isActive())
        return;
    timer.stop();
    if (interval != 0)
        timer.setInterval(interval);
    timer.start();
}
