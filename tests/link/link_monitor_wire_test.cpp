// The line's counters and frame log against the simulated load: a known run of requests
// with injected faults (drops, bad CRC, another slave answering, refusals, delays), and
// every counter equals what was injected; the log holds what reached the load.
#include "LinkTestSupport.h"

#include "app/Waits.h"
#include "link/LinkMonitor.h"
#include "link/LoadLink.h"
#include "link/RequestFrames.h"
#include "sim/LoadSimulator.h"

#include <QSerialPort>
#include <functional>

using namespace linktest;

namespace {

class MonitoredLine : public LinkFixture {
protected:
    void SetUp() override
    {
        LinkFixture::SetUp();
        SimConfig config;
        config.linkPath = m_dir.filePath(QStringLiteral("ttyLoad"));
        sim = std::make_unique<LoadSimulator>(config);
        QString error;
        ASSERT_TRUE(sim->start(&error)) << error.toStdString();
        SystemPara.CommPort = sim->portPath();
        UILanguage = 1;
        link = std::make_unique<LoadLink>();
        link->InitCommPara();
        ASSERT_TRUE(CommOK && PollEnabled);
        // The run below owns the line: polling stops, the last poll ends, and the counts
        // and logs start from here.
        PollEnabled = false;
        WaitReply(2000);
        ASSERT_EQ(AwaitingReply, 0);
        LinkMonitor::Of(*link).resetStatistics();
        LinkMonitor::Of(*link).clearFrames();
        sim->clearLog();
        bytesOutBefore = sim->counters().bytesOut;
    }
    void TearDown() override
    {
        link.reset();
        sim.reset();
        LinkFixture::TearDown();
    }
    // One request, then its reply or its time-out.
    void Request(const std::function<void()>& send)
    {
        send();
        WaitReply(3000);
        ASSERT_EQ(AwaitingReply, 0);
    }

