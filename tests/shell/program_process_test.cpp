// The real program as a process: copied into a folder of its own (it runs as a portable
// folder), pointed at the simulated load, then ended by SIGTERM, SIGINT, SIGHUP (its
// terminal closed) or SIGQUIT. It must close
// exactly as when the window is closed: load back to panel control, files written.
#include "app/IniFile.h"
#include "sim/LoadSimulator.h"
#include "tests/support/TestPaths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

namespace {

QString BuiltProgram()
{
    return TestBinaryPath(QStringLiteral("taurex"));
}

// The program copied into a folder of its own (it runs as a portable folder); empty
// when the copy failed.
QString ProgramIn(const QTemporaryDir& folder)
{
    if (!folder.isValid() || !QFile::exists(BuiltProgram()))
        return {};
    const QString program = folder.filePath(QStringLiteral("taurex"));
    return QFile::copy(BuiltProgram(), program) ? program : QString();
}

void StartOffscreen(QProcess& process, const QString& program)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.start(program, {});
}

class ProgramProcessTest : public ::testing::TestWithParam<int> {};

TEST_P(ProgramProcessTest, TerminationSignalClosesLikeTheWindow)
{
    const int signal = GetParam();
    QTemporaryDir folder;
    const QString program = ProgramIn(folder);
    ASSERT_FALSE(program.isEmpty()) << "build the taurex target first";
    LoadSimulator sim;
    ASSERT_TRUE(sim.start());
    // At 9600 baud, where "remote off" is about 10 ms on the wire: the port must not close
    // under it.
    sim.setWireTiming(9600);
    const QString ini = folder.filePath(QStringLiteral("syscfg.ini"));
    ASSERT_TRUE(IniFile(ini).WriteString(QStringLiteral("SystemPara"), QStringLiteral("CommPort"), sim.portPath()));
    ASSERT_TRUE(IniFile(ini).WriteInteger(QStringLiteral("SystemPara"), QStringLiteral("CommBaud"), 9600));

    QProcess taurex;
    StartOffscreen(taurex, program);
    ASSERT_TRUE(taurex.waitForStarted(5000));

    // Wait until the program polls the load (a reading request), i.e. it is connected.
    ASSERT_TRUE(sim.waitFor([](const QList<SimRequest>& log) {
        for (const SimRequest& r : log)
            if (r.function == 0x03 && r.start == 0x0B00)
                return true;
        return false;
    }, 10000)) << "the program did not connect";
    ASSERT_TRUE(sim.state().remote);

    ::kill(static_cast<pid_t>(taurex.processId()), signal);
    ASSERT_TRUE(taurex.waitForFinished(10000)) << "the program did not close";
    EXPECT_EQ(taurex.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(taurex.exitCode(), 0);

    // What reaches the load reaches it once its wire time is over.
    sim.waitFor([](const QList<SimRequest>& log) { return !log.isEmpty() && log.last().function == 0x05; }, 1000);
    EXPECT_EQ(sim.counters().framesGarbled, 0);
    EXPECT_FALSE(sim.state().remote) << "the load was not returned to panel control";
    const SimRequest last = sim.lastRequest();
    EXPECT_EQ(last.function, 0x05);
    EXPECT_EQ(last.start, 0x0500);
    const IniFile written(ini);
    EXPECT_TRUE(written.HasKey(QStringLiteral("ProgramPara"), QStringLiteral("RunListModeIndex")));
    EXPECT_TRUE(written.HasKey(QStringLiteral("TestPara"), QStringLiteral("TestStepTotalIndex")));
    EXPECT_EQ(written.ReadWholeString(QStringLiteral("SystemPara"), QStringLiteral("CommPort"), QString()), sim.portPath());
}

INSTANTIATE_TEST_SUITE_P(Signals, ProgramProcessTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP, SIGQUIT),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

// True once the process catches SIGTERM (its handler is installed): the caught-signal
// mask of /proc/<pid>/status has bit 15 set.
bool CatchesSigterm(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1;
    }
    return false;
}

// SIGTERM while the program is still starting: a parameter file of about 6 MB (stray
// sections) keeps the start-up busy for a while. The signal goes out as soon as the
// program catches it, or after half a second at the latest; either way the start-up is
// still reading the file. The program must close in order: exit status 0, the files of
// the shutdown written, and the load never taken under PC control.
TEST(ProgramStartUp, TerminationSignalDuringTheStartUpClosesInOrder)
{
    QTemporaryDir folder;
    const QString program = ProgramIn(folder);
    ASSERT_FALSE(program.isEmpty()) << "build the taurex target first";
    LoadSimulator sim;
    ASSERT_TRUE(sim.start());
    const QString ini = folder.filePath(QStringLiteral("syscfg.ini"));
    {
        QFile file(ini);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray bytes = "[SystemPara]\r\nCommPort=" + sim.portPath().toUtf8() + "\r\n";
        for (int i = 0; bytes.size() < 6 * 1024 * 1024; ++i)
            bytes += "[Stray" + QByteArray::number(i) + "]\r\nKey=1\r\n";
        file.write(bytes);
    }

    QProcess taurex;
    StartOffscreen(taurex, program);
    ASSERT_TRUE(taurex.waitForStarted(5000));
    QElapsedTimer clock;
    clock.start();
    while (!CatchesSigterm(taurex.processId()) && clock.elapsed() < 500)
        QThread::msleep(1);
    ::kill(static_cast<pid_t>(taurex.processId()), SIGTERM);

    ASSERT_TRUE(taurex.waitForFinished(60000)) << "the program did not close";
    EXPECT_EQ(taurex.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(taurex.exitCode(), 0);
    const IniFile written(ini);
    EXPECT_TRUE(written.HasKey(QStringLiteral("ProgramPara"), QStringLiteral("RunListModeIndex")));
    EXPECT_TRUE(written.HasKey(QStringLiteral("TestPara"), QStringLiteral("TestStepTotalIndex")));
    EXPECT_EQ(written.ReadWholeString(QStringLiteral("SystemPara"), QStringLiteral("CommPort"), QString()), sim.portPath());
    for (const SimRequest& r : sim.requests())
        EXPECT_FALSE(r.function == 0x05 && r.start == 0x0500 && r.values.value(0) == 0xFF00) << "taken into remote control";
    EXPECT_FALSE(sim.state().remote);
}

} // namespace
