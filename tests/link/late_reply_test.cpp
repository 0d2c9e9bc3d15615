// A reply that comes after its request timed out: it must not spoil the answer of the
// request then on the line, and it counts as a late reply, not as noise. The load is the
// master side of a pseudo-terminal that answers exactly as each case says.
#include "LinkTestSupport.h"
#include "RawPty.h"

#include "app/Waits.h"
#include "link/LinkMonitor.h"
#include "link/LoadLink.h"

using namespace linktest;

namespace {

class LateReplies : public LinkFixture {
protected:
    void SetUp() override
    {
        LinkFixture::SetUp();
        ASSERT_TRUE(pty.IsValid());
        SystemPara.CommPort = pty.SlavePath();
        link = std::make_unique<LoadLink>();
        link->TimerTXRX.stop();
        QString error;
        ASSERT_TRUE(link->OpenCommPort(&error)) << error.toStdString();
        LinkMonitor::Of(*link).resetStatistics();
    }
    void TearDown() override
    {
        link.reset();
        LinkFixture::TearDown();
    }
    // A reading request that the load leaves unanswered until its time-out.
    void ReadingTimesOut()
    {
        link->SendLoadReadUI(0);
        ASSERT_EQ(pty.ReadBytes(8).size(), 8);
        WaitReply(2000);
        ASSERT_EQ(link->LastOutcome().result, RequestResult::TimedOut);
    }
    const LinkStatistics& Counters() { return LinkMonitor::Of(*link).statistics(); }

    RawPty pty;
    std::unique_ptr<LoadLink> link;
};

TEST_F(LateReplies, ALateReplyGluedToTheNextOneIsSetApart)
{
    ReadingTimesOut();
    link->SendLoadReadUI(0);
    ASSERT_EQ(pty.ReadBytes(8).size(), 8);
    // The first reading's answer comes now, in one piece with the second's.
    pty.Write(FloatsReply({1.0, 0.5}) + FloatsReply({12.5, 2.0}));
    WaitReply(2000);

    EXPECT_EQ(link->LastOutcome().result, RequestResult::Done);
    EXPECT_DOUBLE_EQ(LoadStatus.Voltage, 12.5);
    EXPECT_DOUBLE_EQ(LoadStatus.Current, 2.0);
    EXPECT_EQ(Counters().crcErrors, 0) << "a late reply was counted as line noise";
    EXPECT_EQ(Counters().lateReplies, 1);
    EXPECT_EQ(Counters().replies, 1);
}

TEST_F(LateReplies, PartOfALateReplyWaitingWhenTheNextRequestGoesIsCleared)
{
    ReadingTimesOut();
    pty.Write(FloatsReply({1.0, 0.5}).left(7));
    ASSERT_TRUE(DelayMsUntil([] { return !RxBuffer.isEmpty(); }, 2000));
    link->SendLoadReadUI(0);
    ASSERT_EQ(pty.ReadBytes(8).size(), 8);
    pty.Write(FloatsReply({12.5, 2.0}));
    WaitReply(2000);

    EXPECT_EQ(link->LastOutcome().result, RequestResult::Done);
    EXPECT_DOUBLE_EQ(LoadStatus.Voltage, 12.5);
    EXPECT_EQ(Counters().crcErrors, 0);
    EXPECT_EQ(Counters().lateReplies, 1);
}

} // namespace
