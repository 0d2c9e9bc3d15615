// The message-pumping waits: what ends them, and that they dispatch events meanwhile.
#include "app/DataStru.h"
#include "app/Waits.h"

#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class WaitsTest : public ::testing::Test {
protected:
    void SetUp() override { ResetSharedState(); }
    void TearDown() override { ResetSharedState(); }
};

// Posts an event that sets a counter; tells whether the wait dispatched it.
struct PostedProbe {
    int hits = 0;
    void post()
    {
        QMetaObject::invokeMethod(qApp, [this] { ++hits; }, Qt::QueuedConnection);
    }
};

TEST_F(WaitsTest, ZeroAndNegativeWaitsReturnWithoutDispatching)
{
    PostedProbe probe;
    for (int ms : {0, -5}) {
        probe.post();
        DelayMs(ms);
        DelayMsUntilReply(ms);
        WaitReply(ms);
    }
    EXPECT_EQ(probe.hits, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(probe.hits, 2);
}

TEST_F(WaitsTest, DelayDispatchesEventsAndTimersWhileWaiting)
{
    int ticks = 0;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start();
    DelayMs(60);
    EXPECT_GE(ticks, 2);
}

// Each wait ends at the first wake after its flag changed, long before its deadline;
// the deadline is far away so that a wait that missed the flag would be obvious.
TEST_F(WaitsTest, EachWaitEndsWhenItsFlagChanges)
{
    struct Case {
        const char* name;
        void (*wait)(int);
        void (*prepare)();
        void (*change)();
    };
    const Case cases[] = {
        {"DelayMsUntilReply/ReplyReceived", DelayMsUntilReply, [] { ReplyReceived = false; }, [] { ReplyReceived = true; }},
        {"WaitReply/AwaitingReply", WaitReply, [] { AwaitingReply = 2; }, [] { AwaitingReply = 0; }},
        {"DelayMs/AppClosing", DelayMs, [] { AppClosing = false; }, [] { AppClosing = true; }},
        {"DelayMsUntilReply/AppClosing", DelayMsUntilReply, [] { AppClosing = false; }, [] { AppClosing = true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetSharedState();
        c.prepare();
        bool changed = false;
        bool sentinelFired = false;
        QTimer sentinel;   // fires only if the wait keeps going well after the change
        sentinel.setSingleShot(true);
        QObject::connect(&sentinel, &QTimer::timeout, [&] { sentinelFired = true; });
        QTimer::singleShot(20, [&] { c.change(); changed = true; sentinel.start(2000); });
        c.wait(20000);
        EXPECT_TRUE(changed) << "the wait returned before the flag changed";
        EXPECT_FALSE(sentinelFired) << "the wait did not end at the first wake after the change";
    }
}

TEST_F(WaitsTest, WaitReplyIgnoresClosingButOtherWaitsEndAtOnce)
{
    AppClosing = true;
    AwaitingReply = 2;
    bool answered = false;
    QTimer::singleShot(40, [&] { AwaitingReply = 0; answered = true; });
    // A wait started after the close request ends at its first wake...
    QTimer::singleShot(1, [] {});
    DelayMs(20000);
    EXPECT_FALSE(answered);
    // ...but WaitReply still waits for the outstanding request.
    WaitReply(20000);
    EXPECT_TRUE(answered);
    EXPECT_EQ(AwaitingReply, 0);
}

TEST_F(WaitsTest, WaitsRunToTheirDeadlineWhenNothingHappens)
{
    AwaitingReply = 3;
    int fired = 0;
    QTimer::singleShot(30, [&] { ++fired; });
    WaitReply(80);   // the timer at 30 ms wakes it, the flag does not change: keeps waiting
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(AwaitingReply, 3);
}

} // namespace
