// The simulated load's Modbus-RTU slave at the byte boundary: bytes written to the pty,
// bytes read back.

#include "tests/sim/SimTestSupport.h"

#include <limits>

namespace {

QByteArray Hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text));
}

class ProtocolTest : public SimLineTest {};

// Each reply length is 5 bytes of framing plus the data: 8 registers give 5 + 16 = 21, and 4 or 6
// coils fit into one data byte, giving 6.
TEST_F(ProtocolTest, ReadsEveryRangeTheProgramUsesWithLengthHeaderAndCrc)
{
    struct Case { quint8 function; quint16 start, count; int replyLength; };
    const Case cases[] = {
        {0x03, 0x0A01, 8, 21}, {0x03, 0x0A30, 2, 9}, {0x03, 0x0A34, 6, 17},
        {0x03, 0x0B00, 4, 13}, {0x03, 0x0B04, 3, 11},
        {0x01, 0x0500, 4, 6},  {0x01, 0x0520, 6, 6}, {0x01, 0x0510, 1, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "function " << int(c.function) << " start 0x" << std::hex << c.start);
        const QByteArray request = c.function == 0x03 ? ReadRegisters(1, c.start, c.count) : ReadCoils(1, c.start, c.count);
        const QByteArray reply = transact(request, c.replyLength);
        ASSERT_EQ(reply.size(), c.replyLength);
        EXPECT_EQ(quint8(reply[0]), 1);
        EXPECT_EQ(quint8(reply[1]), c.function);
        // The byte-count field excludes the address, function, count and the two CRC bytes, hence
        // the reply length minus 5.
        EXPECT_EQ(quint8(reply[2]), c.replyLength - 5);
        EXPECT_TRUE(ReplyCrcValid(reply));
    }
}

TEST_F(ProtocolTest, MeasuredOverrideGivesTheExactReadingReply)
{
    sim->setMeasuredOverride(12.5f, 1.0f);
    // The expected data bytes are 12.5 and 1.0 as big-endian IEEE floats, high word first.
    EXPECT_EQ(transact(Hex("01 03 0B 00 00 04 46 2D"), 13), Hex("01 03 08 41 48 00 00 3F 80 00 00 95 D3"));
}

TEST_F(ProtocolTest, ModeAndModelReplyCarriesCodesInTheLowBytes)
{
    sim->setModelCode(24);
    command(2);   // CV
    const QByteArray reply = transact(ReadRegisters(1, 0x0B04, 3), 11);
    ASSERT_EQ(reply.size(), 11);
    // Byte 3 is the high byte and byte 4 the low byte of the first register; the mode code sits in
    // the low byte.
    EXPECT_EQ(quint8(reply[3]), 0);
    EXPECT_EQ(quint8(reply[4]), 2);    // CV
    EXPECT_EQ(quint8(reply[8]), 24);   // model
}

TEST_F(ProtocolTest, WritesAreAcknowledgedAsModbusRequires)
{
    const QByteArray coil = WriteCoil(1, 0x0500, true);
    // A single-coil write is answered by an exact copy of the request.
    EXPECT_EQ(transact(coil, 8), coil);   // echo

    const QByteArray regs = WriteRegisters(1, 0x0A03, FloatWords(12.5f));
    // A write-multiple reply is the request's first six bytes (address, function, start, count)
    // with a new CRC, 8 bytes in all.
    EXPECT_EQ(transact(regs, 8), Frame(regs.left(6)));
}

TEST_F(ProtocolTest, FloatsWrittenAreReadBackBitForBit)
{
    // Limits in the order the program writes them: current, voltage, power.
    QList<quint16> words = FloatWords(30.0f) + FloatWords(120.0f) + FloatWords(150.0f);
    // Three floats make six registers, written in one request; the 8-byte acknowledgement must
    // arrive before the read below.
    ASSERT_EQ(transact(WriteRegisters(1, 0x0A34, words), 8).size(), 8);
    const QByteArray reply = transact(ReadRegisters(1, 0x0A34, 6), 17);
    EXPECT_EQ(FloatFromReply(reply, 3), 30.0f);
    EXPECT_EQ(FloatFromReply(reply, 7), 120.0f);
    EXPECT_EQ(FloatFromReply(reply, 11), 150.0f);

    // Set values: CC, CV, CW, CR in one read.
    writeFloat(0x0A01, 1.25f);
    writeFloat(0x0A03, 13.5f);
    writeFloat(0x0A05, 40.0f);
    writeFloat(0x0A07, 8.0f);
    const QByteArray presets = transact(ReadRegisters(1, 0x0A01, 8), 21);
    EXPECT_EQ(FloatFromReply(presets, 3), 1.25f);
    EXPECT_EQ(FloatFromReply(presets, 7), 13.5f);
    EXPECT_EQ(FloatFromReply(presets, 11), 40.0f);
    EXPECT_EQ(FloatFromReply(presets, 15), 8.0f);
}