    std::unique_ptr<LoadSimulator> sim;
    std::unique_ptr<LoadLink> link;
    qint64 bytesOutBefore = 0;
};

TEST_F(MonitoredLine, CountersEqualTheInjectedFaults)
{
    const std::function<void()> readUI = [this] { link->SendLoadReadUI(0); };
    const std::function<void()> inputOn = [this] { link->SendLoadWriteCMD(LoadCommand::InputOn, 0); };
    constexpr int kPlain = 12, kDropped = 3, kBadCrc = 2, kForeign = 2, kDelayed = 3;
    constexpr int kDelayMs = 60;
    const QList<int> refusals = {4, 4, 6};

    for (int i = 0; i < kPlain; ++i)
        Request(i % 3 == 0 ? inputOn : readUI);
    for (int i = 0; i < kDropped; ++i) {
        sim->dropEveryNthReply(1);
        Request(readUI);
        sim->dropEveryNthReply(0);
    }
    sim->corruptNextReplies(kBadCrc);
    for (int i = 0; i < kBadCrc; ++i)
        Request(readUI);
    sim->answerFromAddress(9, kForeign);
    for (int i = 0; i < kForeign; ++i)
        Request(i == 0 ? readUI : inputOn);
    for (int code : refusals) {
        sim->refuseNextReplies(quint8(code), 1);
        Request(inputOn);
    }
    sim->delayReplies(kDelayMs, kDelayed);
    for (int i = 0; i < kDelayed; ++i)
        Request(readUI);

    const int total = kPlain + kDropped + kBadCrc + kForeign + int(refusals.size()) + kDelayed;
    const LinkStatistics& s = LinkMonitor::Of(*link).statistics();
    EXPECT_EQ(s.requests, total);
    EXPECT_EQ(s.replies, kPlain + kDelayed);
    EXPECT_EQ(s.timeouts, kDropped);
    EXPECT_EQ(s.crcErrors, kBadCrc);
    EXPECT_EQ(s.foreign, kForeign);
    EXPECT_EQ(s.exceptions, refusals.size());
    EXPECT_EQ(s.exceptionsByCodeText(), QStringLiteral("4: 2, 6: 1"));
    EXPECT_EQ(s.dropped, 0);
    EXPECT_EQ(s.retries, 0);
    EXPECT_EQ(s.reconnects, 0);
    // The delayed replies took at least the delay; the round trips cover the replies and
    // the refusals.
    EXPECT_GE(s.rttMaxMs, double(kDelayMs));
    EXPECT_EQ(s.rttHistogram.count(), kPlain + kDelayed + refusals.size());

    // Bytes each way, as the load counted them.
    const QList<SimRequest> requests = sim->requests();
    ASSERT_EQ(requests.size(), total);
    qint64 sent = 0;
    for (const SimRequest& r : requests)
        sent += r.raw.size();
    EXPECT_EQ(s.bytesTx, sent);
    EXPECT_EQ(s.bytesRx, sim->counters().bytesOut - bytesOutBefore);

    // The log's sent rows are the frames that reached the load, in order.
    const FrameLog& log = LinkMonitor::Of(*link).frames();
    QList<QByteArray> loggedSent;
    QList<FrameFault> faults;
    for (quint64 seq = log.firstSeq(); seq < log.endSeq(); ++seq) {
        if (log.at(seq).direction == FrameDirection::Sent)
            loggedSent << log.at(seq).bytes;
        else if (log.at(seq).fault != FrameFault::None)
            faults << log.at(seq).fault;
    }
    QList<QByteArray> received;
    for (const SimRequest& r : requests)
        received << r.raw;
    EXPECT_EQ(loggedSent, received);
    EXPECT_EQ(faults.count(FrameFault::TimeOut), kDropped);
    EXPECT_EQ(faults.count(FrameFault::CrcError), kBadCrc);
    EXPECT_EQ(faults.count(FrameFault::Foreign), kForeign);
    EXPECT_EQ(faults.count(FrameFault::Exception), refusals.size());
}

// A reply later than the time-out ends nothing: the request was a time-out, and the
// late bytes are logged as such, not counted as a reply.
TEST_F(MonitoredLine, ReplyAfterItsTimeOutIsLateNotAReply)
{
    sim->delayReplies(450, 1);
    Request([this] { link->SendLoadReadUI(0); });
    ASSERT_TRUE(DelayMsUntil([this] { return LinkMonitor::Of(*link).statistics().bytesRx > 0; }, 3000));
    const LinkStatistics& s = LinkMonitor::Of(*link).statistics();
    EXPECT_EQ(s.requests, 1);
    EXPECT_EQ(s.timeouts, 1);
    EXPECT_EQ(s.replies, 0);
    const FrameLog& log = LinkMonitor::Of(*link).frames();
    ASSERT_TRUE(DelayMsUntil([&] { return log.at(log.endSeq() - 1).fault == FrameFault::Late; }, 3000));
}

// Hours of polling fill the log up to its capacity: each received frame must hold about its
// own bytes, not the buffer the port was read into (16 KiB per read ran a long job's memory
// up by some 0.6 MiB a second).
TEST_F(MonitoredLine, ReceivedFramesInTheLogHoldOnlyTheirOwnBytes)
{
    PollEnabled = true;
    const FrameLog& log = LinkMonitor::Of(*link).frames();
    ASSERT_TRUE(DelayMsUntil([&] { return log.size() >= 40; }, 5000));
    PollEnabled = false;
    int received = 0;
    for (quint64 seq = log.firstSeq(); seq < log.endSeq(); ++seq) {
        const FrameRecord& record = log.at(seq);
        if (record.direction != FrameDirection::Received)
            continue;
        ++received;
        EXPECT_LE(record.bytes.capacity(), 2 * record.bytes.size() + 64) << "frame " << seq;
    }
    EXPECT_GE(received, 10);
}

// The start-up asks for the model once more when the first answer is missing; a port
// that vanishes and comes back is a reconnection, and the counts go on across it.
TEST_F(MonitoredLine, RetryAndReconnectionAreCountedAcrossThePortLoss)
{
    sim->dropEveryNthReply(1);
    link->InitCommPara();
    link->TimerSetCommPara.stop();
    sim->dropEveryNthReply(0);
    EXPECT_EQ(LinkMonitor::Of(*link).statistics().retries, 1);
    // The start-up waits less than the time-out: the repeat takes the line from the first
    // request (given up), the time-out ends the second.
    EXPECT_TRUE(DelayMsUntil([this] { return !LinkMonitor::Of(*link).requestInFlight(); }, 3000));
    EXPECT_EQ(LinkMonitor::Of(*link).statistics().dropped, 1);
    EXPECT_EQ(LinkMonitor::Of(*link).statistics().timeouts, 1);

    link->InitCommPara();
    ASSERT_TRUE(CommOK);
    const qint64 before = LinkMonitor::Of(*link).statistics().requests;
    sim->removePortFor(300);
    ASSERT_TRUE(DelayMsUntil([this] { return link->IsReconnecting(); }, 5000));
    ASSERT_TRUE(DelayMsUntil([this] { return !link->IsReconnecting() && CommOK; }, 10000));
    EXPECT_EQ(LinkMonitor::Of(*link).statistics().reconnects, 1);
    EXPECT_GT(LinkMonitor::Of(*link).statistics().requests, before);
}

} // namespace
