// The `battery` job against the simulated load's battery: the run ends by the condition
// given on the command line with its rows in Battery/<name>.db, and a stop signal keeps
// the rows so far and hands the load back (input off, then remote off last); a reader of
// its output that goes away ends nothing.
#include "runner/RunnerCommandLine.h"
#include "tests/runner/RunnerTestSupport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <csignal>

namespace {

using namespace runnertest;

class BatteryJobTest : public RunnerFixture {
protected:
    void SetUp() override
    {
        RunnerFixture::SetUp();
        SimDeviceConfig battery = SimDefaultDevice(SimDeviceKind::Battery);
        battery.capacityAh = 0.01;
        sim.setDevice(battery);
    }

    // A configuration with one discharge step of `amps` for a long time, logged every second.
    QString WriteBatteryJob(double amps)
    {
        BatteryTestParaStru para;
        para.TestStepTotal = 1;
        para.Rows[0] = {QString::number(amps), QStringLiteral("3600")};
        para.CheckSafeVoltage = false;
        para.CheckSaveTime = true;
        para.SaveTimeRate = 1;
        para.TestDBName = QStringLiteral("Cell");
        const QString path = dir.filePath(QStringLiteral("battery.Par"));
        EXPECT_TRUE(WriteBatteryTestPara(path, para));
        return path;
    }

    int StoredRows(const QString& name)
    {
        int rows = -1;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("battery_check"));
            db.setDatabaseName(dir.filePath(QStringLiteral("Battery/%1.db").arg(name)));
            if (db.open()) {
                QSqlQuery query(db);
                if (query.exec(QStringLiteral("SELECT COUNT(*) FROM TestBattery")) && query.next())
                    rows = query.value(0).toInt();
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("battery_check"));
        return rows;
    }

    QJsonObject Summary() const
    {
        const QStringList lines = stdoutText.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return lines.isEmpty() ? QJsonObject() : QJsonDocument::fromJson(lines.last().toUtf8()).object();
    }
};

TEST_F(BatteryJobTest, EndsByTheConditionGivenWithItsRowsStored)
{
    const QString job = WriteBatteryJob(2.0);
    const struct {
        QStringList options;
        const char* endedBy;
    } cases[] = {
        {{QStringLiteral("--max-time"), QStringLiteral("00:00:03")}, "time"},
        // 0.01 Ah at 2 A lasts 18 simulated seconds; the voltage falls below 11 V before.
        {{QStringLiteral("--until-voltage"), QStringLiteral("11")}, "voltage"},
    };
    for (const auto& c : cases) {
        sim.setDevice(sim.device());   // a full battery again
        sim.setTimeScale(c.endedBy == QLatin1String("voltage") ? 4.0 : 1.0);
        const QString name = QStringLiteral("Cell_%1").arg(QLatin1String(c.endedBy));
        QStringList arguments{QStringLiteral("battery"), job, QStringLiteral("--db"), name, QStringLiteral("--json")};
        arguments << c.options;
        EXPECT_EQ(Run(arguments, 60000), RunnerExit::Done) << c.endedBy << stderrText.toStdString();
        const QJsonObject summary = Summary();
        EXPECT_EQ(summary.value(QStringLiteral("ended_by")).toString(), QLatin1String(c.endedBy));
        const int rows = StoredRows(name);
        EXPECT_GE(rows, 2) << c.endedBy;
        EXPECT_EQ(summary.value(QStringLiteral("rows_stored")).toInt(), rows) << c.endedBy;
        // Readings on JSON about once a second, not one per poll of the load.
        const int readings = int(stdoutText.count(QStringLiteral("\"type\":\"reading\"")));
        EXPECT_GE(readings, 1) << c.endedBy;
        EXPECT_LE(readings, int(summary.value(QStringLiteral("elapsed_s")).toDouble()) + 2) << c.endedBy;
        EXPECT_FALSE(sim.state().inputOn) << c.endedBy;
        EXPECT_TRUE(IsRemoteOff(sim.lastRequest())) << c.endedBy;
    }
}