TEST_F(ProtocolTest, SwitchCoilsReadBackInTheirBits)
{
    const quint16 coils[] = {0x0500, 0x0501, 0x0502, 0x0503};
    for (int i = 0; i < 4; ++i) {
        // Each pass turns on only coil i and turns the other three off, so the bits read back must
        // be exactly 1 << i. For i = 2 that is 0b0100.
        for (quint16 c : coils)
            transact(WriteCoil(1, c, c == coils[i]), 8);
        EXPECT_EQ(readCoilBits(0x0500, 4), 1u << i) << "coil " << i;
    }
    // The state is read after the last pass, when only 0x0503 was left on.
    const SimLoadState s = sim->state();
    EXPECT_TRUE(s.sense);
    EXPECT_FALSE(s.remote);
}

TEST_F(ProtocolTest, BadRequestsGetTheExceptionARealSlaveSends)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case { const char* what; QByteArray request; quint8 function, code; };
    const Case cases[] = {
        {"write single register (not supported)", Frame(Hex("01060A000001")), 0x06, 0x01},
        {"unknown function", Frame(Hex("012B0E0100")), 0x2B, 0x01},
        {"register outside the map", ReadRegisters(1, 0x0A10, 1), 0x03, 0x02},
        {"read spanning the gap after the capacity", ReadRegisters(1, 0x0A30, 6), 0x03, 0x02},
        {"read of a write-only register", ReadRegisters(1, 0x0A21, 2), 0x03, 0x02},
        {"read of no registers", ReadRegisters(1, 0x0B00, 0), 0x03, 0x03},
        {"read of too many registers", ReadRegisters(1, 0x0B00, 126), 0x03, 0x03},
        {"coil outside the map", ReadCoils(1, 0x0504, 1), 0x01, 0x02},
        {"read of no coils", ReadCoils(1, 0x0500, 0), 0x01, 0x03},
        {"write to the input coil", WriteCoil(1, 0x0510, true), 0x05, 0x02},
        {"coil value other than FF00/0000", Frame(Hex("010505001234")), 0x05, 0x03},
        {"write to a measured register", WriteRegisters(1, 0x0B00, FloatWords(1.0f)), 0x10, 0x02},
        {"unknown command code", WriteRegisters(1, 0x0A00, {99}), 0x10, 0x03},
        {"trigger mode 5", WriteRegisters(1, 0x0A2D, {5}), 0x10, 0x03},
        {"negative set value", WriteRegisters(1, 0x0A01, FloatWords(-1.0f)), 0x10, 0x03},
        {"NaN set value", WriteRegisters(1, 0x0A03, FloatWords(nan)), 0x10, 0x03},
        {"byte count not twice the count", Frame(Hex("01 10 0A 01 00 02 02 00 00")), 0x10, 0x03},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray expected;
        // An exception reply is the address, the function with bit 0x80 set, and the code; with
        // its CRC it is 5 bytes, which is the length read.
        expected.append(char(1)).append(char(c.function | 0x80)).append(char(c.code));
        EXPECT_EQ(transact(c.request, 5), Frame(expected));
        EXPECT_EQ(sim->lastRequest().exception, c.code);
    }
}

TEST_F(ProtocolTest, RejectedWriteChangesNothingAndRunsNoCommand)
{
    writeFloat(0x0A01, 2.0f);
    // CC block with a negative current: neither the value nor command 1 may take effect.
    command(2);
    // The write is refused with function 0x10 | 0x80 = 0x90. Both the stored current and the mode,
    // which was set to CV just before, must keep their earlier values.
    const QByteArray reply = transact(WriteRegisters(1, 0x0A00, QList<quint16>{1} + FloatWords(-3.0f)), 5);
    EXPECT_EQ(quint8(reply[1]), 0x90);
    const SimLoadState s = sim->state();
    EXPECT_EQ(s.setCurrent, 2.0f);
    EXPECT_EQ(s.mode, SimMode::CV);
}

