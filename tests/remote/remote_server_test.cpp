// The server on a real loopback socket with a recording instrument: clients keep their
// own error queues, messages of several clients are executed one at a time, and a
// client that sends too much, binary bytes or nothing for too long is ended alone.
#include "FakeInstrument.h"
#include "ScpiTestClient.h"
#include "remote/RemoteServer.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

class RemoteServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.SetLimits({4, 1024, 0});
        ASSERT_TRUE(server.Listen(QHostAddress::LocalHost, 0));
        QObject::connect(&server, &RemoteServer::clientEnded, [this](const QString&, const QString& reason) { ended << reason; });
    }

    bool Connect(ScpiTestClient& client)
    {
        const int before = server.ClientCount();
        return client.Connect(server.Port())
            && DelayMsUntil([&] { return server.ClientCount() == before + 1; }, 3000);
    }

    FakeInstrument instrument;
    RemoteServer server{instrument};
    QStringList ended;
};

TEST_F(RemoteServerTest, ListensOnLoopbackAndAnswersLineByLine)
{
    EXPECT_EQ(server.Address(), QHostAddress(QHostAddress::LocalHost));
    ScpiTestClient client;
    ASSERT_TRUE(Connect(client));
    // Two messages in one packet, a message split over two packets, CR LF line ends.
    client.Send("*IDN?\nMEAS:VOLT?\r\nMEAS:");
    EXPECT_EQ(client.ReadLine(), "Taurex,T-150,,0.1.0");
    EXPECT_EQ(client.ReadLine(), "12.5");
    client.Send("CURR?\n");
    EXPECT_EQ(client.ReadLine(), "1.25");
}

TEST_F(RemoteServerTest, EachClientHasItsOwnErrorQueue)
{
    ScpiTestClient first, second;
    ASSERT_TRUE(Connect(first));
    ASSERT_TRUE(Connect(second));
    first.SendLine(QStringLiteral("FOO"));
    second.SendLine(QStringLiteral("CURR 99"));
    EXPECT_TRUE(first.Query(QStringLiteral("SYST:ERR?")).startsWith("-113,"));
    EXPECT_TRUE(second.Query(QStringLiteral("SYST:ERR?")).startsWith("-222,"));
    EXPECT_EQ(first.Query(QStringLiteral("SYST:ERR?")), "0,\"No error\"");
    EXPECT_EQ(second.Query(QStringLiteral("SYST:ERR?")), "0,\"No error\"");
}

// A write that waits for the load runs events: the other client's message waits for it
// instead of running in the middle of it.
TEST_F(RemoteServerTest, MessagesOfTwoClientsRunOneAtATime)
{
    ScpiTestClient first, second;
    ASSERT_TRUE(Connect(first));
    ASSERT_TRUE(Connect(second));
    bool inWrite = false;
    int overlaps = 0;
    instrument.DuringWrite = [&] {
        if (inWrite)
            ++overlaps;
        inWrite = true;
        DelayMs(30);
        inWrite = false;
    };
    for (int i = 0; i < 5; ++i) {
        first.SendLine(QStringLiteral("CURR %1").arg(i));
        second.SendLine(QStringLiteral("VOLT %1").arg(i));
    }
    EXPECT_EQ(first.Query(QStringLiteral("*OPC?"), 5000), "1");
    EXPECT_EQ(second.Query(QStringLiteral("*OPC?"), 5000), "1");
    EXPECT_EQ(overlaps, 0);
    QStringList currents, voltages;
    for (const QString& w : instrument.Writes) {
        if (w.startsWith("SetLevel 2"))
            currents << w;
        if (w.startsWith("SetLevel 1"))
            voltages << w;
    }
    EXPECT_EQ(currents, (QStringList{"SetLevel 2 0", "SetLevel 2 1", "SetLevel 2 2", "SetLevel 2 3", "SetLevel 2 4"}));
    EXPECT_EQ(voltages.size(), 5);
}

