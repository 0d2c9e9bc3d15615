// The remote server in the main window against the simulated load: the bytes each
// command puts on the wire, *OPC? answered only after the writes before it reached the
// load, the window locked with "Remote" shown while a script holds the load and the
// Local button taking it back for as long as the operator wants, the owner rules against
// a LIST program and between clients, and stored files loaded without any box.
#include "ScpiTestClient.h"
#include "app/SystemParaFile.h"
#include "autotest/AutoTestEngine.h"
#include "autotest/AutoTestPage.h"
#include "autotest/TestTableModel.h"
#include "autotest/TestTableRules.h"
#include "console/ConsoleController.h"
#include "console/ConsoleView.h"
#include "control/LoadControl.h"
#include "program/ProgramEditor.h"
#include "program/ProgramRunEngine.h"
#include "program/ProgramTableModel.h"
#include "remote/RemoteServer.h"
#include "remote/ScpiSession.h"
#include "shell/RemoteLoadAdapter.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/support/SimWire.h"
#include "ui/Knob.h"
#include "ui/SwitchImage.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class RemoteWindowTest : public ::testing::Test, public shelltest::ShellFixture {
protected:
    void SetUp() override
    {
        SetUpShell();
        startLoad(QStringLiteral("OperationMode=2\r\n"));
        sim->editState([](SimLoadState& s) { s.mode = SimMode::CC; });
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

    // The writes that reached the load while `message` ran (answered by *OPC?).
    QStringList WritesOf(const QString& message)
    {
        sim->clearLog();
        const QString answer = client.Query(message + QStringLiteral(";*OPC?"));
        EXPECT_TRUE(answer == "1" || answer.endsWith(";1")) << message.toStdString() << " " << answer.toStdString();
        return simwire::Writes(sim->requests());
    }
    QString NextError() { return client.Query(QStringLiteral("SYST:ERR?")); }

    bool Locked() const { return !form->Console().View().iKnobVCRP->isEnabled(); }
    QWidget* Named(const char* name) const { return form->findChild<QWidget*>(QString::fromLatin1(name)); }

    ScpiTestClient client;
};