TEST_F(ProtocolTest, OnlyRequestsForItsOwnAddressAreAnswered)
{
    // Each ignored request is followed by one that is answered; the first bytes read back
    // must be that answer, so nothing came for the ignored one.
    const QByteArray answered = ReadRegisters(1, 0x0B04, 3);
    QByteArray badCrc = ReadRegisters(1, 0x0B00, 4);
    // Flipping the lowest bit of the last CRC byte leaves the frame well formed but with a CRC
    // that no longer matches.
    badCrc[badCrc.size() - 1] = char(badCrc[badCrc.size() - 1] ^ 0x01);
    struct Case { const char* what; QByteArray ignored; };
    const Case cases[] = {
        {"another address", ReadRegisters(2, 0x0B00, 4)},
        {"bad CRC", badCrc},
        {"broadcast read", ReadRegisters(0, 0x0B00, 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        client.send(c.ignored);
        const QByteArray reply = transact(answered, 11);
        ASSERT_EQ(reply.size(), 11);
        EXPECT_EQ(quint8(reply[1]), 0x03);
        // A byte count of 6 identifies the three-register answer; an answer to an ignored
        // four-register read would carry 8.
        EXPECT_EQ(quint8(reply[2]), 6);   // the mode/model reply, not a 13-byte reading
    }
    // Of the three ignored frames, only one is counted in framesForOthers.
    EXPECT_EQ(sim->counters().framesForOthers, 1);
}

TEST_F(ProtocolTest, BroadcastWriteActsWithoutAReply)
{
    client.send(WriteRegisters(0, 0x0A00, {42}));
    // No reply comes for a broadcast, so the test waits on the simulator's request count instead
    // of on the line.
    ASSERT_TRUE(sim->waitForRequests(1, 2000));
    EXPECT_FALSE(sim->lastRequest().answered);
    EXPECT_EQ(sim->lastRequest().commandCode, 42);
    EXPECT_TRUE(sim->state().inputOn);
    // The next reply read is the answer to the next request.
    EXPECT_EQ(readCoilBits(0x0510, 1), 1);
}

TEST_F(ProtocolTest, ChangedAddressIsHonoured)
{
    sim->setAddress(7);
    // After the change, this request to address 1 must go unanswered, so the first 11 bytes read
    // are the reply from address 7.
    client.send(ReadRegisters(1, 0x0B00, 4));
    const QByteArray reply = transact(ReadRegisters(7, 0x0B04, 3), 11);
    ASSERT_EQ(reply.size(), 11);
    EXPECT_EQ(quint8(reply[0]), 7);
}

TEST_F(ProtocolTest, FindsTheRequestAgainAfterGarbageOnTheLine)
{
    struct Case { const char* what; QByteArray before; };
    const Case cases[] = {
        {"noise with an unknown function", Hex("AA55FF")},
        {"a torn frame of a known function", ReadRegisters(1, 0x0B00, 4).left(5)},
        {"a single zero byte", Hex("00")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The garbage and the request go out in one write, so the slave has to find the frame
        // boundary inside a single burst.
        const QByteArray reply = transact(c.before + ReadRegisters(1, 0x0B04, 3), 11);
        ASSERT_EQ(reply.size(), 11);
        EXPECT_TRUE(ReplyCrcValid(reply));
    }
}

TEST_F(ProtocolTest, RequestArrivingInPiecesIsAssembled)
{
    // Seven header bytes, six data bytes and two CRC bytes make 15; they are sent as 4, 6 and 5
    // bytes.
    const QByteArray request = WriteRegisters(1, 0x0A00, QList<quint16>{1} + FloatWords(2.5f));   // 15-byte CC block
    client.send(request.left(4));
    client.send(request.mid(4, 6));
    client.send(request.mid(10));
    EXPECT_EQ(client.readExactly(8), Frame(request.left(6)));
    EXPECT_EQ(sim->state().setCurrent, 2.5f);
}

TEST_F(ProtocolTest, LogRecordsWhatWasServed)
{
    command(42);
    writeFloat(0x0A03, 12.5f);
    // readFloat asks for two registers, which is why the third log entry's raw bytes equal a
    // two-register read.
    readFloat(0x0B00);
    const QList<SimRequest> log = sim->requests();
    ASSERT_EQ(log.size(), 3);
    EXPECT_EQ(log[0].function, 0x10);
    EXPECT_EQ(log[0].commandCode, 42);
    EXPECT_EQ(log[1].start, 0x0A03);
    EXPECT_EQ(log[1].count, 2);
    EXPECT_EQ(log[1].floatAt(0), 12.5f);
    EXPECT_EQ(log[1].commandCode, -1);
    EXPECT_EQ(log[2].raw, ReadRegisters(1, 0x0B00, 2));
    EXPECT_TRUE(log[2].answered);
    EXPECT_LE(log[0].timeMs, log[2].timeMs);
    // Clearing the log also brings requestCount() back to 0.
    sim->clearLog();
    EXPECT_EQ(sim->requestCount(), 0);
    EXPECT_TRUE(sim->requests().isEmpty());
}

}  // namespace
