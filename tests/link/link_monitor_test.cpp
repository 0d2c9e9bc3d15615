// The line's counters and frame log without a port: each way a request can end is fed as
// the link reports it, and the counters, the round trip figures and the log follow.

#include "link/FrameDescriber.h"
#include "link/LinkMonitor.h"
#include "link/RequestFrames.h"
#include "tests/link/LinkTestSupport.h"

#include <functional>
#include <gtest/gtest.h>

using linktest::FloatsReply;
using linktest::Raw;

namespace {

// The read-readings request; it is 8 bytes long, which is what bytesTx counts per request below.
const QByteArray kReadUI = ReadRegistersFrame(1, LoadMap::RegReadings, 4);
// A reply with two floats: 3 header bytes, 8 data bytes and 2 CRC bytes, 13 bytes in all.
const QByteArray kReply = FloatsReply({12.5, 1.0});

// The six outcome counters as one value, so a single EXPECT_EQ compares them all; the defaulted ==
// compares them member by member.
struct Counts {
    qint64 replies, timeouts, crc, foreign, exceptions, dropped;
    bool operator==(const Counts&) const = default;
};

Counts CountsOf(const LinkStatistics& s)
{
    return {s.replies, s.timeouts, s.crcErrors, s.foreign, s.exceptions, s.dropped};
}

// Lets gtest print both sides by counter name when the counts differ.
void PrintTo(const Counts& c, std::ostream* os)
{
    *os << "replies " << c.replies << " timeouts " << c.timeouts << " crc " << c.crc << " foreign " << c.foreign
        << " exceptions " << c.exceptions << " dropped " << c.dropped;
}

// What came back for one request, as the link reports it, then how the request ended.
struct OutcomeCase {
    const char* name;
    // Fed after a request has already been sent: the frames that came back, then the end the link
    // reports.
    std::function<void(LinkMonitor&)> events;
    Counts expected;
    // The fault of the newest log record once the request has ended.
    FrameFault lastFault;
};

TEST(LinkMonitor, EachRequestEndsOneWayAndIsCountedOnce)
{
    // From address 7, with a valid CRC and a byte count that fits a 4-register read. Only the
    // address marks it as another slave's.
    const QByteArray foreignFrame = FrameWithCrc({0x07, 0x03, 0x08, 0, 0, 0, 0, 0, 0, 0, 0});
    // The address is right and the CRC is valid, but the count byte says 8 data bytes while only 3
    // follow; this is counted as foreign, not as a CRC error.
    const QByteArray wrongLength = FrameWithCrc({0x01, 0x03, 0x08, 1, 2, 3});
    // kReply is 13 bytes long; this keeps the first 12 and flips bits in the last CRC byte.
    const QByteArray badCrc = kReply.left(12) + char(kReply[12] ^ 0x5A);
    // Function 0x83 is read-registers (0x03) with the high bit set, carrying exception code 2.
    const QByteArray exception = FrameWithCrc({0x01, 0x83, 0x02});
    using R = RequestResult;
    const std::vector<OutcomeCase> cases = {
        {"reply", [&](LinkMonitor& m) { m.frameReceived(kReply); m.requestEnded(R::Done); },
         {1, 0, 0, 0, 0, 0}, FrameFault::None},
        {"silence", [](LinkMonitor& m) { m.requestEnded(R::TimedOut); }, {0, 1, 0, 0, 0, 0}, FrameFault::TimeOut},
        {"reply with a bad CRC", [&](LinkMonitor& m) { m.frameReceived(badCrc); m.requestEnded(R::TimedOut); },
         {0, 0, 1, 0, 0, 0}, FrameFault::CrcError},
        {"half a reply", [&](LinkMonitor& m) { m.frameReceived(kReply.left(5)); m.requestEnded(R::TimedOut); },
         {0, 0, 1, 0, 0, 0}, FrameFault::CrcError},
        {"another slave answers", [&](LinkMonitor& m) { m.frameReceived(foreignFrame); m.requestEnded(R::TimedOut); },
         {0, 0, 0, 1, 0, 0}, FrameFault::Foreign},
        {"a reply of the wrong length", [&](LinkMonitor& m) { m.frameReceived(wrongLength); m.requestEnded(R::TimedOut); },
         {0, 0, 0, 1, 0, 0}, FrameFault::Foreign},
        {"another slave, then the load", [&](LinkMonitor& m) {
             // The foreign frame is not counted once the load's own reply ends the request as
             // Done; each request is counted under its final end only.
             m.frameReceived(foreignFrame); m.frameReceived(kReply); m.requestEnded(R::Done); },
         {1, 0, 0, 0, 0, 0}, FrameFault::None},
        {"exception reply", [&](LinkMonitor& m) { m.frameReceived(exception); m.requestEnded(R::Exception, 2); },
         {0, 0, 0, 0, 1, 0}, FrameFault::Exception},
        {"port vanished", [](LinkMonitor& m) { m.requestEnded(R::Dropped); }, {0, 0, 0, 0, 0, 1}, FrameFault::Dropped},
        {"next request before any end", [&](LinkMonitor& m) {
             // A second request sent while the first is still open ends the first as dropped. The
             // reply then ends the second, so dropped and replies are each 1.
             m.requestSent(kReadUI); m.frameReceived(kReply); m.requestEnded(R::Done); },
         {1, 0, 0, 0, 0, 1}, FrameFault::None},
    };
    for (const OutcomeCase& c : cases) {
        SCOPED_TRACE(c.name);
        LinkMonitor monitor;
        // Every case starts from one request in flight, so each case's events end that request.
        monitor.requestSent(kReadUI);
        c.events(monitor);
        EXPECT_EQ(CountsOf(monitor.statistics()), c.expected);
        // After each case's end, no request may be left open.
        EXPECT_FALSE(monitor.requestInFlight());
        const FrameLog& log = monitor.frames();
        EXPECT_EQ(log.at(log.endSeq() - 1).fault, c.lastFault);
        // An end reported after the request ended changes nothing.
        monitor.requestEnded(R::TimedOut);
        EXPECT_EQ(CountsOf(monitor.statistics()), c.expected);
    }
}

TEST(LinkMonitor, ExceptionsAreCountedByCodeAndTimed)
{
    LinkMonitor monitor;
    // Codes 2, 3, 2 give the text "2: 2, 3: 1". An exception reply still yields a round trip, so
    // the histogram holds 3 entries.
    for (int code : {2, 3, 2}) {
        monitor.requestSent(kReadUI);
        monitor.frameReceived(FrameWithCrc({0x01, 0x83, code}));
        monitor.requestEnded(RequestResult::Exception, quint8(code));
    }
    EXPECT_EQ(monitor.statistics().exceptions, 3);
    EXPECT_EQ(monitor.statistics().exceptionsByCodeText(), QStringLiteral("2: 2, 3: 1"));
    EXPECT_EQ(monitor.statistics().rttHistogram.count(), 3);
    const FrameRecord& last = monitor.frames().at(monitor.frames().endSeq() - 1);
    EXPECT_EQ(last.direction, FrameDirection::Received);
    EXPECT_GE(last.rttMs, 0.0f);
}

TEST(LinkMonitor, BytesAndLogFollowTheLine)
{
    LinkMonitor monitor;
    // Times are given in ms. The round trip is 14.5 − 10.0 = 4.5.
    monitor.requestSent(kReadUI, 10.0);
    monitor.frameReceived(kReply, 14.5);
    monitor.requestEnded(RequestResult::Done, 0, 14.5);
    // A reply after its request ended: logged as late, counted as bytes only.
    monitor.frameReceived(kReply, 20.0);

    const LinkStatistics& s = monitor.statistics();
    EXPECT_EQ(s.requests, 1);
    EXPECT_EQ(s.replies, 1);
    EXPECT_EQ(s.bytesTx, 8);
    // 26 = 2 × 13: the late reply's bytes are counted as well, though it adds neither a reply nor
    // a round trip.
    EXPECT_EQ(s.bytesRx, 26);
    EXPECT_DOUBLE_EQ(s.rttLastMs, 4.5);

    const FrameLog& log = monitor.frames();
    // Three records: the request, its reply, and the late reply.
    ASSERT_EQ(log.size(), 3);
    const FrameRecord& sent = log.at(0);
    EXPECT_EQ(sent.direction, FrameDirection::Sent);
    EXPECT_EQ(sent.bytes, kReadUI);
    EXPECT_DOUBLE_EQ(sent.timeMs, 10.0);
    const FrameRecord& reply = log.at(1);
    EXPECT_EQ(reply.bytes, kReply);
    // A reply record carries the request it answers.
    EXPECT_EQ(reply.request, kReadUI);
    EXPECT_FLOAT_EQ(reply.rttMs, 4.5f);
    EXPECT_EQ(log.at(2).fault, FrameFault::Late);
}

TEST(LinkMonitor, FrameInALargeBufferIsLoggedAlone)
{
    // As bytes read from a port arrive: the frame at the start of a buffer of 16 KiB.
    QByteArray chunk;
    // The frame fills only 13 of the 16384 reserved bytes. The capacity check below requires the
    // logged record not to hold on to storage of the buffer's size.
    chunk.reserve(16384);
    chunk.append(kReply);
    LinkMonitor monitor;
    monitor.requestSent(kReadUI, 10.0);
    monitor.frameReceived(chunk, 14.5);
    const FrameRecord& reply = monitor.frames().at(1);
    EXPECT_EQ(reply.bytes, kReply);
    EXPECT_LT(reply.bytes.capacity(), 1024);
}

TEST(LinkMonitor, RoundTripFigures)
{
    LinkStatistics s;
    // 100 round trips: 1 ms to 100 ms; the 99th percentile is the 99th of them.
    for (int i = 1; i <= 100; ++i)
        s.addRoundTrip(double(i));
    // The mean is (1 + … + 100) / 100 = 50.5. The 99th percentile may be off by at most one
    // histogram bin width.
    EXPECT_DOUBLE_EQ(s.rttLastMs, 100.0);
    EXPECT_DOUBLE_EQ(s.rttMaxMs, 100.0);
    EXPECT_DOUBLE_EQ(s.rttMeanMs(), 50.5);
    EXPECT_NEAR(s.rttP99Ms(), 99.0, RoundTripHistogram::kBinMs + 1e-9);

    // One slow outlier among many fast ones does not move the 99th percentile; it is the
    // maximum, even beyond the histogram's range.
    LinkStatistics t;
    // With 1000 samples, the 99th percentile is the 990th smallest, which is still 3 ms; the 5000
    // ms outlier shows up only in the maximum.
    for (int i = 0; i < 999; ++i)
        t.addRoundTrip(3.0);
    t.addRoundTrip(5000.0);
    EXPECT_NEAR(t.rttP99Ms(), 3.0, RoundTripHistogram::kBinMs + 1e-9);
    EXPECT_DOUBLE_EQ(t.rttMaxMs, 5000.0);
    // Never above the slowest round trip seen, whatever the bin edge.
    LinkStatistics u;
    // A single 0.04 ms sample falls inside the first bin, and the percentile is held to it rather
    // than reported at the bin's edge. With no samples the percentile is 0.
    u.addRoundTrip(0.04);
    EXPECT_DOUBLE_EQ(u.rttP99Ms(), 0.04);
    EXPECT_DOUBLE_EQ(LinkStatistics().rttP99Ms(), 0.0);
}

TEST(LinkMonitor, StatisticsLineForScripts)
{
    LinkMonitor monitor;
    // Two 8-byte requests give bytes_tx=16, and one 13-byte reply gives bytes_rx=13. Only the
    // answered request adds a round trip (2.25 ms), so mean, p99 and max all show 2.250.
    monitor.requestSent(kReadUI, 0.0);
    monitor.frameReceived(kReply, 2.25);
    monitor.requestEnded(RequestResult::Done, 0, 2.25);
    monitor.requestSent(kReadUI, 5.0);
    monitor.requestEnded(RequestResult::TimedOut, 0, 305.0);
    // Retries and reconnects are reported as events of their own and appear only in their own
    // fields.
    monitor.retried();
    monitor.reconnected();
    EXPECT_EQ(monitor.statistics().statisticsLine(),
              QStringLiteral("requests=2,replies=1,timeouts=1,crc_errors=0,foreign=0,exceptions=0,retries=1,"
                             "reconnects=1,bytes_tx=16,bytes_rx=13,rtt_mean_ms=2.250,rtt_p99_ms=2.250,"
                             "rtt_max_ms=2.250"));
    // The reset brings every field back to zero, with the time figures printed to three decimals.
    monitor.resetStatistics();
    EXPECT_EQ(monitor.statistics().statisticsLine(),
              QStringLiteral("requests=0,replies=0,timeouts=0,crc_errors=0,foreign=0,exceptions=0,retries=0,"
                             "reconnects=0,bytes_tx=0,bytes_rx=0,rtt_mean_ms=0.000,rtt_p99_ms=0.000,"
                             "rtt_max_ms=0.000"));
}

TEST(LinkMonitor, CountersStartAgainOnAnotherLineUnlessKept)
{
    LinkMonitor monitor;
    // Each call logs two records, the request sent and its time-out. Three calls leave the six
    // records checked at the end.
    const auto oneRequest = [&] { monitor.requestSent(kReadUI); monitor.requestEnded(RequestResult::TimedOut); };
    monitor.connectionStarting(QStringLiteral("/dev/ttyUSB0 9600 0 1"));
    oneRequest();
    // The same line again (the cable was pulled and plugged back): the counts go on.
    monitor.connectionStarting(QStringLiteral("/dev/ttyUSB0 9600 0 1"));
    oneRequest();
    EXPECT_EQ(monitor.statistics().requests, 2);
    // Only the speed differs from the previous line, and that is enough to start the counts again.
    monitor.connectionStarting(QStringLiteral("/dev/ttyUSB0 115200 0 1"));
    EXPECT_EQ(monitor.statistics().requests, 0);
    oneRequest();
    monitor.setKeepCounters(true);
    // With keepCounters set, even a different device keeps the one request counted since the last
    // reset.
    monitor.connectionStarting(QStringLiteral("/dev/ttyUSB1 115200 0 1"));
    EXPECT_EQ(monitor.statistics().requests, 1);
    // The log is the operator's to clear; a new line keeps it.
    EXPECT_EQ(monitor.frames().size(), 6);
}

TEST(FrameLog, RingKeepsTheNewestAndNumbersGoOn)
{
    // A ring of 3 records: after five appends only sequence numbers 2, 3 and 4 are left.
    FrameLog log(3);
    for (int i = 0; i < 5; ++i) {
        FrameRecord r;
        r.timeMs = i;
        log.append(r);
    }
    EXPECT_EQ(log.size(), 3);
    EXPECT_EQ(log.firstSeq(), 2u);
    EXPECT_EQ(log.endSeq(), 5u);
    for (quint64 seq = 2; seq < 5; ++seq) {
        EXPECT_EQ(log.at(seq).seq, seq);
        EXPECT_DOUBLE_EQ(log.at(seq).timeMs, double(seq));
    }
    // Clearing empties the ring but does not restart the numbering; the next number is at least 5.
    log.clear();
    EXPECT_EQ(log.size(), 0);
    const quint64 next = log.endSeq();
    EXPECT_GE(next, 5u);
    // Four appends into three slots: the first one, numbered next, is pushed out, so the ring
    // starts at next + 1.
    for (int i = 0; i < 4; ++i) {
        FrameRecord r;
        r.timeMs = 100 + i;
        log.append(r);
    }
    EXPECT_EQ(log.size(), 3);
    EXPECT_EQ(log.firstSeq(), next + 1);
    EXPECT_DOUBLE_EQ(log.at(next + 1).timeMs, 101.0);
    EXPECT_DOUBLE_EQ(log.at(next + 3).timeMs, 103.0);
}

// Every request the program sends, in both languages.
TEST(FrameDescriber, RequestsInWords)
{
    // One request frame and its expected text in each language.
    struct Case {
        QByteArray frame;
        const char* english;
        const char* chinese;
    };
    const std::vector<Case> cases = {
        {ReadRegistersFrame(1, LoadMap::RegReadings, 4), "read readings", "读取测量值"},
        {ReadRegistersFrame(1, LoadMap::RegModeAndModel, 3), "read mode and model", "读取模式和型号"},
        {ReadRegistersFrame(1, LoadMap::RegLimits, 6), "read limits", "读取上限值"},
        {ReadRegistersFrame(1, LoadMap::RegSetCC, 8), "read set values", "读取设置值"},
        {ReadRegistersFrame(1, LoadMap::RegCapacity, 2), "read battery capacity", "读取电池容量"},
        {ReadCoilsFrame(1, LoadMap::CoilRemote, 4), "read remote, lock and sense states", "读取远程、锁定和量测状态"},
        {ReadCoilsFrame(1, LoadMap::CoilProtection, 6), "read protection flags", "读取保护状态"},
        {ReadCoilsFrame(1, LoadMap::CoilInputOn, 1), "read input state", "读取输入状态"},
        {ReadRegistersFrame(1, 0x1234, 2), "read 2 registers from 0x1234", "读取寄存器 0x1234 共 2 个"},
        {WriteCoilFrame(1, LoadMap::CoilRemote, true), "remote on", "切换到 PC 控制"},
        {WriteCoilFrame(1, LoadMap::CoilRemote, false), "remote off", "切换到面板控制"},
        {WriteCoilFrame(1, LoadMap::CoilLocalLock, true), "panel lock on", "面板锁定"},
        {WriteCoilFrame(1, LoadMap::CoilSense, true), "remote sense on", "远程量测打开"},
        {WriteCoilFrame(1, LoadMap::CoilTrigger, true), "trigger on", "触发置位"},
        {CommandFrame(1, LoadCommand::InputOn), "input on", "输入打开"},
        {CommandFrame(1, LoadCommand::InputOff), "input off", "输入关闭"},
        {CommandFrame(1, LoadCommand::ShortCircuitOn), "short circuit on", "短路打开"},
        {CommandFrame(1, LoadCommand::ActivateCV), "activate CV", "切换到定电压模式"},
        {CommandFrame(1, 77), "command 77", "命令 77"},
        {FloatRegisterFrame(1, LoadMap::RegSetCC, 2.5), "write CC value 2.500 A", "写入定电流值 2.500 A"},
        {FloatRegisterFrame(1, LoadMap::RegSetCV, 12.5), "write CV value 12.500 V", "写入定电压值 12.500 V"},
        {FloatRegisterFrame(1, LoadMap::RegSetCR, 10), "write CR value 10.000 Oh", "写入定电阻值 10.000 Ω"},
        {FloatRegisterFrame(1, LoadMap::RegSetCW, 150), "write CW value 150.000 W", "写入定功率值 150.000 W"},
        {CCBlockFrame(1, 1.25), "write CC value 1.250 A and activate CC", "写入定电流值 1.250 A 并切换到定电流模式"},
        {LimitsFrame(1, 120, 30, 150), "write limits 30.000 A, 120.000 V, 150.000 W",
         "写入上限值 30.000 A, 120.000 V, 150.000 W"},
        {BatteryVoltageCapacityFrame(1, 10.5, 0), "write battery voltage 10.500 V, capacity 0.00000 Ah",
         "写入电池电压 10.500 V, 容量 0.00000 Ah"},
        {DynamicModeFrame(1, 2, 1, 10, 1, 2, 10, 1), "write dynamic parameters A 1.000 A, B 2.000 A, trigger mode 2",
         "写入动态参数 A 1.000 A, B 2.000 A, 触发方式 2"},
        {FrameWithCrc({0x01, 0x2B, 0x0E, 0x01, 0x00}), "function 0x2B", "功能码 0x2B"},
        // A write whose byte count does not fit its register count is named, not read.
        {FrameWithCrc({0x01, 0x10, 0x0A, 0x01, 0x00, 0x02, 0x02, 0x41, 0x20}), "write 2 registers from 0x0A01",
         "写入寄存器 0x0A01 共 2 个"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.english);
        // Language index 1 gives the English text and 0 the Chinese text.
        EXPECT_EQ(DescribeRequest(c.frame, 1), QString::fromUtf8(c.english));
        EXPECT_EQ(DescribeRequest(c.frame, 0), QString::fromUtf8(c.chinese));
    }
    // A frame too short to hold a function code gets no description at all.
    EXPECT_EQ(DescribeRequest(Raw({0x01}), 1), QString());
}

TEST(FrameDescriber, RepliesAndFaults)
{
    const QByteArray readUI = ReadRegistersFrame(1, LoadMap::RegReadings, 4);
    // A reply is described in the light of its request: the readings request makes its two floats
    // volts and amps.
    EXPECT_EQ(DescribeReply(kReply, readUI, 1), QStringLiteral("readings 12.5000 V, 1.0000 A"));
    EXPECT_EQ(DescribeReply(kReply, readUI, 0), QStringLiteral("测量值 12.5000 V, 1.0000 A"));
    const QByteArray remoteOn = WriteCoilFrame(1, LoadMap::CoilRemote, true);
    // A write-coil reply that echoes its request is described only as acknowledged.
    EXPECT_EQ(DescribeReply(remoteOn, remoteOn, 1), QStringLiteral("acknowledged"));
    EXPECT_EQ(DescribeReply(linktest::CoilsReply(1), ReadCoilsFrame(1, LoadMap::CoilInputOn, 1), 1),
              QStringLiteral("reply: read input state"));
    // Function 0x90 is write-registers (0x10) with the high bit set; exception code 2 reads as an
    // illegal data address.
    const QByteArray exception = FrameWithCrc({0x01, 0x90, 0x02});
    EXPECT_EQ(DescribeReply(exception, remoteOn, 1), QStringLiteral("refused: illegal data address"));
    EXPECT_EQ(DescribeReply(exception, remoteOn, 0), QStringLiteral("拒绝：非法数据地址"));
    // FaultText gives the exception's number, where DescribeReply gives its meaning. A record
    // without a fault gets an empty string.
    EXPECT_EQ(FaultText(FrameFault::Exception, exception, 1), QStringLiteral("exception 2"));
    EXPECT_EQ(FaultText(FrameFault::TimeOut, {}, 0), QStringLiteral("超时"));
    EXPECT_EQ(FaultText(FrameFault::None, {}, 1), QString());
}

} // namespace
