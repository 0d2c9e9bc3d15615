// The server on a real loopback socket with a recording instrument: clients keep their
// own error queues, messages of several clients are executed one at a time and a
// command each in turn, every complete message runs without waiting for more bytes, and
// a client that sends too much, binary bytes, an HTTP request or nothing for too long is
// ended alone; no client grows the program's memory.
#include "FakeInstrument.h"
#include "ScpiTestClient.h"
#include "remote/RemoteServer.h"

#include <QElapsedTimer>
#include <functional>
#include <QFile>
#include <QSignalSpy>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

const QString Identity = QStringLiteral("Taurex,T-150,0,0.1.0");

// A write that waits for the load: the event loop runs meanwhile, for about `us`.
void WaitLikeTheLoad(int us)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.nsecsElapsed() < qint64(us) * 1000)
        QCoreApplication::processEvents();
}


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
    EXPECT_EQ(client.ReadLine(), "Taurex,T-150,0,0.1.0");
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
        EXPECT_EQ(bystander.Query(QStringLiteral("FETC:VOLT?")), "12.5") << c.name;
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
    // The fifth learns why before the connection closes (a plain reset says nothing),
    // whether it asked something or not.
    ScpiTestClient fifth;
    fifth.Connect(server.Port());
    fifth.SendLine(QStringLiteral("*IDN?"));
    EXPECT_EQ(fifth.ReadLine(), "-200,\"Execution error;Too many clients: 4 are connected\"");
    EXPECT_TRUE(fifth.WaitClosed());
    EXPECT_EQ(fifth.socket.error(), QAbstractSocket::RemoteHostClosedError);
    EXPECT_EQ(server.ClientCount(), 4);
    ASSERT_EQ(ended.size(), 1);
    EXPECT_TRUE(ended[0].startsWith("refused"));
    // A place that frees up can be taken again.
    clients.pop_back();
    ASSERT_TRUE(DelayMsUntil([&] { return server.ClientCount() == 3; }, 3000));
    ScpiTestClient again;
    ASSERT_TRUE(Connect(again));
    EXPECT_EQ(again.Query(QStringLiteral("*IDN?")), "Taurex,T-150,0,0.1.0");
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

// A message that arrives while a write waits for the load runs as soon as that write is
// done, without waiting for further bytes: four scripts with a thread each send
// `write` then `query` with no delay, as PyVISA does, and every query is answered with
// its own answer.
TEST_F(RemoteServerTest, EveryCompleteMessageRunsWithoutWaitingForMoreBytes)
{
    instrument.DuringWrite = [] { WaitLikeTheLoad(300); };
    constexpr int Clients = 4, Pairs = 1000;
    struct Outcome {
        int answered = 0;
        int timeouts = 0;
        QString wrong;
    };
    std::vector<Outcome> outcomes(Clients);
    std::atomic<int> finished{0};
    const quint16 port = server.Port();
    std::vector<std::thread> scripts;
    for (int c = 0; c < Clients; ++c) {
        scripts.emplace_back([&, c] {
            Outcome& outcome = outcomes[c];
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, port);
            if (socket.waitForConnected(3000)) {
                socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
                for (int i = 0; i < Pairs; ++i) {
                    // The session's own *ESE register tells each answer from a late one.
                    const int tag = (c * 61 + i) % 256;
                    socket.write(QByteArray("CURR 1.5;*ESE ") + QByteArray::number(tag) + '\n');
                    socket.waitForBytesWritten(1000);
                    socket.write("*ESE?\n");
                    socket.waitForBytesWritten(1000);
                    bool timedOut = false;
                    while (!socket.canReadLine() && !timedOut)
                        timedOut = !socket.waitForReadyRead(5000);
                    if (timedOut) {
                        ++outcome.timeouts;
                        break;
                    }
                    const QByteArray answer = socket.readLine().trimmed();
                    if (answer != QByteArray::number(tag)) {
                        outcome.wrong = QStringLiteral("pair %1: %2 for %3").arg(i).arg(QString::fromUtf8(answer)).arg(tag);
                        break;
                    }
                    ++outcome.answered;
                }
            } else {
                ++outcome.timeouts;
            }
            ++finished;
            WakeEventLoop();
        });
    }
    EXPECT_TRUE(RunEventsUntil([&] { return finished == Clients; }, 240000));
    for (std::thread& script : scripts)
        script.join();
    for (int c = 0; c < Clients; ++c) {
        EXPECT_EQ(outcomes[c].timeouts, 0) << "client " << c << " after " << outcomes[c].answered << " answers";
        EXPECT_EQ(outcomes[c].wrong, QString()) << "client " << c;
        EXPECT_EQ(outcomes[c].answered, Pairs) << "client " << c;
    }
}

