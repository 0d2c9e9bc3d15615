// How each request ends, as the caller and the link's listeners learn it: done, time-out,
// the load's refusal with its code, dropped; a request sent from inside another one's wait
// goes on the line only after that one has ended; every frame is reported with its time.
#include "SimLinkFixture.h"

#include "link/RequestResult.h"

#include <QDateTime>
#include <QSerialPort>
#include <QSignalSpy>
#include <QTimer>

using namespace linktest;

namespace {

class RequestResults : public SimLink {};

TEST_F(RequestResults, EachRequestEndsAsDoneTimeOutExceptionOrDropped)
{
    ASSERT_TRUE(Connect());
    TakeTheLine();
    EXPECT_EQ(link->SendLoadWriteCMD(42, 300), (RequestOutcome{RequestResult::Done, 0}));

    // An unknown command: the load answers with exception 03 (illegal value). The request
    // still ends only by its time-out, but as a refusal with the load's code.
    QSignalSpy ended(link.get(), &LoadLink::requestEnded);
    EXPECT_EQ(link->SendLoadWriteCMD(99, 1000), (RequestOutcome{RequestResult::Exception, 0x03}));
    ASSERT_EQ(sim->requests().size(), 2);
    EXPECT_EQ(sim->requests().last().exception, 0x03);
    ASSERT_EQ(ended.count(), 1);
    EXPECT_EQ(ended.at(0).at(1).value<RequestOutcome>().result, RequestResult::Exception);

    // Silence: a time-out.
    sim->setUnplugged(true);
    EXPECT_EQ(link->SendLoadWriteCMD(42, 1000).result, RequestResult::TimedOut);
    sim->setUnplugged(false);

    // A wait shorter than the reply: still open for the caller, ended later.
    sim->delayReplies(150, 1);
    EXPECT_EQ(link->SendLoadWriteCMD(42, 0).result, RequestResult::Pending);
    EXPECT_TRUE(DelayMsUntil([&] { return link->LastOutcome().result == RequestResult::Done; }, 3000));

    // A closed port sends nothing.
    link->CommLoad()->close();
    EXPECT_EQ(link->SendLoadWriteCMD(42, 300).result, RequestResult::Dropped);
}

TEST_F(RequestResults, ASendFromInsideAWaitGoesOutAfterTheOuterRequestHasEnded)
{
    ASSERT_TRUE(Connect());
    TakeTheLine();
    sim->delayReplies(120);
    RequestOutcome inner;
    // A handler that runs inside the outer request's wait and sends (as a remote client's
    // command arriving meanwhile does).
    QTimer::singleShot(20, link.get(), [&] { inner = link->SendLoadWriteCMD(43, 400); });
    const RequestOutcome outer = link->SendLoadWriteCMD(42, 400);
    ASSERT_TRUE(DelayMsUntil([&] { return inner.result != RequestResult::Dropped; }, 3000));
    EXPECT_EQ(outer.result, RequestResult::Done) << "the outer request was not overwritten";
    EXPECT_EQ(inner.result, RequestResult::Done);

    const QList<SimRequest> log = sim->requests();
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[0].commandCode, 42);
    EXPECT_EQ(log[1].commandCode, 43);
    // The inner frame reached the load only after the outer one's reply had left it.
    EXPECT_GE(log[1].timeMs, log[0].timeMs + 120 - 1);
}

TEST_F(RequestResults, EveryFrameSentAndReceivedIsReportedWithItsTime)
{
    ASSERT_TRUE(Connect());
    TakeTheLine();
    QSignalSpy sent(link.get(), &LoadLink::frameSent);
    QSignalSpy received(link.get(), &LoadLink::frameReceived);
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    link->SendLoadReadUI(300);
    link->SendLoadWriteCMD(99, 1000);   // refused: a 5-byte exception reply
    const qint64 after = QDateTime::currentMSecsSinceEpoch();

    ASSERT_EQ(sent.count(), 2);
    EXPECT_EQ(sent.at(0).at(0).toByteArray(), sim->requests().at(0).raw);
    EXPECT_EQ(sent.at(1).at(0).toByteArray(), sim->requests().at(1).raw);
    ASSERT_EQ(received.count(), 2);
    EXPECT_EQ(received.at(0).at(0).toByteArray().size(), 13);
    const QByteArray refusal = received.at(1).at(0).toByteArray();
    EXPECT_EQ(refusal.size(), 5);
    EXPECT_EQ(quint8(refusal[1]), 0x90);
    EXPECT_EQ(ExceptionReplyCode(refusal), 0x03);
    for (const QSignalSpy* spy : {&sent, &received})
        for (const QList<QVariant>& args : *spy) {
            EXPECT_GE(args.at(1).toLongLong(), before);
            EXPECT_LE(args.at(1).toLongLong(), after);
        }
}

} // namespace
