// How the slave cuts its byte stream into frames, and the wire times it waits for.

#include "link/codec/FrameCodec.h"
#include "sim/RtuFramer.h"
#include "sim/WireTiming.h"
#include "tests/sim/SimTestSupport.h"

namespace {

TEST(RtuFramer, CutsFramesAndDropsWhatFitsNone)
{
    // An 8-byte read request.
    const QByteArray read = ReadRegisters(1, 0x0B00, 4);
    // Three registers, the 1 and the float's two words, make a 15-byte write frame, later fed as
    // pieces of 3, 5 and 7 bytes.
    const QByteArray block = WriteRegisters(1, 0x0A00, QList<quint16>{1} + FloatWords(2.0f));
    // Function 0x2B has no length the framer knows, so the frame is taken as the first run whose
    // CRC checks.
    const QByteArray unknown = Frame(QByteArray::fromHex("012B0E01"));
    QByteArray badCrc = read;
    // Flipping a bit of the last CRC byte spoils the frame; the framer drops it and still finds
    // the read after it.
    badCrc[7] = char(badCrc[7] ^ 0x40);
    struct Case { const char* what; QList<QByteArray> chunks; QList<QByteArray> frames; bool leftover; };
    const Case cases[] = {
        {"one frame", {read}, {read}, false},
        {"two frames in one chunk", {read + block}, {read, block}, false},
        {"a frame in three pieces", {block.left(3), block.mid(3, 5), block.mid(8)}, {block}, false},
        {"noise before a frame", {QByteArray::fromHex("AA55") + read}, {read}, false},
        {"bad CRC, then a good frame", {badCrc + read}, {read}, false},
        {"unknown function: first CRC-valid run", {unknown}, {unknown}, false},
        {"half a frame waits", {read.left(5)}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RtuFramer framer;
        QList<QByteArray> frames;
        for (const QByteArray& chunk : c.chunks)
            frames += framer.feed(chunk);
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(framer.hasPendingBytes(), c.leftover);
    }
}

TEST(RtuFramer, SilenceEndsAPartialFrameButKeepsAHiddenOne)
{
    RtuFramer framer;
    const QByteArray read = ReadRegisters(1, 0x0B00, 4);
    // A write header whose byte count promises 200 more bytes hides a whole read request.
    const QByteArray torn = QByteArray::fromHex("01100A00006FC8");
    EXPECT_TRUE(framer.feed(torn + read).isEmpty());
    // At silence the framer gives up waiting for the header's 200 bytes, drops its 7 bytes and
    // recovers the read buried in them.
    EXPECT_EQ(framer.flushAtSilence(), QList<QByteArray>{read});
    EXPECT_FALSE(framer.hasPendingBytes());
    EXPECT_EQ(framer.discardedBytes(), torn.size());

    // After the silence the next frame is found at once.
    EXPECT_TRUE(framer.feed(read.left(3)).isEmpty());
    // Three bytes are no frame, so the silence yields nothing.
    EXPECT_TRUE(framer.flushAtSilence().isEmpty());
    EXPECT_EQ(framer.feed(read), QList<QByteArray>{read});
}

TEST(WireTiming, ReplyWaitsForRequestGapTurnaroundAndReply)
{
    // Times use 11 bits per character, so one character takes 11000 / baud ms, for example about
    // 1.146 ms at 9600 baud.
    struct Case { int baud; double gapMs, replyAfterMs; };
    const Case cases[] = {
        {9600, 3.5 * 11000.0 / 9600, (8 + 3.5 + 13) * 11000.0 / 9600 + 2.0},
        {19200, 3.5 * 11000.0 / 19200, (8 + 3.5 + 13) * 11000.0 / 19200 + 2.0},
        {115200, 1.75, 21 * 11000.0 / 115200 + 1.75 + 2.0},   // gap fixed above 19200 baud
        {0, 0.0, 0.0},                                         // no emulation
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.baud);
        EXPECT_NEAR(FrameGapMs(c.baud), c.gapMs, 1e-9);
        // The turnaround passed is 2 ms, or 0 for baud 0, where every time is 0.
        EXPECT_NEAR(ReplyDueAfterMs(8, 13, c.baud, c.baud ? 2.0 : 0.0), c.replyAfterMs, 1e-9);
    }
    // One round trip is 21 characters plus one gap, about 28.07 ms at 9600 baud, so about 35.6
    // trips a second.
    EXPECT_NEAR(WireRoundTripsPerSecondLimit(8, 13, 9600), 1000.0 / ((21 + 3.5) * 11000.0 / 9600), 1e-9);
    EXPECT_EQ(WireRoundTripsPerSecondLimit(8, 13, 0), 0.0);
}

}  // namespace
