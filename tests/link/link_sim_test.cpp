// The link against the simulated load, as the load sees it: the start-up sequence, the
// polling pattern, the stored baud rate, and the faults the link has to survive.
#include "LinkTestSupport.h"
#include "SimLinkFixture.h"

#include "app/SystemParaFile.h"
#include "app/Waits.h"
#include "link/LoadLink.h"
#include "link/RequestFrames.h"
#include "sim/LoadSimulator.h"

#include <QElapsedTimer>
#include <QSerialPort>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <functional>

using namespace linktest;

namespace {

// One request in a short form: R = read registers, C = read coils, W = write a coil
// (+ on, - off), M = write registers, K = command code.
QString Describe(const SimRequest& r)
{
    // The start address becomes four upper-case, zero-padded hex digits, so a start of 0x500 gives
    // "0500" and a coil read there reads "C0500".
    const QString start = QStringLiteral("%1").arg(r.start, 4, 16, QLatin1Char('0')).toUpper();
    switch (r.function) {
    case 0x03: return QStringLiteral("R") + start;
    case 0x01: return QStringLiteral("C") + start;
    // The Modbus coil-on value 0xFF00 gives "+". Any other value gives "-", and so does a request
    // with no values, since QList::value returns 0 out of range.
    case 0x05: return QStringLiteral("W") + start + (r.values.value(0) == 0xFF00 ? QStringLiteral("+") : QStringLiteral("-"));
    case 0x10:
        // A one-register write to the command register shows its command code in decimal, as
        // "K41", instead of "M" plus the address. A multi-register write starting there still
        // shows as "M".
        if (r.start == LoadMap::RegCommand && r.count == 1)
            return QStringLiteral("K%1").arg(r.commandCode);
        return QStringLiteral("M") + start;
    // A function code not listed above shows as "?" plus the code in decimal, so 0x06 would read
    // "?6".
    default: return QStringLiteral("?%1").arg(r.function);
    }
}

// Keeps the load's request order, so the tests can compare slices of the log with mid() against
// expected sequences.
QStringList Describe(const QList<SimRequest>& requests)
{
    QStringList out;
    for (const SimRequest& r : requests)
        out << Describe(r);
    return out;
}


// These four reads follow the model read and the remote-on coil write in every start-up. Several
// tests append them to the expected sequence, so the order is stated once.
const QStringList kStartUpReads = {QStringLiteral("R0A34"), QStringLiteral("R0A01"), QStringLiteral("C0500"),
                                   QStringLiteral("C0510")};

// The poll rule checked here: of the polls counted from 1, each n with n % 20 == 5 reads coils at
// 0520, and every other poll reads registers at 0B00.
TEST_F(SimLink, StartUpSequenceThenPollingWithProtectionOnceInTwenty)
{
    // The state is set before connecting so that the start-up reads return exactly these
    // set-points and limits, which the checks below compare against LoadStatus and SystemPara.
    sim->editState([](SimLoadState& s) {
        s.mode = SimMode::CV;
        s.setCurrent = 1.5f;
        s.setVoltage = 12.0f;
        s.setPower = 40.0f;
        s.setResistance = 8.0f;
        s.sense = true;
        s.panelLocked = false;
        s.currentLimit = 20.0f;
        s.voltageLimit = 100.0f;
        s.powerLimit = 250.0f;
    });
    sim->setInputOn(true);
    QSignalSpy switches(link.get(), &LoadLink::switchStatesRead);
    QSignalSpy battery(link.get(), &LoadLink::batteryButtonEnabled);
    QSignalSpy identified(link.get(), &LoadLink::modelIdentified);

    ASSERT_TRUE(Connect());
    // Six start-up requests plus 25 polls. The wait must cover poll 25, the second poll that falls
    // on the once-in-twenty rule.
    ASSERT_TRUE(sim->waitForRequests(6 + 25, 5000));

    const QStringList log = Describe(sim->requests());
    EXPECT_EQ(log.mid(0, 6), (QStringList{QStringLiteral("R0B04"), QStringLiteral("W0500+")} + kStartUpReads));
    QStringList polls;
    // With n from 1 to 25, only n = 5 and n = 25 give 20-remainder 5, so the expected list has the
    // coil read in positions 5 and 25 and register reads everywhere else.
    for (int n = 1; n <= 25; ++n)
        polls << (n % 20 == 5 ? QStringLiteral("C0520") : QStringLiteral("R0B00"));
    EXPECT_EQ(log.mid(6, 25), polls);

    EXPECT_EQ(LoadStatus.ModelIndex, 24);
    EXPECT_EQ(LoadStatus.Mode, ModeCV);
    EXPECT_TRUE(LoadStatus.Remote);
    EXPECT_TRUE(LoadStatus.Sense);
    EXPECT_TRUE(LoadStatus.RWLock);
    EXPECT_TRUE(LoadStatus.InputOn);
    EXPECT_DOUBLE_EQ(LoadStatus.PresetI, 1.5);
    EXPECT_DOUBLE_EQ(LoadStatus.PresetV, 12.0);
    EXPECT_DOUBLE_EQ(LoadStatus.PresetP, 40.0);
    EXPECT_DOUBLE_EQ(LoadStatus.PresetR, 8.0);
    EXPECT_DOUBLE_EQ(SystemPara.CC.MAX, 20.0);
    EXPECT_DOUBLE_EQ(SystemPara.CV.MAX, 100.0);
    EXPECT_DOUBLE_EQ(SystemPara.CW.MAX, 250.0);
    EXPECT_EQ(SystemPara.RatedPower, 300.0);
    EXPECT_GT(LoadStatus.Voltage, 0.0) << "readings arrive";
    EXPECT_EQ(identified.count(), 1);
    EXPECT_EQ(switches.count(), 1);
    // The battery button is first disabled and then enabled during one start-up, so exactly two
    // emissions are expected, in that order.
    ASSERT_EQ(battery.count(), 2);
    EXPECT_FALSE(battery.at(0).at(0).toBool());
    EXPECT_TRUE(battery.at(1).at(0).toBool());
    EXPECT_EQ(link->StatusBarCommText(), QStringLiteral("Comm Successful"));
    EXPECT_EQ(link->StatusBarModelText(), QStringLiteral("Model: KX-37 DC Electronic Load"));
    EXPECT_EQ(link->StatusBarSystemText(), QStringLiteral("Working Normally"));
    EXPECT_TRUE(sim->state().remote);
    EXPECT_TRUE(m_messages.isEmpty());
}

// Each request wakes the program once, for its reply: the frame goes to the device
// without a write notifier, whose switching on and off cost the event loop two rounds
// per request and made it poll for the port's writability 100 times a second.
TEST_F(SimLink, PolledFramesGoOutWholeWithoutAWriteNotifierRound)
{
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(sim->waitForRequests(10, 5000));
    // Counts socket-activation events aimed at write-type notifiers anywhere in the application.
    // It returns false so the events are still delivered, and it only observes them.
    struct WriteWakes : QObject {
        int count = 0;
        bool eventFilter(QObject* receiver, QEvent* event) override
        {
            if (event->type() == QEvent::SockAct)
                if (auto* notifier = qobject_cast<QSocketNotifier*>(receiver); notifier && notifier->type() == QSocketNotifier::Write)
                    ++count;
            return false;
        }
    } writeWakes;
    // The filter is installed only after ten requests, so the port's opening and the start-up are
    // not counted, only steady polling.
    qApp->installEventFilter(&writeWakes);
    const int before = sim->requestCount();
    QSignalSpy replies(link.get(), &LoadLink::frameReceived);
    ASSERT_TRUE(sim->waitForRequests(before + 20, 5000));
    qApp->removeEventFilter(&writeWakes);
    EXPECT_EQ(writeWakes.count, 0);
    EXPECT_EQ(link->CommLoad()->bytesToWrite(), 0);
    // Every frame arrived whole: the load understood and answered each one.
    EXPECT_GE(replies.count(), 19);
}

TEST_F(SimLink, LimitsAreWrittenBeforeTheyAreReadWhenRequestedOnALiveLink)
{
    ASSERT_TRUE(Connect());
    TakeTheLine();

    SystemPara.CV.MAX = 90;
    SystemPara.CC.MAX = 12.5;
    SystemPara.CW.MAX = 200;
    WriteLimitsOnConnect = true;
    ASSERT_TRUE(Connect());
    EXPECT_FALSE(WriteLimitsOnConnect);

    const QList<SimRequest> requests = sim->requests();
    // The limits write (M0A34) and the command after it come before the start-up reads, so the
    // later read of the limits returns the values just written.
    EXPECT_EQ(Describe(requests).mid(0, 8),
              (QStringList{QStringLiteral("R0B04"), QStringLiteral("W0500+"), QStringLiteral("M0A34"),
                           QStringLiteral("K41")} + kStartUpReads));
    ASSERT_GE(requests.size(), 3);
    // Request 2 is the limits write. Each float takes two registers, so the values sit at register
    // offsets 0, 2 and 4: current, voltage, then power.
    EXPECT_FLOAT_EQ(requests[2].floatAt(0), 12.5f) << "current first";
    EXPECT_FLOAT_EQ(requests[2].floatAt(2), 90.0f);
    EXPECT_FLOAT_EQ(requests[2].floatAt(4), 200.0f);
    EXPECT_DOUBLE_EQ(SystemPara.CC.MAX, 12.5) << "read back from the load";
    EXPECT_FLOAT_EQ(sim->state().voltageLimit, 90.0f);
}

TEST_F(SimLink, PollPatternDuringABatteryTestAndAnAutomaticTest)
{
    struct Case { bool battery; bool autoTest; QString odd; QString even; QString fifth; };
    const Case cases[] = {
        {true, false, QStringLiteral("R0A30"), QStringLiteral("R0B00"), QStringLiteral("R0A30")},
        {false, true, QStringLiteral("R0B00"), QStringLiteral("R0B00"), QStringLiteral("R0B00")},
    };
    for (const Case& c : cases) {
        // The run that holds the load declares how the line is polled.
        PollPlan plan;
        plan.capacityOnOddPolls = c.battery;
        plan.protectionReads = !c.autoTest;
        link->SetPollPlan(plan);
        // The counter is reset so each case's polls start again from poll 1, keeping the
        // once-in-twenty position at poll 5.
        PollCounter = 0;
        ASSERT_TRUE(Connect());
        ASSERT_TRUE(sim->waitForRequests(6 + 40, 5000));
        const QStringList polls = Describe(sim->requests()).mid(6, 40);
        for (int n = 1; n <= polls.size(); ++n) {
            // Worked for the battery case: poll 1 (odd) and poll 5 (the fifth) read 0A30, and poll
            // 2 reads 0B00. In the automatic-test case every poll reads 0B00.
            const QString expected = n % 20 == 5 ? c.fifth : (n % 2 ? c.odd : c.even);
            EXPECT_EQ(polls[n - 1], expected) << "poll " << n << " battery " << c.battery;
        }
        // The battery plan puts the capacity read on poll 5, and the automatic-test plan turns
        // protection reads off, so neither plan reads coils at 0520.
        EXPECT_FALSE(polls.contains(QStringLiteral("C0520")));
        TakeTheLine();
    }
}

TEST_F(SimLink, LowBaudOpensAt1200AndStores1200AfterConnecting)
{
    SystemPara.CommBaud = 300;
    sim->setUnplugged(true);
    link->InitCommPara();
    EXPECT_FALSE(CommOK);
    EXPECT_EQ(link->CommLoad()->baudRate(), 1200);
    EXPECT_FALSE(QFile::exists(IniPath)) << "no connection, nothing stored";

    sim->setUnplugged(false);
    // The load is unplugged at first, so the first attempt fails, and only the link's own retry
    // timer can bring CommOK back here.
    ASSERT_TRUE(DelayMsUntil([] { return CommOK && PollEnabled; }, 4000)) << "the one-second retry connects";
    // The in-memory value is overwritten before the file is read back, so 1200 can only come from
    // what was stored after connecting.
    SystemPara.CommBaud = 9600;
    ReadSystemPara();
    EXPECT_EQ(SystemPara.CommBaud, 1200);
    EXPECT_TRUE(m_messages.isEmpty());
}

TEST_F(SimLink, RepliesSplitIntoChunksAreReassembled)
{
    sim->splitReplies({3, 1, 5}, 2);
    ASSERT_TRUE(Connect());
    // The model index arrives only if the chunked start-up replies were put back together into
    // whole frames.
    EXPECT_EQ(LoadStatus.ModelIndex, 24);
    QSignalSpy readings(link.get(), &LoadLink::readingDecoded);
    ASSERT_TRUE(DelayMsUntil([&] { return readings.count() >= 10; }, 3000));
    EXPECT_TRUE(CommOK);
}

// A reply that cannot be accepted leaves the request outstanding until the 300 ms
// time-out; polling then goes on by itself.
TEST_F(SimLink, UnacceptableRepliesEndByTimeOutAndPollingResumes)
{
    struct Case { const char* what; std::function<void(LoadSimulator&)> arm; std::function<void(LoadLink&)> send; };
    const Case cases[] = {
        {"CRC error", [](LoadSimulator& s) { s.corruptNextReplies(1); }, [](LoadLink& l) { l.SendLoadReadUI(0); }},
        {"noise before the reply", [](LoadSimulator& s) { s.sendNoiseBeforeReplies(QByteArray("\x55\xAA\x01", 3), 1); },
         [](LoadLink& l) { l.SendLoadReadUI(0); }},
        {"Modbus exception", [](LoadSimulator&) {},
         [](LoadLink& l) { l.SendDataToCommPort(ReadRegistersFrame(1, 0x1234, 2), RequestKind::Readings, 0); }},
    };
    ASSERT_TRUE(Connect());
    for (const Case& c : cases) {
        TakeTheLine();
        c.arm(*sim);
        LoadStatus.Voltage = -1;
        c.send(*link);
        // The load must have answered before the test looks at the link's side. Otherwise an empty
        // RxBuffer could simply mean the reply has not been sent yet.
        ASSERT_TRUE(sim->waitFor([](const QList<SimRequest>& log) { return !log.isEmpty() && log[0].answered; }, 1000));
        // Reply bytes did arrive but were not accepted: the request stays outstanding and
        // ReplyReceived stays false.
        ASSERT_TRUE(DelayMsUntil([] { return !RxBuffer.isEmpty(); }, 2000)) << c.what << ": no reply bytes";
        EXPECT_EQ(AwaitingReply, RequestKind::Readings) << c.what;
        EXPECT_FALSE(ReplyReceived) << c.what;
        EXPECT_FALSE(RxBuffer.isEmpty()) << c.what;

        WaitReply(1000);   // the time-out frees the line
        EXPECT_EQ(AwaitingReply, 0) << c.what;
        EXPECT_EQ(LoadStatus.Voltage, -1) << c.what;

        // Polling is turned back on to show the link recovers by itself after the time-out, with
        // no other intervention.
        PollEnabled = true;
        EXPECT_TRUE(DelayMsUntil([] { return LoadStatus.Voltage > 0; }, 2000)) << c.what << ": polling resumes";
        EXPECT_TRUE(CommOK) << c.what;
    }
}

TEST_F(SimLink, LateReplyAfterItsTimeOutIsAcceptedButNotDecoded)
{
    ASSERT_TRUE(Connect());
    TakeTheLine();
    // A 500 ms delay outlasts the 300 ms time-out, so the reply can only arrive after WaitReply
    // has seen the request end.
    sim->delayReplies(500, 1);
    LoadStatus.Voltage = -1;
    link->SendLoadReadUI(0);
    WaitReply(1000);
    EXPECT_EQ(AwaitingReply, 0);
    EXPECT_FALSE(ReplyReceived);

    // The late bytes still set ReplyReceived and keep CommOK, but no reading is decoded from them.
    ASSERT_TRUE(DelayMsUntil([] { return ReplyReceived; }, 2000));
    EXPECT_TRUE(CommOK);
    EXPECT_EQ(LoadStatus.Voltage, -1) << "the kind was cleared by the time-out";
}

TEST_F(SimLink, LoadUnpluggedForTwoSecondsComesBackByItself)
{
    AutoTestRunning = true;   // every poll reads voltage and current, so the first reply back is a reading
    ASSERT_TRUE(Connect());
    QSignalSpy gap(link.get(), &LoadLink::outageGap);
    QSignalSpy readings(link.get(), &LoadLink::readingDecoded);
    sim->unplugFor(2000);

    ASSERT_TRUE(DelayMsUntil([] { return !CommOK; }, 1500));
    EXPECT_EQ(link->StatusBarCommText(), QStringLiteral("Comm Waiting..."));
    // The poll timer keeps running while the load is away, so a reply can come back without a
    // reconnection.
    EXPECT_TRUE(link->TimerAutoReadVCRP.isActive()) << "polling goes on while the load is away";
    const int readingsWhileAway = int(readings.count());

    ASSERT_TRUE(DelayMsUntil([] { return CommOK; }, 4000));
    EXPECT_EQ(link->StatusBarCommText(), QStringLiteral("Comm Successful"));
    // Exactly one outage gap is signalled for the whole two-second absence, not one per failed
    // poll.
    EXPECT_EQ(gap.count(), 1) << "the curves break once";
    ASSERT_TRUE(DelayMsUntil([&] { return readings.count() > readingsWhileAway + 5; }, 2000));
    EXPECT_TRUE(PollEnabled);
    EXPECT_TRUE(m_messages.isEmpty());
}

TEST_F(SimLink, PortPathThatVanishesWhileOpenIsReopenedByItself)
{
    ASSERT_TRUE(Connect());
    sim->removePortFor(1500);

    ASSERT_TRUE(DelayMsUntil([&] { return !link->IsPortOpen(); }, 2000));
    EXPECT_FALSE(CommOK);
    EXPECT_FALSE(PollEnabled);
    EXPECT_FALSE(link->TimerAutoReadVCRP.isActive());
    EXPECT_TRUE(link->IsReconnecting());
    EXPECT_EQ(link->StatusBarCommText(), QStringLiteral("Comm Waiting..."));
    // The log is cleared while the port is gone, so the repeated start-up appears at the very
    // start of the log.
    sim->clearLog();

    ASSERT_TRUE(DelayMsUntil([&] { return CommOK && PollEnabled && link->IsPortOpen(); }, 6000));
    EXPECT_FALSE(link->IsReconnecting());
    EXPECT_EQ(Describe(sim->requests()).mid(0, 2), (QStringList{QStringLiteral("R0B04"), QStringLiteral("W0500+")}))
        << "the start-up ran again";
    EXPECT_EQ(link->StatusBarSystemText(), QStringLiteral("Working Normally"));
    EXPECT_TRUE(m_messages.isEmpty()) << "a port that comes back is not reported";
}

TEST_F(SimLink, ClosingDuringTheStartUpLeavesTheLoadUnderPanelControl)
{
    // The window is closed while the start-up waits: the close hands the load back to
    // the panel (as the main window's shutdown does) the moment the model reply is in.
    // The rest of the start-up must not take it into remote control again, nor write
    // to it afterwards.
    ASSERT_TRUE(Connect());
    TakeTheLine();
    WriteLimitsOnConnect = true;
    // The handler runs its hand-back only once, even if modelIdentified is emitted again during
    // this start-up.
    bool closed = false;
    QObject::connect(link.get(), &LoadLink::modelIdentified, link.get(), [&] {
        if (closed)
            return;
        closed = true;
        AppClosing = true;
        PollEnabled = false;
        LoadLink::ShutdownFrames own(*link);
        link->SendLoadSetRemoteState(false, 0);
    });

    link->InitCommPara();
    ASSERT_TRUE(closed);
    // Whatever the start-up sent has reached the load once the hand-back has been
    // served and the line has stayed quiet for a while.
    sim->waitFor([](const QList<SimRequest>&) { return false; }, 500);

    const QStringList log = Describe(sim->requests());
    ASSERT_TRUE(log.contains(QStringLiteral("W0500-"))) << log.join(' ').toStdString();
    // Everything after the last remote-off write must be empty. Any limits write, command or poll
    // after it would show up here.
    EXPECT_EQ(log.mid(log.lastIndexOf(QStringLiteral("W0500-")) + 1), QStringList())
        << "nothing after the hand-back: " << log.join(' ').toStdString();
    EXPECT_FALSE(sim->state().remote);
    EXPECT_FALSE(PollEnabled);
    EXPECT_FALSE(link->TimerAutoReadVCRP.isActive());
    EXPECT_FALSE(link->TimerSetCommPara.isActive()) << "no further attempt while closing";
}

TEST_F(SimLink, SecondStartUpDuringOneIsDeferredNotInterleaved)
{
    // The settings dialog confirmed while a start-up waits for the model reply.
    int nested = 0;
    QObject::connect(link.get(), &LoadLink::modelIdentified, link.get(), [&] {
        // Only the first emission starts a second start-up from inside the first. Later emissions,
        // including the deferred one's, are only counted.
        if (nested++ == 0)
            link->InitCommPara();
    });
    ASSERT_TRUE(Connect());
    EXPECT_GE(nested, 1);
    EXPECT_EQ(Describe(sim->requests()).mid(0, 6), (QStringList{QStringLiteral("R0B04"), QStringLiteral("W0500+")} + kStartUpReads))
        << "the running start-up was not disturbed";
    // The nested request is left on the start-up timer rather than run at once, so the first
    // start-up's six requests stay contiguous.
    EXPECT_TRUE(link->TimerSetCommPara.isActive()) << "the deferred attempt follows";

    sim->clearLog();
    ASSERT_TRUE(sim->waitFor([](const QList<SimRequest>& log) {
        return Describe(log).contains(QStringLiteral("R0B04"));
    }, 3000));
    ASSERT_TRUE(DelayMsUntil([] { return CommOK && PollEnabled; }, 3000));
    const QStringList log = Describe(sim->requests());
    // The first model read after the log was cleared marks where the deferred start-up begins. The
    // six requests from there must form a full start-up sequence of their own.
    const int again = int(log.indexOf(QStringLiteral("R0B04")));
    EXPECT_EQ(log.mid(again, 6), (QStringList{QStringLiteral("R0B04"), QStringLiteral("W0500+")} + kStartUpReads));
}

} // namespace