// A refused command does not swallow the queries after it: `cmd;*OPC?` always answers.
TEST_F(RemoteServerTest, QueriesAfterARefusedCommandStillAnswer)
{
    ScpiTestClient client;
    ASSERT_TRUE(Connect(client));
    EXPECT_EQ(client.Query(QStringLiteral("CURR 99;*OPC?")), "1");
    EXPECT_EQ(client.Query(QStringLiteral("FOO;*IDN?")), Identity);
    instrument.RefuseWith = -200;
    EXPECT_EQ(client.Query(QStringLiteral("CURR 1;*OPC?")), "1");
    instrument.RefuseWith = 0;
    EXPECT_TRUE(client.Query(QStringLiteral("SYST:ERR?")).startsWith("-222,"));
    EXPECT_TRUE(client.Query(QStringLiteral("SYST:ERR?")).startsWith("-113,"));
    EXPECT_TRUE(client.Query(QStringLiteral("SYST:ERR?")).startsWith("-200,"));
    EXPECT_EQ(instrument.Writes.count(QStringLiteral("WaitWritesDone")), 2);
}

// A long message does not hold the other clients up: they get their turn between two of
// its commands.
TEST_F(RemoteServerTest, ClientsTakeTurnsCommandByCommand)
{
    server.SetLimits({4, 64 * 1024, 0});
    ScpiTestClient longMessage, other;
    ASSERT_TRUE(Connect(longMessage));
    ASSERT_TRUE(Connect(other));
    instrument.DuringWrite = [] { DelayMs(2); };
    constexpr int Writes = 300;
    QStringList commands;
    for (int i = 0; i < Writes; ++i)
        commands << QStringLiteral("CURR %1").arg(i % 30);
    longMessage.SendLine(commands.join(QLatin1Char(';')) + QStringLiteral(";*OPC?"));
    ASSERT_TRUE(RunEventsUntil([&] { return instrument.Writes.size() >= 3; }, 5000));
    EXPECT_EQ(other.Query(QStringLiteral("*IDN?")), Identity);
    EXPECT_LT(instrument.Writes.size(), 10);
    EXPECT_EQ(longMessage.ReadLine(10000), "1");
    EXPECT_EQ(instrument.Writes.size(), Writes + 1);
}

// Nothing of an HTTP request runs, however it arrives: a web page could make a browser
// send one here. The client is closed and the refusal counted.
TEST_F(RemoteServerTest, HttpRequestIsClosedBeforeAnythingOfItRuns)
{
    const QByteArray body = "INP ON\nCURR 2.5\n";
    const QByteArray headers = "Host: 127.0.0.1:5025\r\nOrigin: http://example.invalid\r\n"
                               "Content-Type: text/plain\r\nContent-Length: 16\r\n\r\n";
    struct Case {
        const char* name;
        QList<QByteArray> parts;   // sent one after the other
    };
    const std::vector<Case> cases{
        {"one packet", {"POST / HTTP/1.1\r\n" + headers + body}},
        {"request line alone first", {"POST /x HTTP/1.1\r\n", headers + body}},
        {"after a query", {"*IDN?\nPUT /scpi HTTP/1.0\r\n" + headers + body}},
        {"header lines without a request line", {headers + body}},
        {"a browser's other headers", {"User-Agent: Mozilla/5.0\r\nSec-Fetch-Mode: no-cors\r\n\r\n" + body}},
    };
    ScpiTestClient bystander;
    ASSERT_TRUE(Connect(bystander));
    int refused = 0;
    for (const Case& c : cases) {
        ended.clear();
        ScpiTestClient page;
        ASSERT_TRUE(Connect(page)) << c.name;
        for (const QByteArray& part : c.parts) {
            page.Send(part);
            DelayMs(20);
        }
        EXPECT_TRUE(page.WaitClosed()) << c.name;
        ASSERT_EQ(ended.size(), 1) << c.name;
        EXPECT_TRUE(ended[0].contains(QLatin1String("HTTP request"))) << c.name << " " << ended[0].toStdString();
        EXPECT_EQ(server.RefusedHttp(), ++refused) << c.name;
        EXPECT_EQ(bystander.Query(QStringLiteral("SYST:ERR?")), "0,\"No error\"") << c.name;
    }
    EXPECT_TRUE(instrument.Writes.isEmpty()) << instrument.Writes.join(QStringLiteral(" | ")).toStdString();
    // Colons in a script's headers are not taken for HTTP.
    EXPECT_EQ(bystander.Query(QStringLiteral("SOUR:CURR 1;:MEAS:VOLT?")), "12.5");
}