TEST_F(RemoteWindowTest, BytesAtTheLoadPerCommand)
{
    struct Case {
        const char* message;
        QStringList writes;
    };
    const std::vector<Case> cases{
        {"CURR 1.5", {"CCBLOCK 1.5"}},
        {"CURR 250mA", {"CCBLOCK 0.25"}},
        {"INP ON", {"CMD 42", "CCBLOCK 0.25"}},
        {"INP OFF", {"CMD 43"}},
        {"VOLT 12", {}},                      // kept for CV; the load stays in CC
        {"FUNC VOLT", {"FLOAT 0A03 12", "CMD 2"}},
        {"VOLT 13.5", {"FLOAT 0A03 13.5", "CMD 2"}},
        {"INP:SHOR ON", {"CMD 26"}},
        // Input off, the short circuit released by the mode's value, then CC at 0 A.
        {"*RST", {"CMD 43", "FLOAT 0A03 13.5", "CMD 2", "CCBLOCK 0"}},
        {"MEAS:VOLT?;MEAS:ALL?;CURR?;FUNC?", {}},
        {"POW 20", {}},
        {"INP ON", {"CMD 42", "CCBLOCK 0"}},
        // Into CW with the input on: the load takes the power only with its input
        // switched off and on around the write.
        {"FUNC POW", {"CMD 43", "FLOAT 0A05 20", "CMD 3", "CMD 42"}},
        {"POW 25", {"FLOAT 0A05 25", "CMD 3"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WritesOf(QString::fromLatin1(c.message)), c.writes) << c.message;
        EXPECT_EQ(NextError(), "0,\"No error\"") << c.message;
    }
    EXPECT_EQ(client.Query(QStringLiteral("FUNC?;POW?;INP?")), "POW;25;1");
}

TEST_F(RemoteWindowTest, RefusedValuesNeverReachTheLoad)
{
    sim->clearLog();
    for (const char* message : {"CURR 1000", "CURR -0.1", "FUNC BANANA", "INP PERHAPS", "CURR 1 A B", "SOUR:CURX 1"}) {
        client.SendLine(QString::fromLatin1(message));
        EXPECT_TRUE(NextError().startsWith('-')) << message;
    }
    EXPECT_EQ(client.Query(QStringLiteral("*OPC?")), "1");
    EXPECT_TRUE(simwire::Writes(sim->requests()).isEmpty());
}

TEST_F(RemoteWindowTest, OpcAnswersAfterTheWritesBeforeItReachedTheLoad)
{
    sim->clearLog();
    client.SendLine(QStringLiteral("CURR 1.1;CURR 1.2;INP ON;CURR 1.3;*OPC?"));
    // Checked the moment the answer is there, without waiting any further.
    ASSERT_TRUE(DelayMsUntil([this] { return client.socket.canReadLine(); }, 5000));
    const QStringList writes = simwire::Writes(sim->requests());
    EXPECT_EQ(writes, (QStringList{"CCBLOCK 1.1", "CCBLOCK 1.2", "CMD 42", "CCBLOCK 1.2", "CCBLOCK 1.3"}));
    EXPECT_EQ(client.ReadLine(), "1");
}

TEST_F(RemoteWindowTest, ScriptHoldsTheLoadUntilLocal)
{
    QWidget* status = Named("LabelStatusBarRemote");
    auto* local = qobject_cast<QPushButton*>(Named("ButtonRemoteLocal"));
    ASSERT_TRUE(status && local);
    SwitchImage* pcControl = form->Console().View().ImageRemoteState;
    EXPECT_FALSE(status->isVisible());
    EXPECT_FALSE(Locked());
    // A query does not take the load.
    EXPECT_EQ(client.Query(QStringLiteral("MEAS:VOLT?")).isEmpty(), false);
    EXPECT_FALSE(form->RemoteLoad().HoldsLoad());

    for (const char* giveBack : {"button", "SYST:LOC", "disconnect"}) {
        if (client.socket.state() != QAbstractSocket::ConnectedState) {
            ASSERT_TRUE(client.Connect(form->Remote().Port()));
        }
        EXPECT_EQ(client.Query(QStringLiteral("CURR 0.5;*OPC?")), "1") << giveBack << NextError().toStdString();
        EXPECT_TRUE(form->RemoteLoad().HoldsLoad()) << giveBack;
        EXPECT_EQ(LoadControl::Of(form->Link()).Holder(), LoadOwner::Remote);
        EXPECT_TRUE(status->isVisible()) << giveBack;
        EXPECT_EQ(label("LabelStatusBarRemote"), "Remote");
        EXPECT_EQ(pcControl->onLabel()->text(), "Remote");
        EXPECT_TRUE(Locked()) << giveBack;
        EXPECT_FALSE(Named("ImageButtonSystemConfig")->isEnabled());
        EXPECT_TRUE(local->isVisible() && local->isEnabled()) << giveBack;

        if (QByteArray(giveBack) == "button") {
            QTest::mouseClick(local, Qt::LeftButton);
            // The operator holds the load now, and says so, until giving it back.
            EXPECT_EQ(label("LabelStatusBarRemote"), "Local");
            EXPECT_EQ(local->text(), "Allow remote");
            EXPECT_FALSE(Locked());
            QTest::mouseClick(local, Qt::LeftButton);
        } else if (QByteArray(giveBack) == "SYST:LOC") {
            EXPECT_EQ(client.Query(QStringLiteral("SYST:LOC;*OPC?")), "1");
        } else {
            client.socket.disconnectFromHost();
            ASSERT_TRUE(DelayMsUntil([this] { return form->Remote().ClientCount() == 0; }, 3000));
        }
        EXPECT_FALSE(form->RemoteLoad().HoldsLoad()) << giveBack;
        EXPECT_FALSE(status->isVisible()) << giveBack;
        EXPECT_FALSE(local->isVisible()) << giveBack;
        EXPECT_EQ(pcControl->onLabel()->text(), "PC Control") << giveBack;
        EXPECT_FALSE(Locked()) << giveBack;
        EXPECT_TRUE(Named("ImageButtonSystemConfig")->isEnabled()) << giveBack;
    }
}

// After the operator's Local the script's writes are refused with a reason and the
// window stays the operator's; queries still answer. The same button gives the load back.
TEST_F(RemoteWindowTest, OperatorsLocalSticksUntilGivenBack)
{
    auto* local = qobject_cast<QPushButton*>(Named("ButtonRemoteLocal"));
    ASSERT_TRUE(local);
    EXPECT_EQ(client.Query(QStringLiteral("CURR 0.5;*OPC?")), "1");
    QTest::mouseClick(local, Qt::LeftButton);
    EXPECT_EQ(form->RemoteLoad().CurrentHold(), RemoteLoadAdapter::Hold::Operator);

    sim->clearLog();
    for (const char* write : {"CURR 0.8", "INP ON", "SYST:REM", "*RST", "PROG:RUN", "TEST:RUN"}) {
        EXPECT_EQ(client.Query(QString::fromLatin1(write) + QStringLiteral(";*OPC?")), "1") << write;
        const QString error = NextError();
        EXPECT_TRUE(error.startsWith("-200,") && error.contains("operator holds the load")) << write << " " << error.toStdString();
    }
    EXPECT_EQ(client.Query(QStringLiteral("*ESR?")), QString::number(ScpiSession::ExecutionError));
    EXPECT_FALSE(client.Query(QStringLiteral("MEAS:VOLT?")).isEmpty());
    EXPECT_TRUE(simwire::Writes(sim->requests()).isEmpty()) << simwire::Writes(sim->requests()).join(" | ").toStdString();
    EXPECT_FALSE(Locked());
    EXPECT_EQ(label("LabelStatusBarRemote"), "Local");
    // A script that comes back finds the load still the operator's.
    client.socket.disconnectFromHost();
    ASSERT_TRUE(DelayMsUntil([this] { return form->Remote().ClientCount() == 0; }, 3000));
    ASSERT_TRUE(client.Connect(form->Remote().Port()));
    client.SendLine(QStringLiteral("CURR 0.8"));
    EXPECT_TRUE(NextError().startsWith("-200,"));

    QTest::mouseClick(local, Qt::LeftButton);
    EXPECT_EQ(WritesOf(QStringLiteral("CURR 0.8")), QStringList{"CCBLOCK 0.8"});
    EXPECT_EQ(NextError(), "0,\"No error\"");
    EXPECT_TRUE(Locked());
}

// SYST:RWLock holds the load with the Local button disabled until SYST:LOC.
TEST_F(RemoteWindowTest, RemoteWithLocalLocked)
{
    auto* local = qobject_cast<QPushButton*>(Named("ButtonRemoteLocal"));
    ASSERT_TRUE(local);
    EXPECT_EQ(client.Query(QStringLiteral("SYST:RWL;*OPC?")), "1");
    EXPECT_EQ(form->RemoteLoad().CurrentHold(), RemoteLoadAdapter::Hold::RemoteLocked);
    EXPECT_EQ(label("LabelStatusBarRemote"), "Remote, Local locked");
    EXPECT_TRUE(local->isVisible());
    EXPECT_FALSE(local->isEnabled());
    form->RemoteLoad().PressLocal();   // as a click that reached it anyway
    EXPECT_EQ(form->RemoteLoad().CurrentHold(), RemoteLoadAdapter::Hold::RemoteLocked);
    EXPECT_TRUE(Locked());
    EXPECT_EQ(client.Query(QStringLiteral("SYST:LOC;*OPC?")), "1");
    EXPECT_EQ(form->RemoteLoad().CurrentHold(), RemoteLoadAdapter::Hold::Window);
    EXPECT_FALSE(Locked());
    // SYST:REM takes the load with the Local button free.
    EXPECT_EQ(client.Query(QStringLiteral("SYST:REM;*OPC?")), "1");
    EXPECT_EQ(form->RemoteLoad().CurrentHold(), RemoteLoadAdapter::Hold::Remote);
    EXPECT_TRUE(local->isEnabled());
}

// Local acts before the next command, even in the middle of a long message.
TEST_F(RemoteWindowTest, LocalStopsALongMessageBeforeItsNextCommand)
{
    QStringList commands;
    for (int i = 0; i < 200; ++i)
        commands << QStringLiteral("CURR %1").arg(0.1 + 0.001 * i, 0, 'f', 3);
    sim->clearLog();
    client.SendLine(commands.join(QLatin1Char(';')));
    const auto written = [this] { return simwire::Writes(sim->requests()).size(); };
    ASSERT_TRUE(RunEventsUntil([&] { return written() >= 3; }, 10000));
    const qsizetype atLocal = written();
    QTest::mouseClick(qobject_cast<QPushButton*>(Named("ButtonRemoteLocal")), Qt::LeftButton);
    const QString error = NextError();
    EXPECT_TRUE(error.contains("operator holds the load")) << error.toStdString();
    EXPECT_LE(written(), atLocal + 1);
    EXPECT_FALSE(Locked());
}

TEST_F(RemoteWindowTest, ALISTProgramAndAScriptExcludeEachOther)
{
    ProgramEditor& editor = form->ProgramTables();
    ProgramRunEngine& program = form->ProgramRun();
    editor.SetRunListModeIndex(2);   // loop: runs until stopped
    editor.bsComboBoxProgramStepTotalChange(1);
    for (int row = 1; row <= 2; ++row) {
        editor.Model().SetText(row, ProgramTableModel::ColumnSet, QString::number(row));
        editor.Model().SetText(row, ProgramTableModel::ColumnDelay, QStringLiteral("0.3"));
    }
    program.ButtonProgramRunClick();
    ASSERT_TRUE(program.IsRunning());

    sim->clearLog();
    client.SendLine(QStringLiteral("CURR 0.777"));
    EXPECT_EQ(NextError(), "-200,\"Execution error;The load is running a LIST program.\"");
    client.SendLine(QStringLiteral("INP OFF"));
    EXPECT_TRUE(NextError().startsWith("-200,"));
    // Queries are always answered.
    EXPECT_EQ(client.Query(QStringLiteral("PROG:STAT?")), "RUN");
    EXPECT_FALSE(client.Query(QStringLiteral("MEAS:CURR?")).isEmpty());
    EXPECT_FALSE(simwire::SetValues(sim->requests()).contains(0.777));
    EXPECT_FALSE(simwire::Writes(sim->requests()).contains("CMD 43"));
    EXPECT_FALSE(form->RemoteLoad().HoldsLoad());

    // The operator's run is stopped from the window only.
    client.SendLine(QStringLiteral("PROG:STOP"));
    EXPECT_EQ(NextError(), "-200,\"Execution error;the LIST program was started from the window\"");
    EXPECT_TRUE(program.IsRunning());

    program.ButtonProgramStopClick();
    ASSERT_TRUE(DelayMsUntil([&] { return !LoadControl::Of(form->Link()).IsHeld(); }, 3000));
    EXPECT_EQ(client.Query(QStringLiteral("PROG:STAT?")), "IDLE");
    EXPECT_EQ(client.Query(QStringLiteral("CURR 0.777;*OPC?")), "1");
    EXPECT_EQ(NextError(), "0,\"No error\"");

    // The other way round: while the script holds the load the window's run is refused.
    shown.clear();
    program.ButtonProgramRunClick();
    EXPECT_FALSE(program.IsRunning());
    ASSERT_FALSE(shown.empty());
    EXPECT_TRUE(form->RemoteLoad().HoldsLoad());
}

// Two steps: the supply's voltage is within 0 … 100 V (pass) and not within 0 … 10 V (fail).
void FillGoNoGoTable(TestTableModel& model)
{
    model.SetStepCount(2);
    const QString rows[2][7] = {{"CC", "1", "V", "", "100", "0", "0.3"}, {"CC", "1", "V", "", "10", "0", "0.3"}};
    for (int step = 1; step <= 2; ++step)
        for (int column = TestColMode; column <= TestColDelay; ++column)
            if (column != TestColActual)
                model.SetCell(step, column, rows[step - 1][column - 1]);
}

TEST_F(RemoteWindowTest, GoNoGoTestRunFromTheScriptWithItsVerdict)
{
    AutoTestEngine& test = form->AutoTest().Engine();
    test.SetAutoTestRepeat(false);
    FillGoNoGoTable(form->AutoTest().Model());
    EXPECT_EQ(client.Query(QStringLiteral("TEST:RES?")), "NONE");
    // The script held the load; the test takes it over (*OPC? would wait for its end).
    client.SendLine(QStringLiteral("CURR 0.5;TEST:RUN"));
    EXPECT_EQ(NextError(), "0,\"No error\"");
    EXPECT_EQ(LoadControl::Of(form->Link()).Holder(), LoadOwner::AutoTest);
    EXPECT_EQ(client.Query(QStringLiteral("TEST:RES?;PROG:STAT?")), "RUN;RUN");
    client.SendLine(QStringLiteral("INP ON"));
    EXPECT_EQ(NextError().toStdString(), "-200,\"Execution error;" + LoadBusyText(LoadOwner::AutoTest, 1).toStdString() + "\"");
    // Another client may not stop the run, and hears so at once.
    ScpiTestClient other;
    ASSERT_TRUE(other.Connect(form->Remote().Port()));
    other.SendLine(QStringLiteral("TEST:STOP"));
    EXPECT_EQ(other.Query(QStringLiteral("SYST:ERR?")), "-200,\"Execution error;the Go/NoGo test was started by another client\"");
    EXPECT_NE(test.CurrentActivity(), AutoTestEngine::Activity::Idle);
    ASSERT_TRUE(RunEventsUntil([&] { return test.CurrentActivity() == AutoTestEngine::Activity::Idle; }, 10000));
    EXPECT_EQ(client.Query(QStringLiteral("TEST:RES?;PROG:STAT?")), "FAIL,2;IDLE");
    // The verdict went to the script and the status bar, not into a box.
    EXPECT_TRUE(shown.empty()) << shown.front().text.toStdString();
    EXPECT_EQ(form->statusBar()->currentMessage(), "Go/NoGo test of the remote script: FAIL,2");

    // Stopped halfway, a run has no verdict.
    EXPECT_EQ(client.Query(QStringLiteral("TEST:RUN;TEST:STOP;*OPC?")), "1");
    ASSERT_TRUE(RunEventsUntil([&] { return test.CurrentActivity() == AutoTestEngine::Activity::Idle; }, 10000));
    EXPECT_EQ(client.Query(QStringLiteral("TEST:RES?")), "NONE");
}

TEST_F(RemoteWindowTest, StoredFilesLoadByNameFromTheProgramFolderOnly)
{
    FillGoNoGoTable(form->AutoTest().Model());
    ASSERT_TRUE(form->AutoTest().SaveSchemeTo(folder.filePath(QStringLiteral("two steps.Gng"))));
    form->AutoTest().Model().SetStepCount(1);
    EXPECT_EQ(client.Query(QStringLiteral("TEST:LOAD \"two steps\";*OPC?")), "1");
    EXPECT_EQ(NextError(), "0,\"No error\"");
    EXPECT_EQ(form->AutoTest().Model().StepCount(), 2);

    // A configuration is a copy of the stored settings.
    SystemPara.CC.MAX = 25;
    WriteSystemPara();
    ASSERT_TRUE(form->SaveConfigurationTo(folder.filePath(QStringLiteral("bench.Par"))));
    SystemPara.CC.MAX = 20;
    WriteSystemPara();
    EXPECT_EQ(client.Query(QStringLiteral("PROG:LOAD 'bench.Par';*OPC?")), "1");
    EXPECT_EQ(NextError(), "0,\"No error\"");
    EXPECT_DOUBLE_EQ(SystemPara.CC.MAX, 25);

    // Paths, other types, links out of the folder, missing, too large and unreadable
    // files are refused with their reason; nothing changes and no box opens.
    QTemporaryDir elsewhere;
    ASSERT_TRUE(form->AutoTest().SaveSchemeTo(elsewhere.filePath(QStringLiteral("outside.Gng"))));
    ASSERT_TRUE(QFile::link(elsewhere.filePath(QStringLiteral("outside.Gng")), folder.filePath(QStringLiteral("linked.Gng"))));
    QFile huge(folder.filePath(QStringLiteral("huge.Gng")));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    huge.write(QByteArray(9 * 1024 * 1024, '\n'));
    huge.close();
    QFile locked(folder.filePath(QStringLiteral("locked.Gng")));
    ASSERT_TRUE(locked.open(QIODevice::WriteOnly));
    locked.close();
    locked.setPermissions(QFileDevice::Permissions());
    const bool canReadLocked = locked.open(QIODevice::ReadOnly);   // root reads it anyway
    const std::vector<std::pair<const char*, const char*>> refused{
        {"../outside.Gng", "-257,"}, {"/etc/passwd", "-257,"}, {"sub/x.Gng", "-257,"}, {".hidden.Gng", "-257,"},
        {"bench.Par", "-257,"},      {"syscfg.ini", "-257,"},  {"linked.Gng", "-257,"}, {"missing.Gng", "-256,"},
        {"huge", "-250,"},           {"locked", canReadLocked ? "0," : "-250,"},
    };
    shown.clear();
    for (const auto& [name, code] : refused) {
        form->AutoTest().Model().SetStepCount(1);
        EXPECT_EQ(client.Query(QStringLiteral("TEST:LOAD \"%1\";*OPC?").arg(QString::fromLatin1(name))), "1") << name;
        EXPECT_TRUE(NextError().startsWith(QLatin1String(code))) << name;
        if (QByteArray(code) != "0,") {
            EXPECT_EQ(form->AutoTest().Model().StepCount(), 1) << name;
        }
    }
    EXPECT_TRUE(shown.empty()) << shown.front().text.toStdString();
}

TEST_F(RemoteWindowTest, LineStatisticsCountWhatTheLineDidAndReset)
{
    // The counters of a script's view: names in a fixed order, faults counted as injected.
    const auto statistics = [this] {
        QMap<QString, QString> values;
        QStringList names;
        for (const QString& pair : client.Query(QStringLiteral("SYST:COMM:STAT?")).split(QLatin1Char(','))) {
            names << pair.section(QLatin1Char('='), 0, 0);
            values[names.last()] = pair.section(QLatin1Char('='), 1);
        }
        return std::make_pair(names, values);
    };
    EXPECT_EQ(statistics().first,
              (QStringList{"requests", "replies", "timeouts", "crc_errors", "foreign", "exceptions", "retries",
                           "reconnects", "bytes_tx", "bytes_rx", "rtt_mean_ms", "rtt_p99_ms", "rtt_max_ms"}));

    client.SendLine(QStringLiteral("SYST:COMM:STAT:RES"));
    EXPECT_EQ(NextError(), "0,\"No error\"");
    // The reset forgets a request on the line; the faults are armed only once a reply has
    // been counted since, so that none of them can spoil the reply of a forgotten request.
    ASSERT_TRUE(DelayMsUntil([&] { return statistics().second["replies"].toInt() > 0; }, 10000));
    sim->corruptNextReplies(2);
    ASSERT_TRUE(DelayMsUntil([&] { return statistics().second["crc_errors"] == "2"; }, 10000))
        << client.Query(QStringLiteral("SYST:COMM:STAT?")).toStdString();
    sim->refuseNextReplies(2, 1);
    ASSERT_TRUE(DelayMsUntil([&] { return statistics().second["exceptions"] == "1"; }, 10000))
        << client.Query(QStringLiteral("SYST:COMM:STAT?")).toStdString();
    const auto counted = statistics().second;
    EXPECT_EQ(counted["timeouts"], "0") << "a spoiled reply is a CRC error and a refusal an exception, not silence";
    // Every request ends one way; one may still be on the line, or have been sent before the reset.
    const int ended = counted["replies"].toInt() + counted["crc_errors"].toInt() + counted["exceptions"].toInt();
    EXPECT_NEAR(counted["requests"].toInt(), ended, 1);
    EXPECT_GE(counted["bytes_tx"].toInt(), 8 * counted["requests"].toInt());
    EXPECT_GT(counted["rtt_max_ms"].toDouble(), 0.0);

    // The reset clears what was counted; the remote side needs no hold on the load for it.
    client.SendLine(QStringLiteral("SYST:COMM:STAT:RES"));
    EXPECT_EQ(NextError(), "0,\"No error\"");
    const auto cleared = statistics().second;
    EXPECT_EQ(cleared["crc_errors"], "0");
    EXPECT_EQ(cleared["exceptions"], "0");
    EXPECT_FALSE(LoadControl::Of(form->Link()).IsHeld());
}

// *IDN? has four fields with "0" for the serial the load does not tell; *TST? asks the
// load itself and answers 0 only when it answered.
TEST_F(RemoteWindowTest, IdentityAndSelfTestAskTheLoad)
{
    const QStringList identity = client.Query(QStringLiteral("*IDN?")).split(QLatin1Char(','));
    ASSERT_EQ(identity.size(), 4);
    EXPECT_EQ(identity[0], "Taurex");
    EXPECT_EQ(identity[2], "0");

    const auto modelReads = [this] {
        int reads = 0;
        for (const SimRequest& r : sim->requests())
            reads += r.function == 0x03 && r.start == 0x0B04 ? 1 : 0;
        return reads;
    };
    sim->clearLog();
    EXPECT_EQ(client.Query(QStringLiteral("*TST?")), "0");
    EXPECT_GE(modelReads(), 1) << "the self-test must ask the load, not answer from what it knows";
    EXPECT_EQ(NextError(), "0,\"No error\"");

    sim->setUnplugged(true);
    EXPECT_NE(client.Query(QStringLiteral("*TST?")), "0");
    EXPECT_TRUE(NextError().startsWith(QStringLiteral("-330,")));
    sim->setUnplugged(false);
}

// MEAS? and READ? answer with a reading the load took after the command; FETC? answers at
// once with the latest one. Readings come as the load's float digits.
TEST_F(RemoteWindowTest, FreshReadingsAreTakenAfterTheCommand)
{
    const auto readingReads = [this] {
        int reads = 0;
        for (const SimRequest& r : sim->requests())
            reads += r.function == 0x03 && r.start == 0x0B00 ? 1 : 0;
        return reads;
    };
    ASSERT_EQ(client.Query(QStringLiteral("INP ON;CURR 2;*OPC?")), "1");
    // Polls are stopped for the count: only the reads a command sends are seen.
    form->Link().HoldLine();
    sim->clearLog();
    EXPECT_NEAR(client.Query(QStringLiteral("MEAS:CURR?")).toDouble(), 2.0, 0.05);
    EXPECT_EQ(readingReads(), 1);
    const QString latest = client.Query(QStringLiteral("FETC:CURR?;READ:VOLT?"));
    EXPECT_EQ(readingReads(), 2) << "FETC answers from the reading it has";
    form->Link().ReleaseLine();
    EXPECT_EQ(NextError(), "0,\"No error\"");
    // With the polls going on as well.
    for (int i = 0; i < 20; ++i)
        EXPECT_NEAR(client.Query(QStringLiteral("READ:CURR?")).toDouble(), 2.0, 0.05) << NextError().toStdString();
    // No double's tail of a float: at most the 9 significant digits a float needs.
    for (const QString& value : latest.split(QLatin1Char(';'))) {
        const QString digits = value.section(QLatin1Char('E'), 0, 0).remove(QLatin1Char('.')).remove(QLatin1Char('-'));
        EXPECT_LE(digits.size(), 9) << value.toStdString();
    }
    client.SendLine(QStringLiteral("INP OFF"));
}

// An over-voltage trip that is over before the script asks still shows in its event
// register, once, and sets the summary bit it enabled.
TEST_F(RemoteWindowTest, ProtectionTripBetweenTwoQueriesIsLatched)
{
    EXPECT_EQ(client.Query(QStringLiteral("STAT:QUES:ENAB 1;STAT:QUES?;*STB?")), "0;0");
    sim->editState([](SimLoadState& s) { s.protection.ov = true; });
    ASSERT_TRUE(DelayMsUntil([] { return LoadStatus.OV; }, 5000));
    sim->editState([](SimLoadState& s) { s.protection.ov = false; });
    ASSERT_TRUE(DelayMsUntil([] { return !LoadStatus.OV; }, 5000));
    EXPECT_EQ(client.Query(QStringLiteral("STAT:QUES:COND?;*STB?;STAT:QUES:EVEN?;STAT:QUES:EVEN?;*STB?")),
              "0;8;1;0;0");
}

// *OPC? after PROG:RUN answers once the LIST program has ended (not at once, as it did),
// and another client is served while it waits.
TEST_F(RemoteWindowTest, OpcWaitsForTheListRunTheClientStarted)
{
    ProgramEditor& editor = form->ProgramTables();
    editor.SetRunListModeIndex(0);   // once through
    editor.bsComboBoxProgramStepTotalChange(1);
    for (int row = 1; row <= 2; ++row) {
        editor.Model().SetText(row, ProgramTableModel::ColumnSet, QString::number(row));
        editor.Model().SetText(row, ProgramTableModel::ColumnDelay, QStringLiteral("0.3"));
    }
    ScpiTestClient other;
    ASSERT_TRUE(other.Connect(form->Remote().Port()));
    client.SendLine(QStringLiteral("PROG:RUN;*OPC?;PROG:STAT?;STAT:OPER?"));
    ASSERT_TRUE(DelayMsUntil([&] { return form->ProgramRun().IsRunning(); }, 3000));
    EXPECT_EQ(other.Query(QStringLiteral("PROG:STAT?;STAT:OPER:COND?")), "RUN;8");
    EXPECT_FALSE(client.socket.canReadLine());
    EXPECT_EQ(client.ReadLine(10000), "1;IDLE;8");
    EXPECT_FALSE(form->ProgramRun().IsRunning());
    EXPECT_EQ(NextError(), "0,\"No error\"");
}

} // namespace
