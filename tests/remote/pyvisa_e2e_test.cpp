// The program as a user's script meets it: the real program started offscreen with
// --remote on the simulated load, driven by PyVISA with its pure-Python backend
// (tests/remote/pyvisa_session.py). The script's answers and the bytes that reached
// the load are checked here.
#include "app/IniFile.h"
#include "app/Waits.h"
#include "sim/LoadSimulator.h"
#include "tests/support/SimWire.h"
#include "tests/support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString SourceFile(const char* relative)
{
    return TestSourcePath(QString::fromLatin1(relative));
}

quint16 FreePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

bool PyVisaAvailable()
{
    QProcess check;
    check.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import pyvisa, pyvisa_py")});
    return check.waitForFinished(20000) && check.exitCode() == 0;
}

// Runs until the process ends, serving events (the simulated load lives in this process).
bool RunToEnd(QProcess& process, int timeoutMs)
{
    return DelayMsUntil([&] { return process.state() == QProcess::NotRunning; }, timeoutMs);
}

TEST(PyVisaSession, ScriptDrivesTheLoadThroughTheProgram)
{
    ASSERT_TRUE(PyVisaAvailable()) << "python3-pyvisa and python3-pyvisa-py are needed (scripts/install-deps.sh)";
    QTemporaryDir folder;
    const QString built = TestBinaryPath(QStringLiteral("taurex"));
    const QString program = folder.filePath(QStringLiteral("taurex"));
    ASSERT_TRUE(QFile::copy(built, program)) << "build the taurex target first";
    LoadSimulator sim;
    ASSERT_TRUE(sim.start());
    sim.editState([](SimLoadState& s) { s.mode = SimMode::CC; });
    {
        IniFile ini(folder.filePath(QStringLiteral("syscfg.ini")));
        ini.WriteString(QStringLiteral("SystemPara"), QStringLiteral("CommPort"), sim.portPath());
        ini.WriteInteger(QStringLiteral("SystemPara"), QStringLiteral("AutoDetectLanguage"), 0);
        ini.WriteInteger(QStringLiteral("SystemPara"), QStringLiteral("ManualLanguage"), 1);
        ini.WriteInteger(QStringLiteral("SystemPara"), QStringLiteral("OperationMode"), 2);
    }
    const quint16 port = FreePort();
    ASSERT_NE(port, 0);

    QProcess taurex;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    taurex.setProcessEnvironment(env);
    taurex.start(program, {QStringLiteral("--remote"), QStringLiteral("127.0.0.1:%1").arg(port)});
    ASSERT_TRUE(taurex.waitForStarted(5000));
    // Connected once it polls the readings.
    ASSERT_TRUE(sim.waitFor([](const QList<SimRequest>& log) {
        for (const SimRequest& r : log)
            if (r.function == 0x03 && r.start == 0x0B00)
                return true;
        return false;
    }, 15000));
    sim.clearLog();

    QProcess script;
    script.start(QStringLiteral("/usr/bin/python3"), {SourceFile("tests/remote/pyvisa_session.py"), QString::number(port)});
    ASSERT_TRUE(RunToEnd(script, 60000));
    const QByteArray output = script.readAllStandardOutput();
    ASSERT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();
    const QJsonObject seen = QJsonDocument::fromJson(output).object();
    ASSERT_FALSE(seen.isEmpty()) << output.toStdString();

    EXPECT_TRUE(seen["idn"].toString().startsWith("Taurex,")) << seen["idn"].toString().toStdString();
    EXPECT_EQ(seen["idn"].toString().section(',', 2, 2), "0");
    for (const char* opc : {"rst_opc", "opc1", "opc2", "opc3", "end_opc"})
        EXPECT_EQ(seen[opc].toString(), "1") << opc;
    EXPECT_EQ(seen["levels"].toString(), "CURR;0.25;1");
    EXPECT_EQ(seen["meas_all"].toString().split(',').size(), 4);
    EXPECT_FALSE(seen["meas_volt"].toString().isEmpty());

    const QJsonObject errors = seen["errors"].toObject();
    const std::vector<std::pair<const char*, const char*>> expectedCodes{
        {"CURR 1000", "-222"}, {"CURR abc", "-104"}, {"CURR 2V", "-131"}, {"FUNC BANANA", "-224"},
        {"BOGUS:CMD 1", "-113"}, {"CURR", "-109"}, {"*IDN? 5", "-108"}, {"MEAS::VOLT?", "-102"},
        {"INP MAYBE", "-224"},
    };
    for (const auto& [line, code] : expectedCodes)
        EXPECT_EQ(errors[line].toString().section(',', 0, 0), code) << line << " " << errors[line].toString().toStdString();
    EXPECT_EQ(seen["after_errors"].toString(), "0,\"No error\"");
    EXPECT_TRUE(seen["other_error"].toString().startsWith("-113,"));
    EXPECT_EQ(seen["own_queue"].toString(), "0,\"No error\"");
    EXPECT_FALSE(seen["other_meas"].toString().isEmpty());
    // The raw client's unfinished message never ran.
    EXPECT_EQ(seen["after_raw"].toString(), "1;0.25");
    EXPECT_EQ(seen["refused_opc"].toString(), "1");
    EXPECT_TRUE(seen["refused_error"].toString().startsWith("-222,")) << seen["refused_error"].toString().toStdString();
    EXPECT_EQ(seen["pairs"].toObject()["timeouts"].toInt(), 0);
    EXPECT_EQ(seen["pairs"].toObject()["wrong"].toInt(), 0);
    EXPECT_EQ(seen["fifth"].toString(), "-200,\"Execution error;Too many clients: 4 are connected\"");

    // The bytes at the load, in order: *RST (input off, CC 0 A), CC 1.5 A, input on with
    // the set value again, 0.25 A, the write/query pairs' levels and 0.25 A again, input
    // off. Nothing from the bad inputs or the raw client.
    QStringList expected{"CMD 43", "CCBLOCK 0", "CCBLOCK 1.5", "CMD 42", "CCBLOCK 1.5", "CCBLOCK 0.25"};
    for (int i = 0; i < 200; ++i)
        expected << QStringLiteral("CCBLOCK %1").arg(0.3 + 0.001 * (i % 50));
    expected << "CCBLOCK 0.25" << "CMD 43";
    const QStringList writes = simwire::Writes(sim.requests());
    EXPECT_EQ(writes, expected) << writes.join(" | ").toStdString();

    taurex.terminate();
    EXPECT_TRUE(RunToEnd(taurex, 15000));
    // Whoever started the program reads where the port is open, and to whom.
    EXPECT_TRUE(taurex.readAllStandardError().contains(
        QStringLiteral("remote control listens on 127.0.0.1 port %1; connections allowed from this machine only").arg(port).toUtf8()));
    if (taurex.state() != QProcess::NotRunning)
        taurex.kill();
}

} // namespace
