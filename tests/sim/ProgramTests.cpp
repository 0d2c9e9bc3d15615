// taurex-loadsim as a program: its options, its life on a plain command line, and a
// third-party Modbus master (mbpoll) talking to it.

#include "sim/SimCommandLine.h"
#include "tests/sim/SimTestSupport.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Puts a program name in front of the arguments, because QCommandLineParser takes the first entry
// as the program and would otherwise swallow the first option. It returns false with the parser's
// error text for unknown or malformed options, and otherwise returns whatever ReadSimOptions says
// about the values.
bool Parse(const QStringList& args, SimProgramOptions& options, QString* error)
{
    QCommandLineParser parser;
    AddSimOptions(parser);
    // parse() is used rather than process(), so a bad option comes back as false with errorText()
    // instead of ending the test process.
    if (!parser.parse(QStringList{QStringLiteral("taurex-loadsim")} + args)) {
        *error = parser.errorText();
        return false;
    }
    return ReadSimOptions(parser, options, error);
}

// Every option is given at once, so each field checked below shows that its own option reached the
// right place in the config or fault set.
TEST(LoadSimOptions, ValuesBecomeTheSetUp)
{
    SimProgramOptions o;
    QString error;
    ASSERT_TRUE(Parse({"--address", "5", "--baud", "9600", "--parity", "even", "--turnaround", "1.5", "--model", "3",
                       "--device", "battery", "--capacity-ah", "2.5", "--rint", "0.1", "--link", "/tmp/x",
                       "--drop-every", "4", "--corrupt-crc", "-1", "--split", "5,8", "--split-pause", "30",
                       "--noise", "AA 55", "--delay", "400", "--unplug-after", "2", "--force-ot"},
                      o, &error)) << error.toStdString();
    EXPECT_EQ(o.config.address, 5);
    EXPECT_EQ(o.config.baud, 9600);
    EXPECT_EQ(o.config.parity, SimParity::Even);
    EXPECT_DOUBLE_EQ(o.config.turnaroundMs, 1.5);
    EXPECT_EQ(o.config.modelCode, 3);
    EXPECT_EQ(o.config.device.kind, SimDeviceKind::Battery);
    // The battery's open-circuit voltage is not given on the command line, so choosing the battery
    // device must keep its default while the capacity and resistance options replace theirs.
    EXPECT_DOUBLE_EQ(o.config.device.openCircuitVoltage, 12.6);   // battery default kept
    EXPECT_DOUBLE_EQ(o.config.device.capacityAh, 2.5);
    EXPECT_DOUBLE_EQ(o.config.device.internalResistance, 0.1);
    EXPECT_EQ(o.config.linkPath, QStringLiteral("/tmp/x"));
    EXPECT_EQ(o.faults.dropEveryNth, 4);
    EXPECT_EQ(o.faults.corruptCrc, -1);
    EXPECT_EQ(o.faults.chunkSizes, (QList<int>{5, 8}));
    EXPECT_EQ(o.faults.chunkPauseMs, 30);
    EXPECT_EQ(o.faults.noise, QByteArray::fromHex("AA55"));
    // No noise count was given, so the count is left at -1; the same holds for the delay count
    // below.
    EXPECT_EQ(o.faults.noiseCount, -1);
    EXPECT_EQ(o.faults.delayMs, 400);
    EXPECT_EQ(o.faults.delayCount, -1);
    EXPECT_DOUBLE_EQ(o.unplugAfterS, 2.0);
    EXPECT_TRUE(o.forced.ot);
    EXPECT_FALSE(o.forced.rv);
}

TEST(LoadSimOptions, BadValuesAreRefusedWithTheirName)
{
    // Each entry is refused on its own; the rest of the options stay at their defaults.
    const QStringList bad[] = {
        {"--address", "0"}, {"--address", "300"}, {"--baud", "fast"}, {"--parity", "mark"},
        {"--device", "dynamo"}, {"--rint", "-1"}, {"--split", "5,,8"}, {"--noise", "XYZ"},
        {"--farad", "0"}, {"--vanish-after", "1"},   // vanishing needs --link to come back
    };
    for (const QStringList& args : bad) {
        SimProgramOptions o;
        QString error;
        EXPECT_FALSE(Parse(args, o, &error)) << args.join(' ').toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
}

// Runs the real program as a child, the way a person starts it from a shell.
class LoadSimProcess : public ::testing::Test {
protected:
    // Starts the built simulator from the test binary's own folder, with its link inside a fresh
    // temporary folder, and waits up to 5 s for the first line of output, which the tests expect
    // to be the link path.
    void SetUp() override
    {
        const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/taurex-loadsim");
        // Without the executable every test of this fixture fails here with the path that was
        // looked for.
        ASSERT_TRUE(QFileInfo(program).isExecutable()) << "build the taurex-loadsim target first: " << program.toStdString();
        link = dir.filePath(QStringLiteral("ttyLOAD"));
        process.start(program, {QStringLiteral("--link"), link, QStringLiteral("--baud"), QStringLiteral("19200")});
        ASSERT_TRUE(process.waitForStarted(5000));
        ASSERT_TRUE(process.waitForReadyRead(5000));
        firstLine = QString::fromLocal8Bit(process.readLine()).trimmed();
    }
    // Stops a child the test left running, so no simulator outlives its test or keeps the link in
    // the temporary folder.
    void TearDown() override
    {
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            process.waitForFinished(5000);
        }
    }
    // The folder is declared before the process, so the process is destroyed first and the folder
    // is removed only after the child is gone.
    QTemporaryDir dir;
    QString link;
    QProcess process;
    QString firstLine;
};

