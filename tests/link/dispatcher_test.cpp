// The reply dispatcher fed chunk by chunk, without a port: reassembly, the CRC rule,
// decoding of every reply kind, the readings pipeline and the link flags.
#include "LinkTestSupport.h"

#include "link/LoadLink.h"
#include "link/ReplyDecoder.h"
#include "link/RequestFrames.h"

#include <QSignalSpy>

using namespace linktest;

namespace {

// Each test drives a LoadLink with no port by setting the request globals and pushing bytes
// straight into CommLoadReceiveData.
class Dispatcher : public LinkFixture {
protected:
    void SetUp() override
    {
        LinkFixture::SetUp();
        link = std::make_unique<LoadLink>();
        link->TimerTXRX.stop();   // the lamp phases are driven by hand below
    }
    void TearDown() override
    {
        link.reset();
        LinkFixture::TearDown();
    }
    // Delivers `reply` while a request of `kind` is outstanding.
    void Answer(quint8 kind, const QByteArray& reply)
    {
        // These globals are set the way sending a request sets them: this kind is outstanding and
        // no reply has arrived yet.
        AwaitingReply = kind;
        ReplyReceived = false;
        link->CommLoadReceiveData(reply);
    }

    std::unique_ptr<LoadLink> link;
};

// The reply carries 12.5 and 1.0 as big-endian floats, followed by the CRC low byte first.
// Decoding derives power 12.5 × 1 and resistance 12.5 / 1. It also clears the request, sets
// ReplyReceived and CommOK, empties RxBuffer and stops both timers.
TEST_F(Dispatcher, ReadingReplyGivesAllFourValuesAndEndsTheRequest)
{
    QSignalSpy readings(link.get(), &LoadLink::readingDecoded);
    QSignalSpy status(link.get(), &LoadLink::statusBarChanged);
    // Both timers are started so the test can see the reply stop them.
    link->TimerCommTimeOut.start();
    link->TimerCommState.start();

    Answer(RequestKind::Readings, Raw({0x01, 0x03, 0x08, 0x41, 0x48, 0x00, 0x00, 0x3F, 0x80, 0x00, 0x00, 0x95, 0xD3}));

    EXPECT_DOUBLE_EQ(LoadStatus.Voltage, 12.5);
    EXPECT_DOUBLE_EQ(LoadStatus.Current, 1.0);
    EXPECT_DOUBLE_EQ(LoadStatus.Power, 12.5);
    EXPECT_DOUBLE_EQ(LoadStatus.Resistance, 12.5);
    EXPECT_EQ(readings.count(), 1);
    EXPECT_EQ(AwaitingReply, 0);
    EXPECT_TRUE(ReplyReceived);
    EXPECT_TRUE(CommOK);
    EXPECT_TRUE(RxBuffer.isEmpty());
    EXPECT_FALSE(link->TimerCommTimeOut.isActive());
    EXPECT_FALSE(link->TimerCommState.isActive());
    EXPECT_EQ(link->StatusBarCommText(), QStringLiteral("通信正常"));
    // statusBarChanged fires once, for CommOK turning true.
    EXPECT_EQ(status.count(), 1);

    // The same state again changes no status text.
    Answer(RequestKind::Readings, FloatsReply({12.5, 1.0}));
    EXPECT_EQ(status.count(), 1);
}

// Each split covers the 13-byte reply in a different way. Decoding happens only when the last
// chunk completes the frame, giving resistance 24 / 2 = 12.
TEST_F(Dispatcher, ReplySplitIntoChunksIsDecodedOnceAfterTheLastChunk)
{
    const QByteArray reply = FloatsReply({24.0, 2.0});
    const QList<QList<int>> splits = {{5, 8}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {12, 1}, {6, 7}};
    for (const QList<int>& split : splits) {
        // The voltage and the spy are reset for each split, so every pass proves its own decoding.
        LoadStatus.Voltage = 0;
        QSignalSpy readings(link.get(), &LoadLink::readingDecoded);
        AwaitingReply = RequestKind::Readings;
        int at = 0;
        for (int size : split) {
            EXPECT_EQ(readings.count(), 0) << "decoded before byte " << at;
            link->CommLoadReceiveData(reply.mid(at, size));
            at += size;
        }
        EXPECT_EQ(readings.count(), 1);
        EXPECT_DOUBLE_EQ(LoadStatus.Voltage, 24.0);
        EXPECT_DOUBLE_EQ(LoadStatus.Resistance, 12.0);
        EXPECT_EQ(AwaitingReply, 0);
    }
}

TEST_F(Dispatcher, ResistanceNeedsAtLeastATenthOfAMilliampere)
{
    struct Case { double current; double resistance; };
    const Case cases[] = {{0.00005, 0.0}, {-1.0, 0.0}, {0.0, 0.0}, {0.0002, 10.0 / double(0.0002f)}, {0.0001, 0.0} /* 0.0001 as a float is just below */, {4.0, 2.5}};
    for (const Case& c : cases) {
        Answer(RequestKind::Readings, FloatsReply({10.0, c.current}));
        // The tolerance scales with the value, since 10 / 0.0002f is about 50000.
        EXPECT_NEAR(LoadStatus.Resistance, c.resistance, 1e-6 * std::max(1.0, c.resistance)) << c.current;
        EXPECT_NEAR(LoadStatus.Power, 10.0 * float(c.current), 1e-9) << c.current;
    }
}

// Mode codes 1 to 4 become CC, CV, CW and CR. Code 26 sets ShortCircuit and keeps the previous
// mode, while code 9 keeps the previous mode without a short. The model code 24 in byte 8 sets the
// index, name and ratings, and modelIdentified fires once per reply.
TEST_F(Dispatcher, ModeCodesOfTheLoadBecomeTheProgramsModes)
{
    struct Case { quint8 code; quint8 modeBefore; quint8 mode; bool shortCircuit; };
    const Case cases[] = {
        {1, ModeCV, ModeCC, false}, {2, ModeCC, ModeCV, false}, {3, ModeCC, ModeCW, false},
        {4, ModeCC, ModeCR, false}, {26, ModeCW, ModeCW, true}, {9, ModeCR, ModeCR, false},
    };
    for (const Case& c : cases) {
        LoadStatus.Mode = c.modeBefore;
        // ShortCircuit is preset to the opposite of the expected value, so each case proves that
        // it is written.
        LoadStatus.ShortCircuit = !c.shortCircuit;
        QSignalSpy identified(link.get(), &LoadLink::modelIdentified);
        Answer(RequestKind::ModeAndModel, ModeModelReply(c.code, 24));
        EXPECT_EQ(LoadStatus.Mode, c.mode) << int(c.code);
        EXPECT_EQ(LoadStatus.ShortCircuit, c.shortCircuit) << int(c.code);
        EXPECT_EQ(LoadStatus.ModelIndex, 24);
        EXPECT_EQ(LoadStatus.ModelName, QStringLiteral("KX-37"));
        EXPECT_EQ(SystemPara.RatedVoltage, 500);
        EXPECT_EQ(identified.count(), 1);
    }
    // Model code 200 is read as an unsigned byte. It is stored as 200, and being unlisted, it
    // gives an empty name.
    Answer(RequestKind::ModeAndModel, ModeModelReply(1, 200));
    EXPECT_EQ(LoadStatus.ModelIndex, 200) << "the model code is an unsigned byte";
    EXPECT_TRUE(LoadStatus.ModelName.isEmpty());
}

// Coil bits 0x01, 0x02, 0x04 and 0x08 are OC, OV, OP and OT, and 0x30 sets both RV and Unreg. Only
// OC, OV and OP switch the input off and emit inputSwitchedOffByProtection.
TEST_F(Dispatcher, ProtectionFlagsAndTheInputSwitchedOff)
{
    struct Case { quint8 bits; bool oc, ov, op, ot, rv, unreg; bool inputOff; };
    const Case cases[] = {
        {0x02, false, true, false, false, false, false, true},   // OV
        {0x01, true, false, false, false, false, false, true},   // OC
        {0x04, false, false, true, false, false, false, true},   // OP
        {0x08, false, false, false, true, false, false, false},  // OT only
        {0x30, false, false, false, false, true, true, false},   // RV and Unreg
        {0x00, false, false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        // The input is turned on before each case so a switch-off is visible.
        LoadStatus.InputOn = true;
        QSignalSpy switchedOff(link.get(), &LoadLink::inputSwitchedOffByProtection);
        Answer(RequestKind::Protection, CoilsReply(c.bits));
        EXPECT_EQ(LoadStatus.OC, c.oc) << int(c.bits);
        EXPECT_EQ(LoadStatus.OV, c.ov) << int(c.bits);
        EXPECT_EQ(LoadStatus.OP, c.op) << int(c.bits);
        EXPECT_EQ(LoadStatus.OT, c.ot) << int(c.bits);
        EXPECT_EQ(LoadStatus.RV, c.rv) << int(c.bits);
        EXPECT_EQ(LoadStatus.Unreg, c.unreg) << int(c.bits);
        EXPECT_EQ(LoadStatus.InputOn, !c.inputOff) << int(c.bits);
        EXPECT_EQ(switchedOff.count(), c.inputOff ? 1 : 0) << int(c.bits);
    }
}

TEST_F(Dispatcher, SwitchAndInputCoils)
{
    Answer(RequestKind::SwitchStates, CoilsReply(0x09));   // remote, sense, lock coil off
    EXPECT_TRUE(LoadStatus.Remote);
    EXPECT_TRUE(LoadStatus.RWLock) << "the lock coil is off, so local keys are allowed";
    EXPECT_TRUE(LoadStatus.Sense);
    // 0x02 sets only the lock coil, so Remote, RWLock and Sense all read false. RWLock is the
    // inverse of that coil.
    Answer(RequestKind::SwitchStates, CoilsReply(0x02));
    EXPECT_FALSE(LoadStatus.Remote);
    EXPECT_FALSE(LoadStatus.RWLock);
    EXPECT_FALSE(LoadStatus.Sense);

    // Only bit 0 sets the input state: 0xFE has every other bit set and still reads as off.
    Answer(RequestKind::InputState, CoilsReply(0x01));
    EXPECT_TRUE(LoadStatus.InputOn);
    Answer(RequestKind::InputState, CoilsReply(0xFE));
    EXPECT_FALSE(LoadStatus.InputOn);
}

// The load sends its limits in the order CC, CV, CW and its presets in the order I, V, P, R. Both
// replies emit modeRefreshRequested, and capacity emits capacityDecoded.
TEST_F(Dispatcher, LimitsPresetsAndCapacityInTheLoadsOrder)
{
    QSignalSpy refresh(link.get(), &LoadLink::modeRefreshRequested);
    Answer(RequestKind::Limits, FloatsReply({30.0, 120.0, 150.0}));
    EXPECT_DOUBLE_EQ(SystemPara.CC.MAX, 30.0);
    EXPECT_DOUBLE_EQ(SystemPara.CV.MAX, 120.0);
    EXPECT_DOUBLE_EQ(SystemPara.CW.MAX, 150.0);
    EXPECT_EQ(refresh.count(), 1);

    Answer(RequestKind::Presets, FloatsReply({1.5, 12.0, 40.0, 8.0}));
    EXPECT_DOUBLE_EQ(LoadStatus.PresetI, 1.5);
    EXPECT_DOUBLE_EQ(LoadStatus.PresetV, 12.0);
    EXPECT_DOUBLE_EQ(LoadStatus.PresetP, 40.0);
    EXPECT_DOUBLE_EQ(LoadStatus.PresetR, 8.0);
    EXPECT_EQ(refresh.count(), 2);

    QSignalSpy capacity(link.get(), &LoadLink::capacityDecoded);
    Answer(RequestKind::Capacity, FloatsReply({2.25}));
    EXPECT_DOUBLE_EQ(LoadStatus.Capacity, 2.25);
    EXPECT_EQ(capacity.count(), 1);
}

// Frames with a valid CRC from this load but with the wrong function, or too few registers for the
// kind, still end the request. No values are written and no reading is emitted.
TEST_F(Dispatcher, ValidFramesOfTheWrongKindEndTheRequestButChangeNothing)
{
    struct Case { const char* what; quint8 kind; QByteArray frame; };
    const Case cases[] = {
        {"coils while readings outstanding", RequestKind::Readings, CoilsReply(0x3F)},
        {"write echo", RequestKind::Write, FrameWithCrc({0x01, 0x05, 0x05, 0x00, 0xFF, 0x00})},
        {"registers too short for readings", RequestKind::Readings, FloatsReply({99.0})},
        {"registers too short for presets", RequestKind::Presets, FloatsReply({99.0, 99.0, 99.0})},
        {"write-registers echo", RequestKind::Limits, FrameWithCrc({0x01, 0x10, 0x0A, 0x00, 0x00, 0x01})},
        {"unknown function", RequestKind::Readings, FrameWithCrc({0x01, 0x04, 0x08, 1, 2, 3, 4, 5, 6, 7, 8})},
    };
    for (const Case& c : cases) {
        // A snapshot is taken so that sample fields can be compared after each frame.
        const LoadStatusStru before = LoadStatus;
        const double ccMax = SystemPara.CC.MAX;
        QSignalSpy readings(link.get(), &LoadLink::readingDecoded);
        Answer(c.kind, c.frame);
        EXPECT_EQ(AwaitingReply, 0) << c.what;
        EXPECT_TRUE(ReplyReceived) << c.what;
        EXPECT_EQ(LoadStatus.Voltage, before.Voltage) << c.what;
        EXPECT_EQ(LoadStatus.PresetI, before.PresetI) << c.what;
        EXPECT_EQ(LoadStatus.OC, before.OC) << c.what;
        EXPECT_EQ(SystemPara.CC.MAX, ccMax) << c.what;
        EXPECT_EQ(readings.count(), 0) << c.what;
    }
}

// Frames that pass the CRC but come from another slave address, or whose byte count does not match
// their length, are discarded. The buffer is emptied and the request stays outstanding with CommOK
// still false.
TEST_F(Dispatcher, FramesOfAnotherSlaveOrWithACountThatDoesNotFitAreDroppedLikeNoise)
{
    const QByteArray foreign[] = {
        FrameWithCrc({0x07, 0x10, 0x0A, 0x00, 0x00, 0x01}),                            // slave 7's write echo
        FrameWithCrc({0x07, 0x03, 0x08, 0x41, 0x48, 0, 0, 0x3F, 0x80, 0, 0}),          // slave 7's reading
        FrameWithCrc({0x01, 0x03, 0x09, 0x41, 0x48, 0, 0, 0x3F, 0x80, 0, 0}),          // count says 9, 8 follow
        FrameWithCrc({0x01, 0x01, 0x01, 0x01, 0x00}),                                  // a coil byte too many
        FrameWithCrc({0x01, 0x05, 0x05, 0x00, 0xFF}),                                  // a short write echo
    };
    for (const QByteArray& frame : foreign) {
        SCOPED_TRACE(frame.toHex().toStdString());
        QSignalSpy readings(link.get(), &LoadLink::readingDecoded);
        Answer(RequestKind::Readings, frame);
        EXPECT_EQ(AwaitingReply, RequestKind::Readings) << "the request is still outstanding";
        EXPECT_FALSE(ReplyReceived);
        EXPECT_FALSE(CommOK);
        EXPECT_TRUE(RxBuffer.isEmpty());
        EXPECT_EQ(readings.count(), 0);
        // The load's own reply that follows is taken.
        link->CommLoadReceiveData(FloatsReply({24.0, 2.0}));
        EXPECT_EQ(readings.count(), 1);
        EXPECT_DOUBLE_EQ(LoadStatus.Voltage, 24.0);
        // CommOK is cleared again so the next frame's check that it stays false means something.
        CommOK = false;
    }
    // Another LoadAddress: address 1 is now the foreign one.
    SystemPara.LoadAddress = 2;
    Answer(RequestKind::Readings, FloatsReply({5.0, 1.0}));
    EXPECT_FALSE(ReplyReceived);
}

// A frame with a bad CRC, an exception reply with function 0x83, and a valid reply behind two
// noise bytes are all kept unchanged in RxBuffer with the request still outstanding. Only
// TimerCommTimeOutTimer clears the request and stops the timer.
TEST_F(Dispatcher, BadFramesWaitInTheBufferUntilTheTimeOutFreesTheLine)
{
    QByteArray corrupted = FloatsReply({12.0, 1.0});
    // XOR with 0x40 flips one bit of the last byte, which is the CRC high byte.
    corrupted[corrupted.size() - 1] = char(quint8(corrupted.back()) ^ 0x40);
    const QByteArray exception = FrameWithCrc({0x01, 0x83, 0x02});
    const QByteArray noisyReply = Raw({0x00, 0x55}) + FloatsReply({12.0, 1.0});
    for (const QByteArray& bad : {corrupted, exception, noisyReply}) {
        LoadStatus.Voltage = 0;
        link->TimerCommTimeOut.start();
        Answer(RequestKind::Readings, bad);
        EXPECT_EQ(AwaitingReply, RequestKind::Readings);
        EXPECT_FALSE(ReplyReceived);
        EXPECT_EQ(RxBuffer, bad) << "kept for the next chunk";
        EXPECT_EQ(LoadStatus.Voltage, 0.0);

        link->TimerCommTimeOutTimer();
        EXPECT_EQ(AwaitingReply, 0);
        EXPECT_FALSE(link->TimerCommTimeOut.isActive());
        RxBuffer.clear();   // what the next send does
    }
}

// With no request outstanding, a valid reply sets ReplyReceived and CommOK but is not decoded, so
// the voltage stays 0.
TEST_F(Dispatcher, LateReplyAfterItsTimeOutRevivesTheLinkWithoutDecoding)
{
    CommOK = false;
    AwaitingReply = 0;   // the time-out has freed the line
    link->CommLoadReceiveData(FloatsReply({50.0, 5.0}));
    EXPECT_TRUE(ReplyReceived);
    EXPECT_TRUE(CommOK);
    EXPECT_EQ(LoadStatus.Voltage, 0.0);
}

// outageGap fires only when CommOK was false and the reply is a readings or mode-and-model reply.
// Protection and capacity replies never trigger it, and neither does a reading taken while the
// link is already up.
TEST_F(Dispatcher, OutageGapMarksTheFirstReadingOrModelReplyAfterALostLink)
{
    struct Case { bool commOk; quint8 kind; QByteArray reply; bool gap; };
    const Case cases[] = {
        {false, RequestKind::Readings, FloatsReply({1.0, 1.0}), true},
        {false, RequestKind::ModeAndModel, ModeModelReply(1, 24), true},
        {false, RequestKind::Protection, CoilsReply(0), false},
        {false, RequestKind::Capacity, FloatsReply({1.0}), false},
        {true, RequestKind::Readings, FloatsReply({1.0, 1.0}), false},
    };
    for (const Case& c : cases) {
        CommOK = c.commOk;
        QSignalSpy gap(link.get(), &LoadLink::outageGap);
        Answer(c.kind, c.reply);
        EXPECT_EQ(gap.count(), c.gap ? 1 : 0) << int(c.kind) << " link ok " << c.commOk;
    }
}

// batteryReadingDecoded and scanSampleStep fire for each readings reply only while
// BatteryTestRunning and ScanSampleRequest are set. Both flags are set here, so both replies emit.
TEST_F(Dispatcher, ReadingsReachTheBatteryWindowAndTheScanWhileTheyRun)
{
    QSignalSpy battery(link.get(), &LoadLink::batteryReadingDecoded);
    QSignalSpy scan(link.get(), &LoadLink::scanSampleStep);
    Answer(RequestKind::Readings, FloatsReply({12.0, 1.0}));
    EXPECT_EQ(battery.count(), 0);
    EXPECT_EQ(scan.count(), 0);

    BatteryTestRunning = true;
    ScanSampleRequest = true;
    Answer(RequestKind::Readings, FloatsReply({12.0, 1.0}));
    Answer(RequestKind::Readings, FloatsReply({12.0, 1.0}));
    EXPECT_EQ(battery.count(), 2);
    EXPECT_EQ(scan.count(), 2);
    Answer(RequestKind::Capacity, FloatsReply({1.0}));
    EXPECT_EQ(battery.count(), 2) << "only readings feed the battery plot";
}

// 300 noise bytes with no request outstanding leave the buffer empty, and the next reply decodes
// normally.
TEST_F(Dispatcher, EndlessNoiseDoesNotPileUp)
{
    link->CommLoadReceiveData(QByteArray(300, char(0x55)));
    EXPECT_TRUE(RxBuffer.isEmpty());
    Answer(RequestKind::Readings, FloatsReply({7.0, 1.0}));
    EXPECT_DOUBLE_EQ(LoadStatus.Voltage, 7.0);
}

// DecodeReply is called with an explicit tick, every 30 ms from 1030 to 4000, which makes 100
// readings. The first tick at least 500 ms after 1000 is 1030 + 16 × 30 = 1510. After that, the
// 500 ms wait lands every 17 × 30 = 510 ms: 1510, 2020, 2530, 3040 and 3550, while 4060 lies past
// the end.
TEST(PlotThinning, ReadingsEvery30MsGiveAPlotSampleEveryHalfSecond)
{
    ResetSharedState();
    SystemPara.CurveTrackRate = 0.5;
    LastPlotTick = 1000;
    PlotSampleAtOnce = false;   // the last sample was taken at tick 1000
    const QByteArray reply = FloatsReply({10.0, 1.0});
    QList<quint32> sampleTicks;
    int readings = 0;
    for (quint32 now = 1030; now <= 4000; now += 30) {
        const DecodedReply decoded = DecodeReply(reply, RequestKind::Readings, now);
        readings += decoded.Reading;
        if (decoded.PlotSampleDue)
            sampleTicks << now;
    }
    EXPECT_EQ(readings, 100);
    ASSERT_EQ(sampleTicks.size(), 5);
    for (int i = 0; i < sampleTicks.size(); ++i)
        EXPECT_EQ(sampleTicks[i], 1510u + quint32(i) * 510u) << "first tick at least 500 ms after the last";
    // DecodeReply writes each sample's tick into LastPlotTick.
    EXPECT_EQ(LastPlotTick, sampleTicks.back());
    ResetSharedState();
}

// A sample is due when the unsigned difference now − last reaches rate × 1000 ms. At 0.02 s, 20 ms
// is due and 19 ms is not. Across the wrap, 10 − 0xFFFFFFF0 is 26 and 2 − 0xFFFFFFF0 is 18.
TEST(PlotThinning, TickDifferenceIsTakenUnsignedAcrossTheWrap)
{
    struct Case { quint32 now, last; double rate; bool due; };
    const Case cases[] = {
        {20, 0, 0.02, true},
        {19, 0, 0.02, false},
        {10, 0xFFFFFFF0u, 0.02, true},    // 26 ms across the wrap
        {2, 0xFFFFFFF0u, 0.02, false},    // 18 ms across the wrap
        {499, 0, 0.5, false},
        {500, 0, 0.5, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsPlotSampleDue(c.now, c.last, c.rate), c.due) << c.now << " " << c.last;
}

// The readingDecoded and plotSampleDue spies check that a plot sample follows a reading only when
// one is due.
TEST_F(Dispatcher, PlotSamplesFollowReadingsOnlyWhenDue)
{
    QSignalSpy samples(link.get(), &LoadLink::plotSampleDue);
    QSignalSpy readings(link.get(), &LoadLink::readingDecoded);
    SystemPara.CurveTrackRate = 86400;   // a day: never due within this test
    LastPlotTick = TickCountMs();
    PlotSampleAtOnce = false;            // a sample was just taken
    for (int i = 0; i < 3; ++i)
        Answer(RequestKind::Readings, FloatsReply({1.0, 1.0}));
    EXPECT_EQ(readings.count(), 3);
    EXPECT_EQ(samples.count(), 0);
    // A 20 ms rate with the last sample a second back makes the next reading due, and its sample
    // carries the same tick as the reading.
    SystemPara.CurveTrackRate = 0.02;
    LastPlotTick = TickCountMs() - 1000;
    Answer(RequestKind::Readings, FloatsReply({1.0, 1.0}));
    EXPECT_EQ(samples.count(), 1);
    EXPECT_EQ(samples.at(0).at(0).toUInt(), readings.at(3).at(0).toUInt()) << "same tick for both";
}

} // namespace
