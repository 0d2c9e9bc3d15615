// The owner lease and the value rules of the load control, without a load: who may take
// the load, what a refusal says, what giving it back restores, and how set values are held
// to a mode's range.
#include "app/DataStru.h"
#include "control/ConsoleFlags.h"
#include "control/LoadControl.h"
#include "link/LoadLink.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <memory>

namespace {

// Each test starts from reset shared state and console flags and gets a fresh LoadLink.
// LoadControl::Of gives the control tied to that link.
class Lease : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSharedState();
        ResetConsoleFlags();
        // Language 1 makes the refusal texts come out in English unless a test changes UILanguage.
        UILanguage = 1;
        link = std::make_unique<LoadLink>();
    }
    void TearDown() override
    {
        // The link is destroyed before the shared state is reset again.
        link.reset();
        ResetSharedState();
        ResetConsoleFlags();
    }
    LoadControl& control() { return LoadControl::Of(*link); }

    std::unique_ptr<LoadLink> link;
};

TEST_F(Lease, ASecondOwnerIsRefusedWithTheNameOfTheHolder)
{
    struct Case {
        LoadOwner holder;
        const char* english;
        const char* chinese;
    };
    const Case cases[] = {
        {LoadOwner::QuickScan, "The load is running a quick scan.", "负载正在运行快速扫描。"},
        {LoadOwner::Transient, "The load is running dynamic mode.", "负载正在运行动态模式。"},
        {LoadOwner::Program, "The load is running a LIST program.", "负载正在运行LIST程序。"},
        {LoadOwner::AutoTest, "The load is running an automatic test.", "负载正在运行自动测试。"},
        {LoadOwner::Battery, "The load is running a battery test.", "负载正在运行电池测试。"},
        {LoadOwner::Remote, "The load is under remote control.", "负载正处于远程控制之下。"},
        {LoadOwner::JobRunner, "The load is running a job.", "负载正在运行作业。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.english);
        // The first Acquire succeeds for every holder. The Remote acquire that follows is refused
        // even when the holder is Remote itself, so the same kind of owner cannot take the load
        // twice.
        OwnerLease first = control().Acquire(c.holder);
        ASSERT_TRUE(first);
        // The refusal text follows UILanguage at the moment of each attempt: 1 gives the English
        // text and 0 the Chinese one.
        for (quint8 language : {quint8(1), quint8(0)}) {
            UILanguage = language;
            QString refusal;
            const OwnerLease second = control().Acquire(LoadOwner::Remote, &refusal);
            EXPECT_FALSE(second);
            EXPECT_EQ(refusal, QString::fromUtf8(language ? c.english : c.chinese));
        }
        EXPECT_TRUE(first) << "the refusal left the holder in place";
        EXPECT_EQ(control().Holder(), c.holder);
        // While any owner holds the load, the console may not drive it. When the loop body ends,
        // `first` goes out of scope and gives the load back, so the next case can take it.
        EXPECT_FALSE(control().ConsoleMayDrive());
    }
}

TEST_F(Lease, GivingTheLoadBackRestoresInReverseOrderOnEveryWayOut)
{
    std::vector<int> order;
    quint64 token = 0;
    {
        OwnerLease lease = control().Acquire(LoadOwner::Program);
        token = lease.Token();
        // The paused poll plan set through the lease shows up in the link's CurrentPollPlan.
        PollPlan paused;
        paused.paused = true;
        lease.SetPollPlan(paused);
        lease.OnRelease([&] { order.push_back(1); });
        lease.OnRelease([&] { order.push_back(2); });
        // PollEnabled is cleared here so the test can show that giving the load back turns it on
        // again.
        PollEnabled = false;
        EXPECT_TRUE(link->CurrentPollPlan().paused);
        EXPECT_TRUE(control().IsCurrent(token));
        // Moving the lease keeps one holder; the moved-from handle gives nothing back.
        OwnerLease moved = std::move(lease);
        EXPECT_FALSE(lease);
        // Release on the moved-from handle runs no callbacks and leaves the moved lease holding
        // the load.
        lease.Release();
        EXPECT_TRUE(order.empty());
        EXPECT_TRUE(moved);
    }   // an early return: the destructor gives the load back
    // Release callbacks run in reverse order of registration: 2 first, then 1.
    EXPECT_EQ(order, (std::vector<int>{2, 1}));
    EXPECT_FALSE(control().IsHeld());
    EXPECT_FALSE(control().IsCurrent(token)) << "a stale run's token is no longer current";
    // Giving the load back also restores the default poll plan.
    EXPECT_EQ(link->CurrentPollPlan(), PollPlan{});
    EXPECT_TRUE(PollEnabled);

    // The next run gets a new token; the old one's release does nothing to it.
    OwnerLease next = control().Acquire(LoadOwner::QuickScan);
    ASSERT_TRUE(next);
    EXPECT_NE(next.Token(), token);
}

TEST_F(Lease, PollingStaysOffWhileARoutineHasTheLineOrTheProgramCloses)
{
    {
        OwnerLease lease = control().Acquire(LoadOwner::Battery);
        // Taking the line turns polling off. Releasing the lease does not turn it back on while
        // the line is still in use.
        LoadControl::LineUse line(control(), 0);
        EXPECT_FALSE(PollEnabled);
        lease.Release();
        EXPECT_FALSE(PollEnabled) << "the line is still in use";
    }
    EXPECT_TRUE(PollEnabled) << "the last line use lets polling run";

    OwnerLease lease = control().Acquire(LoadOwner::Battery);
    // While AppClosing is set, releasing the lease leaves polling off.
    AppClosing = true;
    lease.Release();
    EXPECT_FALSE(PollEnabled);
}

TEST_F(Lease, SetValuesAreHeldToZeroAndTheModesMaximum)
{
    // These maxima are the upper bounds used by the cases below.
    SystemPara.CV.MAX = 120;
    SystemPara.CC.MAX = 30;
    SystemPara.CR.MAX = 300;
    SystemPara.CW.MAX = 150;
    struct Case {
        int mode;
        double value;
        double held;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Worked cases: CC -5 becomes 0 and 99999 becomes 30. CV 120.5 becomes 120. +inf and -inf go
    // to the maximum and to 0. NaN becomes 0. Mode 9 is clamped against the CC maximum of 30.
    const Case cases[] = {
        {ModeCC, -5, 0},       {ModeCC, 99999, 30},     {ModeCC, 2.5, 2.5},   {ModeCV, 120.5, 120},
        {ModeCR, -0.001, 0},   {ModeCW, 150, 150},      {ModeCW, inf, 150},   {ModeCV, -inf, 0},
        {ModeCC, std::nan(""), 0},
        {9, 40, 30},   // an unknown mode is CC
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(LoadControl::ClampSetValue(c.mode, c.value), c.held) << c.mode << " " << c.value;
}

} // namespace
