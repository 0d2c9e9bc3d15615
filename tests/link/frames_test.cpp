// The exact bytes every request builder puts on the line, read from the master side of
// a pseudo-terminal the link has opened as its port; and the send routine's steps.
#include "LinkTestSupport.h"
#include "RawPty.h"

#include "link/LoadLink.h"
#include "link/RequestFrames.h"

#include <QSignalSpy>
#include <QTimer>
#include <functional>

using namespace linktest;

namespace {

class Frames : public LinkFixture {
protected:
    void SetUp() override
    {
        LinkFixture::SetUp();
        ASSERT_TRUE(pty.IsValid());
        SystemPara.CommPort = pty.SlavePath() + QStringLiteral(" (pty)");
        link = std::make_unique<LoadLink>();
        // Stopping TimerTXRX keeps the link's own cyclic requests off the line, so each ReadBytes
        // below sees only the frames of the call under test.
        link->TimerTXRX.stop();
        QString error;
        // OpenCommPort is asserted to open the pty from a port name that carries text after the
        // path, as set two lines up; every test here relies on that port being open.
        ASSERT_TRUE(link->OpenCommPort(&error)) << error.toStdString();
    }
    void TearDown() override
    {
        link.reset();   // before the pty goes, so the port does not see it vanish
        LinkFixture::TearDown();
    }

