// Restarting timers: a stopped timer stays stopped unless forced; a new interval only
// when one is given.
#include "app/TimerUtil.h"

#include <gtest/gtest.h>

TEST(ResetTimerTest, RestartsRunningOrForcedTimersOnly)
{
    struct Case {
        bool runningBefore;
        bool force;
        int interval;
        bool runningAfter;
        int intervalAfter;
    };
    const Case cases[] = {
        {false, false, 50, false, 300},   // not forced, not running: untouched
        {false, true, 0, true, 300},      // forced: started with its own interval
        {false, true, 50, true, 50},      // forced with a new interval
        {true, false, 0, true, 300},      // running: restarted
        {true, false, 1000, true, 1000},  // running, new interval
    };
    for (const Case& c : cases) {
        QTimer timer;
        timer.setInterval(300);
        if (c.runningBefore)
            timer.start();
        ResetTimer(timer, c.force, c.interval);
        EXPECT_EQ(timer.isActive(), c.runningAfter);
        EXPECT_EQ(timer.interval(), c.intervalAfter);
    }
}