TEST_F(RemoteServerTest, BadClientIsEndedAloneAndNothingItSentRuns)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* reason;
    };
    const std::vector<Case> cases{
        {"long line", QByteArray(1025, 'A'), "longer than 1024 bytes"},
        {"long line with an end", QByteArray("CURR 1;") + QByteArray(1100, ' ') + '\n', "longer than 1024 bytes"},
        {"NUL byte", QByteArray("INP ON\0\n", 8), "binary data"},
        {"escape", QByteArray("\x1b[2JINP ON\n"), "binary data"},
        {"not UTF-8", QByteArray("INP ON \xff\xfe\n"), "not UTF-8"},
    };
    ScpiTestClient bystander;
    ASSERT_TRUE(Connect(bystander));
    for (const Case& c : cases) {
        ended.clear();
        ScpiTestClient bad;
        ASSERT_TRUE(Connect(bad)) << c.name;
        bad.Send(c.bytes);
        EXPECT_TRUE(bad.WaitClosed()) << c.name;
        ASSERT_EQ(ended.size(), 1) << c.name;
        EXPECT_TRUE(ended[0].contains(QLatin1String(c.reason))) << c.name << " " << ended[0].toStdString();
        EXPECT_TRUE(DelayMsUntil([&] { return server.ClientCount() == 1; }, 3000)) << c.name;
        EXPECT_EQ(bystander.Query(QStringLiteral("MEAS:VOLT?")), "12.5") << c.name;
    }
    EXPECT_TRUE(instrument.Writes.isEmpty());
}

TEST_F(RemoteServerTest, SilentClientIsEndedAfterTheIdleTimeOut)
{
    server.SetLimits({4, 1024, 300});
    ScpiTestClient silent, talking;
    ASSERT_TRUE(Connect(silent));
    ASSERT_TRUE(Connect(talking));
    // The talking client keeps itself alive; the silent one is ended.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(talking.Query(QStringLiteral("MEAS:CURR?")), "1.25");
        DelayMs(50);
    }
    EXPECT_TRUE(silent.WaitClosed());
    ASSERT_FALSE(ended.isEmpty());
    EXPECT_TRUE(ended[0].startsWith("silent for"));
    EXPECT_EQ(talking.socket.state(), QAbstractSocket::ConnectedState);
}

TEST_F(RemoteServerTest, AtMostFourClients)
{
    std::vector<std::unique_ptr<ScpiTestClient>> clients;
    for (int i = 0; i < 4; ++i) {
        clients.push_back(std::make_unique<ScpiTestClient>());
        ASSERT_TRUE(Connect(*clients.back()));
    }
    ScpiTestClient fifth;
    fifth.Connect(server.Port());
    EXPECT_TRUE(fifth.WaitClosed());
    EXPECT_EQ(server.ClientCount(), 4);
    ASSERT_EQ(ended.size(), 1);
    EXPECT_TRUE(ended[0].startsWith("refused"));
    // A place that frees up can be taken again.
    clients.pop_back();
    ASSERT_TRUE(DelayMsUntil([&] { return server.ClientCount() == 3; }, 3000));
    ScpiTestClient again;
    ASSERT_TRUE(Connect(again));
    EXPECT_EQ(again.Query(QStringLiteral("*IDN?")), "Taurex,T-150,,0.1.0");
}

// A client that goes away in the middle of a message: the part it sent is never run,
// and when the last client is gone the load is given back.
TEST_F(RemoteServerTest, DisconnectMidMessageRunsNothingAndGivesTheLoadBack)
{
    auto client = std::make_unique<ScpiTestClient>();
    ASSERT_TRUE(Connect(*client));
    client->Send("INP ON;CURR 1");
    DelayMs(50);
    client.reset();
    ASSERT_TRUE(DelayMsUntil([&] { return server.ClientCount() == 0; }, 3000));
    EXPECT_TRUE(instrument.Writes.isEmpty());
    EXPECT_EQ(instrument.Gone, 1);
    EXPECT_TRUE(ended.isEmpty());
}

TEST_F(RemoteServerTest, ListeningOnATakenPortFailsWithAReason)
{
    FakeInstrument other;
    RemoteServer second(other);
    QString error;
    EXPECT_FALSE(second.Listen(QHostAddress::LocalHost, server.Port(), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(second.IsListening());
}

} // namespace
