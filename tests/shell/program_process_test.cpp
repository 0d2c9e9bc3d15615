// The real program as a process: copied into a folder of its own (it runs as a portable
// folder), pointed at the simulated load, then ended by SIGTERM or SIGINT. It must close
// exactly as when the window is closed: load back to panel control, files written.
#include "app/IniFile.h"
#include "sim/LoadSimulator.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

namespace {

QString BuiltProgram()
{
    return QDir(qEnvironmentVariable("TAUREX_BINARY_DIR")).filePath(QStringLiteral("taurex"));
}

class ProgramProcessTest : public ::testing::TestWithParam<int> {};

TEST_P(ProgramProcessTest, TerminationSignalClosesLikeTheWindow)
{
    const int signal = GetParam();
    ASSERT_TRUE(QFile::exists(BuiltProgram())) << "build the taurex target first";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString program = folder.filePath(QStringLiteral("taurex"));
    ASSERT_TRUE(QFile::copy(BuiltProgram(), program));

    LoadSimulator sim;
    ASSERT_TRUE(sim.start());
    const QString ini = folder.filePath(QStringLiteral("syscfg.ini"));
    ASSERT_TRUE(IniFile(ini).WriteString(QStringLiteral("SystemPara"), QStringLiteral("CommPort"), sim.portPath()));

    QProcess taurex;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    taurex.setProcessEnvironment(env);
    taurex.start(program, {});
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

    EXPECT_FALSE(sim.state().remote) << "the load was not returned to panel control";
    const SimRequest last = sim.lastRequest();
    EXPECT_EQ(last.function, 0x05);
    EXPECT_EQ(last.start, 0x0500);
    const IniFile written(ini);
    EXPECT_TRUE(written.HasKey(QStringLiteral("ProgramPara"), QStringLiteral("RunListModeIndex")));
    EXPECT_TRUE(written.HasKey(QStringLiteral("TestPara"), QStringLiteral("TestStepTotalIndex")));
    EXPECT_EQ(written.ReadWholeString(QStringLiteral("SystemPara"), QStringLiteral("CommPort"), QString()), sim.portPath());
}

INSTANTIATE_TEST_SUITE_P(Signals, ProgramProcessTest, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto& info) { return std::string(info.param == SIGTERM ? "SIGTERM" : "SIGINT"); });

} // namespace
