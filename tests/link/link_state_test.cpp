// The link without a port: a closed port sends nothing, the time-out, the link-loss
// detector, the lamps, the status texts and the "communication failed" message.
#include "LinkTestSupport.h"

#include "link/LoadLink.h"
#include "link/RequestFrames.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTimer>

using namespace linktest;

namespace {

class LinkState : public LinkFixture {
protected:
    void SetUp() override
    {
        LinkFixture::SetUp();
        link = std::make_unique<LoadLink>();
        // TimerTXRX is stopped so the lamp phases move only when a test calls TimerTXRXTimer
        // itself; the lamp tests count phases from the first such call (1, 2, 0, ...).
        link->TimerTXRX.stop();
    }
    void TearDown() override
    {
        // The link is destroyed before LinkFixture::TearDown runs, so it never outlives the
        // fixture it was built on.
        link.reset();
        LinkFixture::TearDown();
    }
    std::unique_ptr<LoadLink> link;
};

TEST_F(LinkState, ClosedPortSendsNothingChangesNoFlagAndDoesNotWait)
{
    // Set beforehand so the check after the sends shows that none of them cleared it.
    ReplyReceived = true;
    bool eventsRan = false;
    // A zero-delay single shot runs only when events are processed; if any send had entered a wait
    // loop, eventsRan would already be true at the first check.
    QTimer::singleShot(0, [&] { eventsRan = true; });

    link->SendLoadReadUI(5000);
    link->SendLoadWriteXRAMFloat(LoadMap::RegSetCV, 2, 12.5, 5000, 5000);
    link->SendDataToCommPort(ReadRegistersFrame(1, 0x0B00, 4), RequestKind::Readings, 5000);

    EXPECT_FALSE(eventsRan) << "a closed port must not enter the wait";
    EXPECT_EQ(AwaitingReply, 0);
    EXPECT_TRUE(ReplyReceived);
    EXPECT_FALSE(link->TimerCommTimeOut.isActive());
    EXPECT_FALSE(link->TimerCommState.isActive());
    // Processing events afterwards proves the single shot does fire, so the earlier false result
    // means something.
    QCoreApplication::processEvents();
    EXPECT_TRUE(eventsRan);
}

TEST_F(LinkState, PollingSendsOnlyWhenAllowedAndTheLineIsFree)
{
    // Started at 250 ms to show that one tick puts the interval back to 10 ms even while polling
    // is off.
    link->TimerAutoReadVCRP.start(250);   // a feature stretched the interval
    link->TimerAutoReadVCRPTimer();
    EXPECT_EQ(link->TimerAutoReadVCRP.interval(), 10) << "polling goes back to 10 ms";
    EXPECT_EQ(PollCounter, 0) << "polling is off";

    PollEnabled = true;
    // With polling allowed, an outstanding request still holds the poll back.
    AwaitingReply = RequestKind::Write;
    link->TimerAutoReadVCRPTimer();
    EXPECT_EQ(PollCounter, 0) << "a request is outstanding";

    AwaitingReply = 0;
    link->TimerAutoReadVCRPTimer();
    link->TimerAutoReadVCRPTimer();
    EXPECT_EQ(PollCounter, 2);

    // From qint32's maximum the next poll gives 0 instead of signed overflow.
    PollCounter = std::numeric_limits<qint32>::max();
    link->TimerAutoReadVCRPTimer();
    EXPECT_EQ(PollCounter, 0) << "the counter wraps instead of overflowing";
}

TEST_F(LinkState, LinkLossShowsCommWaitingUntilAValidReply)
{
    UILanguage = 1;
    CommOK = true;
    link->SetStatusBarComm();
    EXPECT_EQ(link->StatusBarCommText(), QStringLiteral("Comm Successful"));

    // The spy is attached after the text already reads "Comm Successful", so a count of 1 means
    // only the change to "Comm Waiting..." was announced; the second tick, with the same text,
    // adds nothing.
    QSignalSpy status(link.get(), &LoadLink::statusBarChanged);
    // The timer is started so the test can see that a tick leaves it running.
    link->TimerCommState.start();
    link->TimerCommStateTimer();
    EXPECT_FALSE(CommOK);
    EXPECT_EQ(link->StatusBarCommText(), QStringLiteral("Comm Waiting..."));
    EXPECT_TRUE(link->TimerCommState.isActive()) << "it repeats until a reply stops it";
    link->TimerCommStateTimer();
    EXPECT_EQ(status.count(), 1) << "an unchanged text is not assigned again";

    // The reply is taken only because a Readings request is outstanding; a valid one restores the
    // text and stops TimerCommState.
    AwaitingReply = RequestKind::Readings;
    link->CommLoadReceiveData(FloatsReply({1.0, 1.0}));
    EXPECT_EQ(link->StatusBarCommText(), QStringLiteral("Comm Successful"));
    EXPECT_FALSE(link->TimerCommState.isActive());
}

TEST_F(LinkState, TimeOutFreesTheLineAndDarkensTheActivityLamps)
{
    CommOK = true;
    // From phase 0, three ticks pass through phases 1, 2 and 0; at phase 0 the Rx lamp lights
    // while CommOK holds.
    for (int i = 0; i < 3; ++i)
        link->TimerTXRXTimer();   // phases 1, 2, 0
    ASSERT_EQ(TxRxPhase, 0);
    EXPECT_TRUE(link->RxLampOn());
    EXPECT_FALSE(link->TxLampOn()) << "the port is closed";

    AwaitingReply = RequestKind::Readings;
    // Started so the test can see that the time-out handler stops it.
    link->TimerCommTimeOut.start();
    link->TimerCommTimeOutTimer();
    EXPECT_EQ(AwaitingReply, 0);
    EXPECT_FALSE(link->TimerCommTimeOut.isActive());
    EXPECT_FALSE(link->RxLampOn());
}

TEST_F(LinkState, LampPhasesLightOnPhaseZeroAndGoDarkOnPhaseTwo)
{
    CommOK = true;
    QSignalSpy refresh(link.get(), &LoadLink::lampRefresh);
    std::string rx;
    // The Rx lamp state is recorded after each of six ticks, one character per tick.
    for (int i = 0; i < 6; ++i) {
        link->TimerTXRXTimer();
        rx += link->RxLampOn() ? '1' : '0';
    }
    EXPECT_EQ(rx, "001101") << "phases 1 2 0 1 2 0: on at 0, kept at 1, off at 2";
    // Two refreshes in six ticks: one for each full cycle of three phases.
    EXPECT_EQ(refresh.count(), 2);
    EXPECT_EQ(link->TimerTXRX.interval(), 150);
    EXPECT_EQ(link->TimerTXRX.timerType(), Qt::PreciseTimer);
}

TEST_F(LinkState, StatusTextsFollowTheLanguage)
{
    // Index -1 means no model, so only the prefix is shown.
    LoadStatus.ModelIndex = -1;
    link->SetStatusBarModel();
    EXPECT_EQ(link->StatusBarModelText(), QStringLiteral("负载类型: "));
    LoadStatus.ModelIndex = 24;
    LoadStatus.ModelName = QStringLiteral("KX-37");
    link->SetStatusBarModel();
    EXPECT_EQ(link->StatusBarModelText(), QStringLiteral("负载类型: KX-37可编程直流电子负载"));
    // With the link down, the system field carries the hint about what to check.
    CommOK = false;
    link->SetStatusBarComm();

    UILanguage = 1;
    // RefreshStatusTexts rebuilds every status text in the new language without SetStatusBarModel
    // or SetStatusBarComm being called again.
    link->RefreshStatusTexts();
    EXPECT_EQ(link->StatusBarModelText(), QStringLiteral("Model: KX-37 DC Electronic Load"));
    EXPECT_EQ(link->StatusBarCommText(), QStringLiteral("Comm Waiting..."));
    // While the load is silent the system field says what to check, in the language.
    EXPECT_EQ(link->StatusBarSystemText(), QStringLiteral("No answer: check the cable, port, address and baud rate"));
    UILanguage = 0;
    link->RefreshStatusTexts();
    EXPECT_EQ(link->StatusBarSystemText(), QStringLiteral("无应答：请检查电缆、端口、地址和波特率"));
}

TEST_F(LinkState, CommFailedMessageOnlyWhileTheLinkIsDown)
{
    CommOK = true;
    // While the link is up the call returns false and shows nothing.
    EXPECT_FALSE(link->MessageDlgCommFailed());
    EXPECT_TRUE(m_messages.isEmpty());

    CommOK = false;
    UILanguage = 0;
    // While the link is down each call returns true and adds one message in the current language.
    EXPECT_TRUE(link->MessageDlgCommFailed());
    UILanguage = 1;
    EXPECT_TRUE(link->MessageDlgCommFailed());
    ASSERT_EQ(m_messages.size(), 2);
    EXPECT_EQ(m_messages[0], QStringLiteral("通讯失败，请排除故障后再试！"));
    EXPECT_EQ(m_messages[1], QStringLiteral("Communction failed,please retry it after debugging."));
    EXPECT_EQ(m_messageKinds[0], MessageKind::Error);
}

TEST_F(LinkState, LinkTimersArePreciseWithTheirIntervals)
{
    struct Case { QTimer* timer; int interval; };
    // Each link timer with its expected interval; all are precise and idle right after
    // construction.
    const Case cases[] = {{&link->TimerSetCommPara, 100}, {&link->TimerAutoReadVCRP, 10},
                          {&link->TimerCommTimeOut, 300}, {&link->TimerCommState, 500}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.timer->interval(), c.interval);
        EXPECT_EQ(c.timer->timerType(), Qt::PreciseTimer);
        EXPECT_FALSE(c.timer->isActive());
    }
    // TimerSetCommPara is the only one of the four checked as single-shot.
    EXPECT_TRUE(link->TimerSetCommPara.isSingleShot());
}

} // namespace