// The idle time of an unfinished message counts from its first byte: a client that
// sends a byte now and then does not hold its place for ever.
TEST_F(RemoteServerTest, UnfinishedMessageIsTimedFromItsFirstByte)
{
    server.SetLimits({4, 1024, 400});
    ScpiTestClient dribbler;
    ASSERT_TRUE(Connect(dribbler));
    dribbler.Send("*IDN");
    bool closed = false;
    for (int i = 0; i < 40 && !closed; ++i) {
        dribbler.Send(" ");
        closed = dribbler.WaitClosed(100);
    }
    EXPECT_TRUE(closed);
    ASSERT_EQ(ended.size(), 1);
    EXPECT_TRUE(ended[0].startsWith("left a message unfinished")) << ended[0].toStdString();
}

// Sends `line` over and over from a socket of its own that never reads, until the server
// takes nothing for two seconds or `limit` bytes are out; the socket stays open in `fd`.
qint64 Flood(quint16 port, const QByteArray& line, qint64 limit, int* fd)
{
    *fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Small buffers of its own, so that what goes either way piles up at the server.
    const int small = 16 * 1024;
    setsockopt(*fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    setsockopt(*fd, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    // Closed with a reset: what it sent and the server did not take yet is dropped.
    const linger reset{1, 0};
    setsockopt(*fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(*fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return -1;
    fcntl(*fd, F_SETFL, O_NONBLOCK);
    QByteArray chunk;
    while (chunk.size() < 64 * 1024)
        chunk += line;
    qint64 sent = 0, offset = 0;
    auto lastProgress = std::chrono::steady_clock::now();
    while (sent < limit && std::chrono::steady_clock::now() - lastProgress < std::chrono::seconds(2)) {
        const ssize_t n = ::send(*fd, chunk.constData() + offset, size_t(chunk.size() - offset), MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
            offset = (offset + n) % chunk.size();
            lastProgress = std::chrono::steady_clock::now();
        } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            break;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    return sent;
}

// Runs `flood` in a thread of its own while this thread serves the server, and notes the
// largest resident size seen meanwhile (every 10 ms) in `peak`. `done` is set too, when given.
qint64 FloodWhileServing(const std::function<qint64()>& flood, qint64* peak, std::atomic<bool>* finished = nullptr)
{
    std::atomic<bool> done{false};
    qint64 sent = 0;
    std::thread thread([&] {
        sent = flood();
        done = true;
        if (finished)
            *finished = true;
        WakeEventLoop();
    });
    QElapsedTimer sampled;
    sampled.start();
    EXPECT_TRUE(RunEventsUntil([&] {
        if (sampled.elapsed() >= 10) {
            *peak = std::max(*peak, ResidentBytes());
            sampled.restart();
        }
        return done.load();
    }, 120000));
    thread.join();
    return sent;
}

constexpr qint64 FloodBytes = 40 * 1024 * 1024;

// Neither a client that floods complete lines while a command waits nor one that asks
// and never reads its answers grows the program's memory, and the other clients are
// served meanwhile.
TEST_F(RemoteServerTest, NoClientGrowsTheMemory)
{
    ScpiTestClient bystander, waiting;
    ASSERT_TRUE(Connect(bystander));
    ASSERT_TRUE(Connect(waiting));
    const quint16 port = server.Port();
    const qint64 before = ResidentBytes();
    qint64 peak = before;

    // Settings pile up behind a write that waits for the load (until the flood ends).
    std::atomic<bool> floodEnded{false};
    instrument.DuringWrite = [&] { DelayMsUntil([&] { return floodEnded.load(); }, 120000); };
    waiting.SendLine(QStringLiteral("CURR 1"));
    int writerFd = -1, readerFd = -1;
    const qint64 settingsSent =
        FloodWhileServing([&] { return Flood(port, "CURR 1\n", FloodBytes, &writerFd); }, &peak, &floodEnded);
    EXPECT_LT(settingsSent, FloodBytes) << "the server took every byte";
    instrument.DuringWrite = nullptr;
    EXPECT_EQ(bystander.Query(QStringLiteral("*IDN?"), 10000), Identity);
    ::close(writerFd);

    // Queries whose answers are never read.
    const qint64 queriesSent = FloodWhileServing([&] { return Flood(port, "MEAS:VOLT?\n", FloodBytes, &readerFd); }, &peak);
    EXPECT_LT(queriesSent, FloodBytes) << "the server took every byte";
    EXPECT_EQ(bystander.Query(QStringLiteral("*IDN?"), 10000), Identity);
    if (kResidentSizeIsTheProgramsOwn) {
        EXPECT_LT(peak - before, 16 * 1024 * 1024) << "grew from " << before << " to " << peak;
    }
    ::close(readerFd);
}

// A client that asks and does not read its answers keeps its place only for the idle
// time-out.
TEST_F(RemoteServerTest, ClientThatDoesNotReadIsEndedAfterTheIdleTimeOut)
{
    server.SetLimits({4, 1024, 500});
    int readerFd = -1;
    qint64 peak = 0;
    const quint16 port = server.Port();
    FloodWhileServing([&] { return Flood(port, "MEAS:VOLT?\n", FloodBytes, &readerFd); }, &peak);
    EXPECT_TRUE(RunEventsUntil([&] { return !ended.isEmpty(); }, 10000));
    ASSERT_EQ(ended.size(), 1);
    EXPECT_TRUE(ended[0].startsWith("did not read its answers")) << ended[0].toStdString();
    ::close(readerFd);
}

// Only the addresses the access list names may connect; others are refused as they
// connect, and counted.
TEST_F(RemoteServerTest, AddressesOutsideTheAccessListAreRefused)
{
    server.SetAccess(*RemoteAccess::Parse(QStringLiteral("127.0.0.2, 127.0.1.0/24")));
    ScpiTestClient allowed, inSubnet, stranger;
    ASSERT_TRUE(allowed.Connect(server.Port(), QHostAddress(QStringLiteral("127.0.0.2"))));
    ASSERT_TRUE(inSubnet.Connect(server.Port(), QHostAddress(QStringLiteral("127.0.1.9"))));
    EXPECT_EQ(allowed.Query(QStringLiteral("*IDN?")), Identity);
    EXPECT_EQ(inSubnet.Query(QStringLiteral("*IDN?")), Identity);
    stranger.Connect(server.Port(), QHostAddress(QStringLiteral("127.0.0.3")));
    stranger.SendLine(QStringLiteral("INP ON"));
    EXPECT_TRUE(stranger.WaitClosed());
    EXPECT_EQ(server.RefusedAddresses(), 1);
    EXPECT_EQ(server.ClientCount(), 2);
    ASSERT_EQ(ended.size(), 1);
    EXPECT_TRUE(ended[0].contains(QLatin1String("may not connect"))) << ended[0].toStdString();
    EXPECT_TRUE(instrument.Writes.isEmpty());
}

TEST(RemoteAccess, ListsOfAddressesAndSubnets)
{
    struct Case {
        const char* list;
        const char* peer;
        bool allowed;
    };
    const std::vector<Case> cases{
        {"", "127.0.0.1", true},
        {"", "::1", true},
        {"", "::ffff:127.0.0.1", true},
        {"", "192.168.10.7", false},
        {"192.168.10.0/24", "192.168.10.7", true},
        {"192.168.10.0/24", "::ffff:192.168.10.7", true},
        {"192.168.10.0/24", "192.168.11.7", false},
        {"192.168.10.0/24", "127.0.0.1", false},   // a list names every client, this machine too
        {"10.1.2.3; 127.0.0.1", "10.1.2.3", true},
        {"10.1.2.3 127.0.0.1", "10.1.2.4", false},
        {"fd00::/8", "fd12::5", true},
        {"fd00::/8", "fe80::5", false},
    };
    for (const Case& c : cases) {
        const auto access = RemoteAccess::Parse(QString::fromLatin1(c.list));
        ASSERT_TRUE(access) << c.list;
        EXPECT_EQ(access->Allows(QHostAddress(QString::fromLatin1(c.peer))), c.allowed) << c.list << " " << c.peer;
    }
    EXPECT_EQ(RemoteAccess::Parse(QString())->Describe(), "this machine only");
    EXPECT_EQ(RemoteAccess::Parse(QStringLiteral("192.168.10.0/24,10.1.2.3"))->Describe(), "192.168.10.0/24, 10.1.2.3");
    for (const char* bad : {"192.168.10.0/33", "lab-pc", "10.1.2.3.4", "*"}) {
        QString which;
        EXPECT_FALSE(RemoteAccess::Parse(QStringLiteral("10.0.0.1, ") + QString::fromLatin1(bad), &which)) << bad;
        EXPECT_EQ(which, QString::fromLatin1(bad));
    }
}

} // namespace