// Every way a job is ended from outside ends it the same way: Ctrl+C, a kill, the
// terminal closing (SIGHUP), SIGQUIT.
TEST_F(BatteryJobTest, StopSignalKeepsTheRowsAndHandsTheLoadBack)
{
    const QString job = WriteBatteryJob(1.0);
    for (const int signal : {SIGTERM, SIGHUP, SIGQUIT, SIGINT}) {
        SCOPED_TRACE(sigabbrev_np(signal));
        sim.setDevice(sim.device());   // a full battery again
        sim.clearLog();
        const QString name = QStringLiteral("Cell_%1").arg(QLatin1String(sigabbrev_np(signal)));
        Start({QStringLiteral("battery"), job, QStringLiteral("--db"), name, QStringLiteral("--max-time"),
               QStringLiteral("01:00:00"), QStringLiteral("--json")});
        // Running with its input on and a few rows logged.
        // (The simulator's state is not read from inside its waitFor: that holds its lock.)
        ASSERT_TRUE(DelayMsUntil([&] { return sim.state().inputOn; }, 10000));
        ASSERT_TRUE(DelayMsUntil([&] { return StoredRows(name) >= 2; }, 10000));
        ::kill(pid_t(runner.processId()), signal);
        ASSERT_TRUE(runner.waitForFinished(10000));
        EXPECT_EQ(runner.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(runner.exitCode(), RunnerExit::Interrupted);
        EXPECT_GE(StoredRows(name), 2);
        stdoutText = QString::fromUtf8(runner.readAllStandardOutput());
        EXPECT_EQ(Summary().value(QStringLiteral("result")).toString(), QStringLiteral("interrupted"));
        ExpectInputOffThenHandedBack();
    }
}

// `taurex-run battery … --json | head -n 2`: the reader goes away after two lines. The
// job runs to its own end all the same, hands the load back and says how it ended.
TEST_F(BatteryJobTest, AReaderThatGoesAwayDoesNotEndTheJob)
{
    const QString job = WriteBatteryJob(1.0);
    QProcess shell;
    shell.setProcessEnvironment(environment);
    // As from a terminal: SIGPIPE as the system sets it, whatever this test process does with it.
    shell.setChildProcessModifier([] { std::signal(SIGPIPE, SIG_DFL); });
    shell.start(QStringLiteral("bash"),
                {QStringLiteral("-c"), QStringLiteral("set -o pipefail; \"$0\" \"$@\" | head -n 2 > /dev/null"), program,
                 QStringLiteral("battery"), job, QStringLiteral("--max-time"), QStringLiteral("00:00:03"),
                 QStringLiteral("--json"), QStringLiteral("--config"), settings});
    ASSERT_TRUE(shell.waitForFinished(30000));
    const QString told = QString::fromUtf8(shell.readAllStandardError());
    EXPECT_EQ(shell.exitCode(), RunnerExit::Done) << told.toStdString();   // 141: ended by SIGPIPE
    EXPECT_TRUE(told.contains(QStringLiteral("ended after the run time"))) << told.toStdString();
    EXPECT_GE(StoredRows(QStringLiteral("Cell")), 2);
    EXPECT_FALSE(sim.state().inputOn);
    EXPECT_TRUE(IsRemoteOff(sim.lastRequest()));
}

TEST_F(BatteryJobTest, ResultFolderThatCannotBeMadeGivesCodeFive)
{
    const QString job = WriteBatteryJob(1.0);
    QFile blocker(dir.filePath(QStringLiteral("Battery")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_EQ(Run({QStringLiteral("battery"), job, QStringLiteral("--max-time"), QStringLiteral("00:00:02")}),
              RunnerExit::NotStored) << stderrText.toStdString();
    EXPECT_FALSE(sim.state().inputOn);
    EXPECT_TRUE(IsRemoteOff(sim.lastRequest()));
}

} // namespace