    // Declared before link, so the link is destroyed ahead of the pty even if TearDown's reset
    // were left out.
    RawPty pty;
    std::unique_ptr<LoadLink> link;
};

// One builder call, the complete bytes it must put on the line and the reply kind it must leave
// pending.
struct BuilderCase {
    const char* name;
    // Each call passes a wait of 0, so the builder returns right after writing and nothing answers
    // it.
    std::function<void(LoadLink&)> send;
    QByteArray expected;   // every frame the builder sends, in order
    quint8 kind;           // AwaitingReply afterwards
};

TEST_F(Frames, EveryBuilderSendsItsExactFrames)
{
    // Floats travel as big-endian IEEE 754: 12.5 is 41 48 00 00, 10 is 41 20 00 00 and 1 is 3F 80
    // 00 00. A few frames give their CRC bytes literally, which checks FrameWithCrc against fixed
    // values. The lock coil is inverted: allowing local keys writes the coil off. Limits take
    // voltage before current as arguments, but the wire carries 30 A (41 F0), then 120 V (42 F0),
    // then 150 W (43 16).
    const BuilderCase cases[] = {
        {"read mode and model", [](LoadLink& l) { l.SendLoadReadModeAndMODEL(0); },
         Raw({0x01, 0x03, 0x0B, 0x04, 0x00, 0x03, 0x46, 0x2E}), 1},
        {"read readings", [](LoadLink& l) { l.SendLoadReadUI(0); },
         Raw({0x01, 0x03, 0x0B, 0x00, 0x00, 0x04, 0x46, 0x2D}), 2},
        {"read limits", [](LoadLink& l) { l.SendLoadReadVCPMAX(0); },
         FrameWithCrc({0x01, 0x03, 0x0A, 0x34, 0x00, 0x06}), 3},
        {"read presets", [](LoadLink& l) { l.SendLoadReadPreSetVCRP(0); },
         FrameWithCrc({0x01, 0x03, 0x0A, 0x01, 0x00, 0x08}), 4},
        {"read switch coils", [](LoadLink& l) { l.SendLoadReadRemoteRWLockSenseState(0); },
         FrameWithCrc({0x01, 0x01, 0x05, 0x00, 0x00, 0x04}), 5},
        {"read protection coils", [](LoadLink& l) { l.SendLoadReadOVOCOPOTRVUNREGState(0); },
         FrameWithCrc({0x01, 0x01, 0x05, 0x20, 0x00, 0x06}), 6},
        {"read input coil", [](LoadLink& l) { l.SendLoadReadOutputState(0); },
         FrameWithCrc({0x01, 0x01, 0x05, 0x10, 0x00, 0x01}), 7},
        {"read capacity", [](LoadLink& l) { l.SendLoadReadBatteryCapacity(0); },
         FrameWithCrc({0x01, 0x03, 0x0A, 0x30, 0x00, 0x02}), 8},
        {"remote on", [](LoadLink& l) { l.SendLoadSetRemoteState(true, 0); },
         Raw({0x01, 0x05, 0x05, 0x00, 0xFF, 0x00, 0x8C, 0xF6}), 255},
        {"remote off", [](LoadLink& l) { l.SendLoadSetRemoteState(false, 0); },
         FrameWithCrc({0x01, 0x05, 0x05, 0x00, 0x00, 0x00}), 255},
        {"local keys allowed: lock coil off", [](LoadLink& l) { l.SendLoadSetRWLockState(true, 0); },
         FrameWithCrc({0x01, 0x05, 0x05, 0x01, 0x00, 0x00}), 255},
        {"local keys locked: lock coil on", [](LoadLink& l) { l.SendLoadSetRWLockState(false, 0); },
         FrameWithCrc({0x01, 0x05, 0x05, 0x01, 0xFF, 0x00}), 255},
        {"trigger on", [](LoadLink& l) { l.SendLoadSetTriggerState(true, 0); },
         FrameWithCrc({0x01, 0x05, 0x05, 0x02, 0xFF, 0x00}), 255},
        {"sense on, then command 41", [](LoadLink& l) { l.SendLoadSetSenseState(true, 0, 0); },
         FrameWithCrc({0x01, 0x05, 0x05, 0x03, 0xFF, 0x00})
             + FrameWithCrc({0x01, 0x10, 0x0A, 0x00, 0x00, 0x01, 0x02, 0x00, 41}), 255},
        {"input on command", [](LoadLink& l) { l.SendLoadWriteCMD(42, 0); },
         FrameWithCrc({0x01, 0x10, 0x0A, 0x00, 0x00, 0x01, 0x02, 0x00, 42}), 255},
        {"CV value 12.5 then command 2", [](LoadLink& l) { l.SendLoadWriteXRAMFloat(0x0A03, 2, 12.5, 0, 0); },
         FrameWithCrc({0x01, 0x10, 0x0A, 0x03, 0x00, 0x02, 0x04, 0x41, 0x48, 0x00, 0x00})
             + FrameWithCrc({0x01, 0x10, 0x0A, 0x00, 0x00, 0x01, 0x02, 0x00, 0x02}), 255},
        {"float with code 0 sends no command", [](LoadLink& l) { l.SendLoadWriteXRAMFloat(0x0A07, 0, 1.0, 0, 0); },
         FrameWithCrc({0x01, 0x10, 0x0A, 0x07, 0x00, 0x02, 0x04, 0x3F, 0x80, 0x00, 0x00}), 255},
        {"CC block carries command 1 and the value", [](LoadLink& l) { l.SendLoadWriteCCBlock(0, 10.0); },
         FrameWithCrc({0x01, 0x10, 0x0A, 0x00, 0x00, 0x03, 0x06, 0x00, 0x01, 0x41, 0x20, 0x00, 0x00}), 255},
        {"limits 120 V 30 A 150 W go current first, then command 41",
         [](LoadLink& l) { l.SendLoadSetVCPMAX(0, 0, 120, 30, 150); },
         FrameWithCrc({0x01, 0x10, 0x0A, 0x34, 0x00, 0x06, 0x0C, 0x41, 0xF0, 0x00, 0x00, 0x42, 0xF0, 0x00, 0x00, 0x43,
                  0x16, 0x00, 0x00})
             + FrameWithCrc({0x01, 0x10, 0x0A, 0x00, 0x00, 0x01, 0x02, 0x00, 41}), 255},
        {"battery voltage and capacity", [](LoadLink& l) { l.SendLoadSetBatteryVoltageCapacity(0, 10.0, 1.0); },
         FrameWithCrc({0x01, 0x10, 0x0A, 0x2E, 0x00, 0x04, 0x08, 0x41, 0x20, 0x00, 0x00, 0x3F, 0x80, 0x00, 0x00}), 255},
        {"dynamic block in wire order, trigger 2, then command 25",
         [](LoadLink& l) { l.SendLoadSetDynamicModePara(2, 0, 1.0, 10.0, 0.5, 2.0, 12.5, -1.0, 0); },
         FrameWithCrc({0x01, 0x10, 0x0A, 0x21, 0x00, 0x0D, 0x1A,
                  0x3F, 0x80, 0x00, 0x00,    // level A 1
                  0x40, 0x00, 0x00, 0x00,    // level B 2
                  0x41, 0x20, 0x00, 0x00,    // width A 10
                  0x41, 0x48, 0x00, 0x00,    // width B 12.5
                  0x3F, 0x00, 0x00, 0x00,    // rising 0.5
                  0xBF, 0x80, 0x00, 0x00,    // falling -1
                  0x00, 0x02})
             + FrameWithCrc({0x01, 0x10, 0x0A, 0x00, 0x00, 0x01, 0x02, 0x00, 25}), 255},
    };
    for (const BuilderCase& c : cases) {
        // Cleared before each call, so the check after it proves that this builder set the kind: 1
        // to 8 for the reads and 255 for every write.
        AwaitingReply = 0;
        c.send(*link);
        // Reads exactly as many bytes as the case expects; the Drain check below then fails if the
        // builder sent anything more.
        const QByteArray sent = pty.ReadBytes(int(c.expected.size()));
        EXPECT_EQ(sent.toHex(' '), c.expected.toHex(' ')) << c.name;
        EXPECT_EQ(AwaitingReply, c.kind) << c.name;
        EXPECT_TRUE(pty.Drain(5).isEmpty()) << c.name << ": nothing more";
    }
}

TEST_F(Frames, DynamicTriggerModesOtherThanOneAndTwoGoOutAsZero)
{
    // Modes 1 and 2 reach the wire unchanged; 0, 5 and -1 all go out as 0.
    for (const auto& [mode, onWire] : {std::pair{0, 0}, {1, 1}, {2, 2}, {5, 0}, {-1, 0}}) {
        link->SendLoadSetDynamicModePara(mode, 0, 1, 1, 1, 1, 1, 1, 0);
        // The dynamic frame is 7 header bytes, 26 data bytes and 2 CRC bytes, 35 in all, followed
        // by the 11-byte command frame. The trigger register comes after six floats, at offset 7 +
        // 24 = 31.
        const QByteArray sent = pty.ReadBytes(35 + 11);
        ASSERT_EQ(sent.size(), 46);
        EXPECT_EQ(quint8(sent[31]), 0x00) << mode;
        EXPECT_EQ(quint8(sent[32]), onWire) << mode;
        // Checks the CRC over the first 35 bytes only, which is the dynamic frame alone.
        EXPECT_TRUE(CheckCrc(sent, 35));
    }
}

TEST_F(Frames, AddressIsTheLoadAddressAtTheMomentOfBuilding)
{
    // Changed after the link was built; both frames must still carry 7, so the address is read
    // when each frame is built.
    SystemPara.LoadAddress = 7;
    link->SendLoadReadUI(0);
    link->SendLoadWriteCMD(43, 0);
    const QByteArray sent = pty.ReadBytes(8 + 11);
    EXPECT_EQ(sent.toHex(' '), (FrameWithCrc({0x07, 0x03, 0x0B, 0x00, 0x00, 0x04})
                                + FrameWithCrc({0x07, 0x10, 0x0A, 0x00, 0x00, 0x01, 0x02, 0x00, 43})).toHex(' '));
}

TEST_F(Frames, SendArmsTheSupervisionAndWaitsForTheReply)
{
    // Stale input and a reply flag left set from earlier: the send must clear both, or the wait
    // below could end at once on old state.
    RxBuffer = QByteArray("stale");
    ReplyReceived = true;

    // The reply comes 20 ms after the request; a wait of up to two seconds ends with it.
    QTimer::singleShot(20, [this] { pty.Write(FloatsReply({12.5, 2.0})); });
    // With a wait of 2000 the call blocks until the reply 20 ms later has been decoded, so
    // everything checked below is already settled when it returns.
    link->SendLoadReadUI(2000);

    EXPECT_TRUE(ReplyReceived);
    EXPECT_EQ(AwaitingReply, 0);
    EXPECT_DOUBLE_EQ(LoadStatus.Voltage, 12.5);
    // Resistance is derived from the reading: 12.5 V / 2.0 A = 6.25.
    EXPECT_DOUBLE_EQ(LoadStatus.Resistance, 6.25);
    EXPECT_TRUE(RxBuffer.isEmpty());
    EXPECT_EQ(pty.ReadAvailable(), Raw({0x01, 0x03, 0x0B, 0x00, 0x00, 0x04, 0x46, 0x2D}));

    // Unanswered: the time-out is restarted by the send, the link-loss detector only kept.
    RxBuffer = QByteArray("stale");
    link->TimerCommState.start();
    link->TimerCommTimeOut.start();
    DelayMs(100);
    link->SendLoadReadUI(0);
    EXPECT_TRUE(RxBuffer.isEmpty()) << "every send starts a fresh reply";
    EXPECT_FALSE(ReplyReceived);
    EXPECT_EQ(AwaitingReply, RequestKind::Readings);
    EXPECT_TRUE(link->TimerCommTimeOut.isActive());
    EXPECT_TRUE(link->TimerCommState.isActive());
    // Both were started together, 200 ms apart in length. Restarting the time-out at the
    // send, at least 100 ms later, while the detector counts on, brings their remaining
    // times at least 100 ms closer; however long the machine took meanwhile.
    const int apart = link->TimerCommState.remainingTime() - link->TimerCommTimeOut.remainingTime();
    // The 2 ms allow for timer rounding. For example, if the send came 130 ms after both timers
    // started, their remaining times are about 200 − 130 = 70 ms apart.
    EXPECT_LE(apart, 100 + 2) << "the time-out was not restarted by the send, or the detector was";
}

TEST_F(Frames, ZeroWaitReturnsAtOnceAndTheReplyIsDispatchedLater)
{
    // With a wait of 0 the call returns before any reply, leaving the request pending.
    link->SendLoadReadUI(0);
    EXPECT_FALSE(ReplyReceived);
    EXPECT_EQ(AwaitingReply, RequestKind::Readings);
    EXPECT_EQ(pty.ReadBytes(8).size(), 8);

    QSignalSpy readings(link.get(), &LoadLink::readingDecoded);
    pty.Write(FloatsReply({3.0, 1.5}));
    // The reply is decoded later from the event loop; the spy's wait runs that loop until
    // readingDecoded fires. 3.0 V / 1.5 A gives a resistance of 2.0.
    ASSERT_TRUE(readings.wait(2000));
    EXPECT_TRUE(ReplyReceived);
    EXPECT_DOUBLE_EQ(LoadStatus.Resistance, 2.0);
}

TEST_F(Frames, ReplyTimeOutFreesTheLineAfterThreeHundredMilliseconds)
{
    link->SendLoadReadUI(0);
    ASSERT_EQ(AwaitingReply, RequestKind::Readings);
    WaitReply(2000);   // ends when the time-out clears AwaitingReply
    EXPECT_EQ(AwaitingReply, 0);
    EXPECT_FALSE(ReplyReceived);
    // The time-out timer is not left running once it has ended the request.
    EXPECT_FALSE(link->TimerCommTimeOut.isActive());
}

TEST(FramesAtShutdown, ReturnToLocalControlReachesTheLineWhenTheLinkIsDestroyedAtOnce)
{
    // The shutdown sends "remote off" without waiting, and the window with its link
    // goes right after: the frame must not die in the port's write buffer.
    ResetSharedState();
    RawPty pty;
    ASSERT_TRUE(pty.IsValid());
    SystemPara.CommPort = pty.SlavePath();
    {
        // The link lives only inside this block. It is destroyed right after a send that does not
        // wait, which is the shutdown order the test reproduces.
        LoadLink link;
        ASSERT_TRUE(link.OpenCommPort());
        link.SendLoadSetRemoteState(false, 0);
    }
    // Exactly the one "remote off" frame must have arrived on the master side, and nothing else.
    EXPECT_EQ(pty.ReadAvailable().toHex(' '), FrameWithCrc({0x01, 0x05, 0x05, 0x00, 0x00, 0x00}).toHex(' '));
    ResetSharedState();
}

} // namespace
