// Fault injection: what goes on the line for a reply, and what the client reads back.

#include "link/codec/FrameCodec.h"
#include "sim/ReplyFaults.h"
#include "tests/sim/SimTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <termios.h>
#include <thread>

namespace {

// Polls a condition of the simulator (not of the clock) until it holds or 5 s pass.
template <typename Condition>
bool Eventually(Condition condition)
{
    // 500 polls 10 ms apart give the 5 s bound.
    for (int i = 0; i < 500; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // One last check after the final pause, so a condition that comes true during it still counts.
    return condition();
}

TEST(ReplyFaults, PlansWhatGoesOnTheLine)
{
    // Thirteen bytes: address, function, byte count 8, eight data bytes and two CRC bytes; fromHex
    // skips the space.
    const QByteArray reply = QByteArray::fromHex("0103084148000000000000 91C7");
    // offsets holds the time of each write in ms and sizes its length, both in the order the plan
    // lists the writes.
    struct Case { const char* what; SimFaults faults; QList<double> offsets; QList<int> sizes; bool crcSpoiled; };
    SimFaults split; split.chunkSizes = {5, 8}; split.chunkPauseMs = 40;
    // With one chunk size, that size repeats: 13 bytes go out as 4, 4, 4 and 1, each 10 ms after
    // the last, at 0, 10, 20 and 30 ms.
    SimFaults smallChunks; smallChunks.chunkSizes = {4}; smallChunks.chunkPauseMs = 10;
    SimFaults noise; noise.noise = "\xAA\x55"; noise.noiseCount = 1;
    SimFaults delay; delay.delayMs = 350; delay.delayCount = 1;
    SimFaults crc; crc.corruptCrc = 1;
    // The delay shifts every write, the noise goes out whole at 100 ms, and the reply follows at
    // once in chunks of 5 and 8, the second 40 ms later.
    SimFaults all = split; all.delayMs = 100; all.delayCount = -1; all.noise = QByteArray(1, 0); all.noiseCount = -1;
    const Case cases[] = {
        {"no fault", {}, {0}, {13}, false},
        {"split 5 + 8", split, {0, 40}, {5, 8}, false},
        {"last chunk size repeats", smallChunks, {0, 10, 20, 30}, {4, 4, 4, 1}, false},
        {"noise first", noise, {0, 0}, {2, 13}, false},
        {"delayed", delay, {350}, {13}, false},
        {"bad CRC", crc, {0}, {13}, true},
        {"delay, noise and chunks together", all, {100, 100, 140}, {1, 5, 8}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // PlanReply uses counted faults up, as the next test shows, so each case works on its own
        // copy of the const table entry.
        SimFaults faults = c.faults;
        // 1 is the reply number, which dropEveryNth is counted against.
        const ReplyPlan plan = PlanReply(reply, 1, faults);
        ASSERT_FALSE(plan.dropped);
        ASSERT_EQ(plan.writes.size(), c.offsets.size());
        QByteArray replyBytes;
        for (int i = 0; i < plan.writes.size(); ++i) {
            EXPECT_DOUBLE_EQ(plan.writes[i].offsetMs, c.offsets[i]);
            EXPECT_EQ(plan.writes[i].bytes.size(), c.sizes[i]);
        }
        for (const ReplyWrite& w : plan.writes)
            replyBytes += w.bytes;
        // right(13) skips any noise written before the reply, so only the CRC fault can make the
        // tail differ.
        EXPECT_EQ(replyBytes.right(13) == reply, !c.crcSpoiled);
        // Even a spoiled CRC leaves the first 11 bytes untouched.
        EXPECT_EQ(replyBytes.right(13).left(11), reply.left(11));
    }
}

TEST(ReplyFaults, CountedFaultsAreUsedUpAndDropsFollowTheReplyNumber)
{
    // Six bytes: address, function, byte count 1, one data byte and two CRC bytes.
    const QByteArray reply = QByteArray::fromHex("0101010051 88");
    SimFaults faults;
    faults.corruptCrc = 2;
    faults.dropEveryNth = 3;
    QList<bool> dropped, spoiled;
    // Traced: corruptCrc 2 spoils replies 1 and 2 and ends at 0; dropEveryNth 3 drops replies 3
    // and 6.
    for (int n = 1; n <= 6; ++n) {
        const ReplyPlan plan = PlanReply(reply, n, faults);
        dropped.append(plan.dropped);
        // With no other fault the plan's last write carries the whole reply; a dropped reply has
        // nothing to compare.
        spoiled.append(!plan.dropped && plan.writes.last().bytes != reply);
    }
    EXPECT_EQ(dropped, (QList<bool>{false, false, true, false, false, true}));
    EXPECT_EQ(spoiled, (QList<bool>{true, true, false, false, false, false}));
    EXPECT_EQ(faults.corruptCrc, 0);
}

// Refusals and replies from another slave replace the reply with a frame whose CRC is
// valid, so the program sees a well-formed frame it must not take as the load's answer.
TEST(ReplyFaults, RefusalAndForeignAddressKeepAValidFrame)
{
    const QByteArray reply = QByteArray::fromHex("0103084148000000000000 91C7");
    SimFaults faults;
    faults.exceptionCode = 4;
    faults.exceptionCount = 1;
    faults.foreignAddress = 7;
    faults.foreignCount = 2;

    // On reply 1 both counted faults apply; the refusal replaces the reply, and the foreign
    // address still goes into it.
    const ReplyPlan refusedAndForeign = PlanReply(reply, 1, faults);
    ASSERT_EQ(refusedAndForeign.writes.size(), 1);
    const QByteArray refused = refusedAndForeign.writes[0].bytes;
    ASSERT_EQ(refused.size(), 5);
    // 07 is the foreign address, 0x83 is function 0x03 with its high bit set (the Modbus exception
    // form), and 04 is the exception code.
    EXPECT_EQ(refused.left(3), QByteArray::fromHex("078304"));
    EXPECT_TRUE(CheckCrc(refused, 5));

    // On reply 2 only the foreign count is left: the address byte changes and the CRC is computed
    // again.
    const QByteArray foreign = PlanReply(reply, 2, faults).writes[0].bytes;
    EXPECT_EQ(foreign.size(), reply.size());
    EXPECT_EQ(quint8(foreign[0]), 7);
    // Bytes 1 to 10 are function, byte count and the eight data bytes, everything between address
    // and CRC.
    EXPECT_EQ(foreign.mid(1, 10), reply.mid(1, 10));
    EXPECT_TRUE(CheckCrc(foreign, foreign.size()));

    // On reply 3 both counts are used up, so the reply goes out unchanged.
    EXPECT_EQ(PlanReply(reply, 3, faults).writes[0].bytes, reply);
    EXPECT_EQ(faults.exceptionCount, 0);
    EXPECT_EQ(faults.foreignCount, 0);
}

class FaultLineTest : public SimLineTest {
protected:
    // Sends a mode/model read and returns the bytes that arrived before its reply: what
    // the earlier requests produced (replies leave in order).
    QByteArray bytesBeforeSync()
    {
        const SimLoadState s = sim->state();
        // Expected reply to the three-register read at 0x0B04: byte count 6, then the mode code
        // and the model code in the low bytes of their words.
        QByteArray body = QByteArray::fromHex("010306");
        body.append(char(0)).append(char(SimModeCode(s.mode))).append(char(0)).append(char(0))
            .append(char(0)).append(char(s.modelCode));
        const QByteArray syncReply = Frame(body);
        client.send(ReadRegisters(1, 0x0B04, 3));
        QByteArray received;
        // Reading one byte at a time stops exactly at the end of the sync reply, so no later byte
        // is swallowed.
        while (!received.endsWith(syncReply)) {
            const QByteArray more = client.readExactly(1);
            // An empty read ends the loop with a failure instead of waiting forever.
            if (more.isEmpty()) {
                ADD_FAILURE() << "sync reply never came";
                return received;
            }
            received += more;
        }
        return received.left(received.size() - syncReply.size());
    }
};

TEST_F(FaultLineTest, EveryNthReplyIsDroppedButItsRequestActs)
{
    sim->dropEveryNthReply(3);
    client.send(ReadRegisters(1, 0x0B00, 4));   // 13-byte reply
    client.send(ReadRegisters(1, 0x0A30, 2));   // 9
    client.send(WriteRegisters(1, 0x0A00, {42}));   // third: dropped
    client.send(ReadRegisters(1, 0x0A01, 8));   // 21
    ASSERT_TRUE(sim->waitForRequests(4, 3000));
    sim->dropEveryNthReply(0);
    const QByteArray before = bytesBeforeSync();
    // 13 + 9 + 21 are the replies to requests 1, 2 and 4; the write's reply never appears.
    ASSERT_EQ(before.size(), 13 + 9 + 21);
    // Index 15 is the byte-count field of the second reply, 13 bytes in.
    EXPECT_EQ(quint8(before[13 + 2]), 4);    // byte count of the capacity read
    // 22 = 13 + 9 is where the third received reply, the 8-register read, starts.
    EXPECT_EQ(quint8(before[22 + 2]), 16);   // byte count of the preset read
    // Index 2 is the third request, the write whose reply was dropped.
    EXPECT_FALSE(sim->requests()[2].answered);
    // Writing 42 to 0x0A00 is the input-on command.
    EXPECT_TRUE(sim->state().inputOn) << "the unanswered command still acted";
}

TEST_F(FaultLineTest, CorruptedCrcOnlyOnTheNextReply)
{
    sim->corruptNextReplies(1);
    const QByteArray spoiled = transact(ReadRegisters(1, 0x0B00, 4), 13);
    ASSERT_EQ(spoiled.size(), 13);
    EXPECT_FALSE(ReplyCrcValid(spoiled));
    // The spoiled reply and the next, intact one differ only in their CRC.
    EXPECT_EQ(spoiled.left(11), transact(ReadRegisters(1, 0x0B00, 4), 13).left(11));
    // A third request still gets a valid CRC: the count of 1 is used up.
    EXPECT_TRUE(ReplyCrcValid(transact(ReadRegisters(1, 0x0B00, 4), 13)));
}

TEST_F(FaultLineTest, ReplySplitIntoChunksWithAPause)
{
    sim->splitReplies({5, 8}, 300);
    client.send(ReadRegisters(1, 0x0B00, 4));
    const QList<QByteArray> chunks = client.readChunks(13);
    ASSERT_EQ(chunks.size(), 2);
    EXPECT_EQ(chunks[0].size(), 5);
    EXPECT_EQ(chunks[1].size(), 8);
    // Joined again, the two chunks form the valid 13-byte reply: splitting moves no byte.
    EXPECT_TRUE(ReplyCrcValid(chunks[0] + chunks[1]));
}

TEST_F(FaultLineTest, NoiseBeforeTheNextReply)
{
    const QByteArray noise = QByteArray::fromHex("AA55FF");
    sim->sendNoiseBeforeReplies(noise, 1);
    // 16 = 3 noise bytes + the 13-byte reply.
    const QByteArray received = transact(ReadRegisters(1, 0x0B00, 4), 16);
    EXPECT_EQ(received.left(3), noise);
    EXPECT_TRUE(ReplyCrcValid(received.mid(3)));
    EXPECT_FALSE(ReplyCrcValid(received)) << "to a master that keeps the noise, the reply is spoiled";
    // With a count of 1, the sync reply arrives without noise.
    EXPECT_TRUE(bytesBeforeSync().isEmpty()) << "only one reply gets noise";
}

TEST_F(FaultLineTest, DelayedReplyArrivesWholeAndInOrder)
{
    sim->delayReplies(350, 1);
    client.send(ReadRegisters(1, 0x0B00, 4));
    client.send(ReadRegisters(1, 0x0A30, 2));
    // Only the first reply is delayed; it must still come before the second.
    const QByteArray received = client.readExactly(13 + 9);
    ASSERT_EQ(received.size(), 22);
    EXPECT_TRUE(ReplyCrcValid(received.left(13)));
    EXPECT_TRUE(ReplyCrcValid(received.mid(13)));
    EXPECT_EQ(sim->faults().delayCount, 0);
}

TEST_F(FaultLineTest, UnpluggedLoadNeitherHearsNorAnswers)
{
    sim->setUnplugged(true);
    const QByteArray command = WriteRegisters(1, 0x0A00, {42});
    client.send(command);
    // Waits until the simulator has taken the bytes in while unplugged; plugging back in earlier
    // could let the command be heard.
    ASSERT_TRUE(Eventually([&] { return sim->counters().bytesIn >= command.size(); }));
    sim->setUnplugged(false);
    EXPECT_TRUE(bytesBeforeSync().isEmpty());
    EXPECT_FALSE(sim->state().inputOn);
    // The command never became a request, so the log holds only the sync request.
    EXPECT_EQ(sim->requestCount(), 1);   // only the sync

    sim->unplugFor(200);
    EXPECT_TRUE(sim->isUnplugged());
    // unplugFor ends on its own; the poll waits for that.
    ASSERT_TRUE(Eventually([&] { return !sim->isUnplugged(); }));
    EXPECT_EQ(transact(ReadRegisters(1, 0x0B00, 4), 13).size(), 13);
}

TEST_F(FaultLineTest, RepliesKeepTheirOrderWithWireTiming)
{
    // 9600 baud with even parity.
    sim->setWireTiming(9600, SimParity::Even, 1.0);
    client.send(ReadRegisters(1, 0x0B00, 4));
    client.send(ReadRegisters(1, 0x0A30, 2));
    client.send(ReadRegisters(1, 0x0B04, 3));
    // 13 + 9 + 11: the three replies must arrive whole and in the order sent.
    const QByteArray received = client.readExactly(13 + 9 + 11);
    ASSERT_EQ(received.size(), 33);
    EXPECT_TRUE(ReplyCrcValid(received.left(13)));
    EXPECT_TRUE(ReplyCrcValid(received.mid(13, 9)));
    EXPECT_TRUE(ReplyCrcValid(received.mid(22)));
}

// With wire timing a frame is on the line for its wire time (8 bytes at 9600 baud: about
// 9 ms): a port whose speed changes under it (a program that closes its port at once puts
// back the settings it found) loses it; the same frame with its wire time waited out first
// reaches the load.
TEST_F(FaultLineTest, AFrameStillOnTheLineIsLostWhenThePortIsReprogrammed)
{
    sim->setWireTiming(9600);
    // The current settings are read once so that each tcsetattr call changes only the speed.
    termios line{};
    ASSERT_EQ(::tcgetattr(client.fd(), &line), 0);
    for (const bool waitFirst : {false, true}) {
        SCOPED_TRACE(waitFirst ? "wire time waited" : "reprogrammed at once");
        // So the request count checked below covers only this pass.
        sim->clearLog();
        // The garbled count is compared as a difference from this point, so a frame garbled in the
        // first pass does not show in the second.
        const qint64 garbledBefore = sim->counters().framesGarbled;
        // Each pass starts at 9600 baud, the speed of the wire timing, because the previous pass
        // left the port at 38400.
        cfsetspeed(&line, B9600);
        ASSERT_EQ(::tcsetattr(client.fd(), TCSANOW, &line), 0);
        // A write-coil request is 8 bytes, the frame the comment above times at about 9 ms.
        client.send(WriteCoil(1, 0x0500, false));
        // 2 ms: still on the line, and the simulator has the bytes off the pty by then.
        std::this_thread::sleep_for(std::chrono::milliseconds(waitFirst ? 30 : 2));
        cfsetspeed(&line, B38400);
        ASSERT_EQ(::tcsetattr(client.fd(), TCSANOW, &line), 0);
        // 50 ms is ample time for the simulator to serve or discard the frame.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // Reprogrammed at once, the frame is counted as garbled and never served; with the wait,
        // it is served and nothing is garbled.
        EXPECT_EQ(sim->requestCount(), waitFirst ? 1 : 0);
        EXPECT_EQ(sim->counters().framesGarbled - garbledBefore, waitFirst ? 0 : 1);
    }
}

class PortRemovalTest : public SimLineTest {
protected:
    SimConfig makeConfig() const override
    {
        SimConfig c;
        // The symlink goes into the test's own temporary directory.
        c.linkPath = dir.filePath(QStringLiteral("ttyLOAD"));
        return c;
    }
    // QTemporaryDir removes the directory and what is left in it when the fixture is destroyed.
    QTemporaryDir dir;
};

TEST_F(PortRemovalTest, PortVanishesAndComesBackAtTheSameSymlink)
{
    const QString link = sim->portPath();
    ASSERT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), sim->ptyPath());
    ASSERT_EQ(transact(ReadRegisters(1, 0x0B00, 4), 13).size(), 13);

    sim->removePortFor(400);
    // Removing the port hangs up the client's open descriptor.
    EXPECT_TRUE(client.waitForHangUp(3000)) << "the open port must fail like a pulled adapter";
    ASSERT_TRUE(Eventually([&] { return !QFileInfo(link).isSymLink(); }));
    EXPECT_FALSE(sim->isPortPresent());

    ASSERT_TRUE(Eventually([&] { return sim->isPortPresent(); }));
    ASSERT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), sim->ptyPath());
    // The hung-up descriptor cannot be reused, so the port is reopened through the symlink.
    client.close();
    ASSERT_TRUE(client.open(link));
    EXPECT_EQ(transact(ReadRegisters(1, 0x0B00, 4), 13).size(), 13);

    sim->stop();
    // QFileInfo::exists follows the link and is false for a dangling one, so isSymLink is checked
    // as well.
    EXPECT_FALSE(QFileInfo(link).exists() || QFileInfo(link).isSymLink()) << "stop removes the symlink";
}

TEST_F(PortRemovalTest, ExistingFileIsNeverReplacedBySymlink)
{
    sim->stop();
    const QString path = dir.filePath(QStringLiteral("precious"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("keep me");
    file.close();
    SimConfig c;
    c.linkPath = path;
    // Its link path names an existing regular file.
    LoadSimulator other(c);
    QString error;
    EXPECT_FALSE(other.start(&error));
    EXPECT_FALSE(error.isEmpty());
    // Start fails with an error message and leaves the file as it was, not a symlink.
    EXPECT_FALSE(QFileInfo(path).isSymLink());
}

}  // namespace
