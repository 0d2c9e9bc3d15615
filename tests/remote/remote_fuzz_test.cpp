// Random and mutated command lines against the main window on the simulated load: every
// line whose one command is not valid queues exactly one error and nothing of it reaches
// the load; a 1 MB line ends only the client that sent it; four clients sending random
// and mutated lines never leave the server stuck or its memory growing.
#include "ScpiFuzz.h"
#include "ScpiTestClient.h"
#include "remote/RemoteServer.h"
#include "shell/RemoteLoadAdapter.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/support/SimWire.h"

#include <QRandomGenerator>
#include <atomic>
#include <thread>
#include <gtest/gtest.h>

namespace {

class RemoteFuzzTest : public ::testing::Test, public shelltest::ShellFixture {
protected:
    void SetUp() override
    {
        SetUpShell();
        startLoad(QStringLiteral("OperationMode=2\r\n"));
        createForm();
        form->show();
        ASSERT_TRUE(waitForLink());
        ASSERT_TRUE(form->StartRemoteServerAt(QStringLiteral("127.0.0.1"), 0));
        ASSERT_TRUE(client.Connect(form->Remote().Port()));
    }
    void TearDown() override
    {
        client.socket.abort();
        TearDownShell();
    }
    ScpiTestClient client;
};

// Valid writes; every mutation below turns them into something that is not.
const QStringList ValidWrites{
    "CURR 1.5", "SOUR:CURR:LEV:IMM 2", "VOLT 12", "RES 10", "POW 20", "FUNC VOLT", "FUNC CURR",
    "INP ON", "INP OFF", "INP:SHOR ON", "*RST", "SYST:REM", "CURR MAX", "VOLT 500mV", "RES 0.1kOHM",
};
const QString Symbols = QStringLiteral("#!$%&()+=<>@[]{}|~^`/\\");

QChar RandomSymbol(QRandomGenerator& random)
{
    return Symbols[random.bounded(int(Symbols.size()))];
}

// One line that no command of the table accepts, and that fails in its first command.
QString InvalidLine(QRandomGenerator& random)
{
    QString line = ValidWrites[random.bounded(int(ValidWrites.size()))];
    const qsizetype headerEnd = line.contains(QLatin1Char(' ')) ? line.indexOf(QLatin1Char(' ')) : line.size();
    switch (random.bounded(6)) {
    case 0:   // a character of the header replaced by a symbol
        line[random.bounded(int(headerEnd))] = RandomSymbol(random);
        return line;
    case 1: {   // random printable text that starts with a symbol, one command (no ';')
        QString text(1, RandomSymbol(random));
        const int length = random.bounded(1, 80);
        for (int i = 0; i < length; ++i) {
            const QChar c(random.bounded(0x20, 0x7F));
            text += c == QLatin1Char(';') ? QLatin1Char(',') : c;
        }
        return text;
    }
    case 2: {   // a value out of range, with a bad unit, or not a number
        static const QStringList values{"1e999", "-3", "99999", "5 parsecs", "12V", "abc", "--1", "1.2.3", "0x20", "MAXI"};
        static const QStringList headers{"CURR", "SOUR:CURR", "POW", "RES"};
        return headers[random.bounded(int(headers.size()))] + QLatin1Char(' ') + values[random.bounded(int(values.size()))];
    }
    case 3: {   // an enumeration with a word it does not know
        static const QStringList lines{"FUNC WOBBLE", "INP 7A", "INP YES", "INP:SHOR HALF", "FUNC 1", "*ESE 999"};
        return lines[random.bounded(int(lines.size()))];
    }
    case 4:   // too many or too few parameters
        return random.bounded(2) ? line.section(QLatin1Char(' '), 0, 0) + QStringLiteral(" 1,2")
                                 : (line.startsWith('*') || line.startsWith("SYST") ? line + QStringLiteral(" 1")
                                                                                    : line.section(QLatin1Char(' '), 0, 0));
    default:   // an unknown mnemonic in front of a valid command
        return QStringLiteral("ZZ") + QString::number(random.bounded(1000)) + QLatin1Char(':') + line;
    }
}

TEST_F(RemoteFuzzTest, TenThousandInvalidLinesEachQueueOneErrorAndNeverReachTheLoad)
{
    QRandomGenerator random(20261213);
    const LoadStatusStru before = LoadStatus;
    sim->clearLog();
    constexpr int Batch = 10;
    int lines = 0;
    while (lines < 10000) {
        QStringList batch;
        for (int i = 0; i < Batch; ++i)
            batch << InvalidLine(random);
        for (const QString& line : batch)
            client.SendLine(line);
        lines += Batch;
        // One error per line, oldest first, then an empty queue.
        QStringList queries;
        for (int i = 0; i <= Batch; ++i)
            queries << QStringLiteral("SYST:ERR?");
        const QString answer = client.Query(queries.join(QLatin1Char(';')), 5000);
        ASSERT_FALSE(answer.isEmpty()) << "no answer after line " << lines;
        // Error texts may hold ';' inside their quotes: count the entries by their codes.
        const QStringList entries = answer.split(QStringLiteral("\";"));
        ASSERT_EQ(entries.size(), Batch + 1) << answer.toStdString() << "\n" << batch.join(" | ").toStdString();
        for (int i = 0; i < Batch; ++i)
            EXPECT_TRUE(entries[i].startsWith('-')) << batch[i].toStdString() << " -> " << entries[i].toStdString();
        EXPECT_EQ(entries[Batch], "0,\"No error\"") << batch.join(" | ").toStdString();
        if (::testing::Test::HasFailure())
            break;
    }
    EXPECT_EQ(form->Remote().ClientCount(), 1);
    EXPECT_TRUE(simwire::Writes(sim->requests()).isEmpty()) << simwire::Writes(sim->requests()).join(" | ").toStdString();
    EXPECT_FALSE(form->RemoteLoad().HoldsLoad());
    EXPECT_EQ(LoadStatus.PresetI, before.PresetI);
    EXPECT_EQ(LoadStatus.InputOn, before.InputOn);
    EXPECT_EQ(LoadStatus.Mode, before.Mode);
}

TEST_F(RemoteFuzzTest, OneMegabyteLineEndsOnlyItsClient)
{
    ScpiTestClient bystander;
    ASSERT_TRUE(bystander.Connect(form->Remote().Port()));
    sim->clearLog();
    QByteArray huge = "INP ON;CURR 1;";
    huge += QByteArray(1024 * 1024, 'A');
    huge += '\n';
    client.Send(huge);
    EXPECT_TRUE(client.WaitClosed(10000));
    EXPECT_EQ(bystander.Query(QStringLiteral("*IDN?")).section(QLatin1Char(','), 0, 0), "Taurex");
    EXPECT_EQ(bystander.Query(QStringLiteral("SYST:ERR?")), "0,\"No error\"");
    EXPECT_TRUE(simwire::Writes(sim->requests()).isEmpty());
    EXPECT_EQ(form->Remote().ClientCount(), 1);
}

// The fuzz run of 10 000 lines (bench_shell_remote_roundtrip has a longer one): four
// clients, each line followed by a marker query that must be answered, clients ended for
// what they sent connect again; the server still answers and its memory stayed bounded.
TEST_F(RemoteFuzzTest, FourClientsOfRandomAndMutatedLines)
{
    constexpr int Clients = 4, Lines = 2500;
    const quint16 port = form->Remote().Port();
    client.socket.abort();
    ASSERT_TRUE(DelayMsUntil([&] { return form->Remote().ClientCount() == 0; }, 3000));
    const qint64 before = ResidentBytes();
    qint64 peak = before;
    std::vector<scpifuzz::Figures> figures(Clients);
    std::atomic<int> finished{0};
    std::vector<std::thread> threads;
    for (int c = 0; c < Clients; ++c)
        threads.emplace_back([&, c] {
            figures[c] = scpifuzz::RunClient(port, Lines, 7000 + c);
            ++finished;
            WakeEventLoop();
        });
    EXPECT_TRUE(RunEventsUntil([&] {
        peak = std::max(peak, ResidentBytes());
        return finished == Clients;
    }, 300000));
    for (std::thread& thread : threads)
        thread.join();
    int reconnects = 0;
    for (int c = 0; c < Clients; ++c) {
        EXPECT_EQ(figures[c].lines, Lines) << "client " << c << ": " << figures[c].problem.toStdString();
        EXPECT_EQ(figures[c].timeouts, 0) << "client " << c << ": " << figures[c].problem.toStdString();
        reconnects += figures[c].reconnects;
    }
    EXPECT_GT(reconnects, 0) << "no line ended its client: the run did not reach those paths";
    ScpiTestClient last;
    ASSERT_TRUE(last.Connect(port));
    EXPECT_EQ(last.Query(QStringLiteral("*IDN?")).section(QLatin1Char(','), 0, 0), "Taurex");
    if (kResidentSizeIsTheProgramsOwn) {
        EXPECT_LT(peak - before, 32 * 1024 * 1024) << "grew from " << before << " to " << peak;
    }
}

} // namespace