TEST_F(LoadSimProcess, PrintsThePortServesAndCleansUpOnSigterm)
{
    EXPECT_EQ(firstLine, link);
    ASSERT_TRUE(QFileInfo(link).isSymLink());
    PtyClient client;
    ASSERT_TRUE(client.open(link));
    // Three registers from 0x0B04 give 3 header bytes, 6 data bytes and 2 CRC bytes, 11 in all;
    // byte 8 is the low byte of the third register.
    client.send(ReadRegisters(1, 0x0B04, 3));
    const QByteArray reply = client.readExactly(11);
    ASSERT_EQ(reply.size(), 11);
    EXPECT_EQ(quint8(reply[8]), 24);   // default model code
    client.close();

    // After SIGTERM the program must end normally with code 0 and must have removed its symlink.
    process.terminate();   // SIGTERM
    ASSERT_TRUE(process.waitForFinished(5000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_FALSE(QFileInfo(link).isSymLink());
}

// mbpoll: the third-party master. Addresses are zero-based (-0), floats big-endian word
// order (-B); several values written at once go as one write-multiple-registers request.
class MbpollTest : public LoadSimProcess {
protected:
    // Runs one mbpoll poll (-1) against the simulator at 19200 baud, no parity, slave 1, which
    // matches the link and baud that SetUp started it with. Any non-zero exit fails the test and
    // shows mbpoll's stderr.
    QString mbpoll(const QStringList& args)
    {
        QProcess p;
        p.start(QStringLiteral("/usr/bin/mbpoll"),
                QStringList{"-m", "rtu", "-b", "19200", "-P", "none", "-a", "1", "-0", "-1", "-o", "1"} + args);
        EXPECT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QString::fromLocal8Bit(p.readAllStandardOutput());
    }
    double readFloat(int reg)
    {
        // Matches mbpoll's output line "[reg]:" followed by the value. When there is no match the
        // result is -1.0, so the EXPECT_NEAR at the caller fails as well.
        const QString out = mbpoll({"-t", "4:float", "-B", "-r", QString::number(reg), link});
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("\\[%1\\]:\\s+(\\S+)").arg(reg)).match(out);
        EXPECT_TRUE(m.hasMatch()) << out.toStdString();
        return m.hasMatch() ? m.captured(1).toDouble() : -1.0;
    }
};

TEST_F(MbpollTest, ThirdPartyMasterReadsWritesAndSeesTheCurrentFollow)
{
    // The simulator was already started by SetUp; only the mbpoll part is skipped.
    if (!QFileInfo::exists(QStringLiteral("/usr/bin/mbpoll")))
        GTEST_SKIP() << "mbpoll is not installed";
    EXPECT_NEAR(readFloat(0x0B00), 24.0, 1e-4);   // open-circuit voltage of the default supply
    EXPECT_NEAR(readFloat(0x0B02), 0.0, 1e-6);

    // Command 1 with the CC value 2.5 A (0x4020 0x0000) in one frame, then command 42
    // (input on) with the same value.
    mbpoll({"-t", "4", "-r", QString::number(0x0A00), link, "1", "16416", "0"});
    // The current follows only once command 42 has been sent. The expected voltage then drops by
    // 2.5 × 0.05 = 0.125, to 23.875.
    mbpoll({"-t", "4", "-r", QString::number(0x0A00), link, "42", "16416", "0"});
    EXPECT_NEAR(readFloat(0x0B02), 2.5, 1e-6);
    EXPECT_NEAR(readFloat(0x0B00), 24.0 - 2.5 * 0.05, 1e-4);
}

}  // namespace
