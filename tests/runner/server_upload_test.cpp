// taurex-run with the result server chosen in its settings: the rows of a job reach the
// server under the station's name while the job runs and before the runner exits; a
// server that is away changes no exit code, keeps the rows in the local files and says
// how many wait; the next run with the server back sends the old rows too, each once. A
// silent or locked server never holds the exit past --upload-wait, a down one is not
// tried again and again, and a row the server refuses is named in the summary.
#include "runner/RunnerCommandLine.h"
#include "tests/runner/RunnerTestSupport.h"

#include "results/ResultStoreSettings.h"
#include "tests/support/LoopbackRelay.h"
#include "tests/support/PrivatePgCluster.h"

#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <csignal>
#include <memory>

namespace {

using namespace runnertest;

class RunnerServerTest : public RunnerFixture {
protected:
    // One private cluster for these tests (started by the first, stopped after the last).
    static void SetUpTestSuite()
    {
        // The cluster is created once per suite; if that fails, the pointer is reset and the
        // message kept, so each test's SetUp then fails with that message instead of dereferencing
        // a missing cluster.
        cluster_ = std::make_unique<PrivatePgCluster>();
        clusterError_.clear();
        if (!cluster_->Create(&clusterError_))
            cluster_.reset();
        PrivatePgCluster::UsePassword();
    }
    static void TearDownTestSuite() { cluster_.reset(); }

    // Each test gets its own database on the shared cluster, and the runner's settings point
    // straight at the cluster's port; tests that need a relay between them call UseServerPort
    // again.
    void SetUp() override
    {
        ASSERT_TRUE(cluster_) << "private PostgreSQL cluster: " << clusterError_.toStdString();
        // A test may stop the shared cluster and fail before starting it again, so it is restarted
        // here before the next test uses it.
        if (!cluster_->Running()) {
            ASSERT_TRUE(cluster_->Start());
        }
        RunnerFixture::SetUp();
        // The counter is static, so names run runner_1, runner_2, ... and never repeat within one
        // process; each test starts from an empty database even though the cluster outlives the
        // test.
        static int counter = 0;
        database_ = QStringLiteral("runner_%1").arg(++counter);
        QString error;
        ASSERT_TRUE(cluster_->CreateDatabase(database_, &error)) << error.toStdString();
        UseServerPort(cluster_->Port());
    }

    // Rewrites the runner's result store settings, with only the port varying between the direct
    // cluster and a LoopbackRelay in front of it.
    void UseServerPort(int port)
    {
        ResultStoreSettings store;
        store.Backend = ResultBackend::PostgreSql;
        store.Host = QStringLiteral("127.0.0.1");
        store.Port = port;
        store.Database = database_;
        store.User = QString::fromLatin1(PrivatePgCluster::User);
        // The slash, spaces and single quote in the station name are matched by the first test's
        // query, which doubles the quote as SQL requires.
        store.Station = QStringLiteral("Line 7 / bench 'A'");
        // An ASSERT in a helper returns only from the helper, so the calling test goes on after a
        // failed write.
        ASSERT_TRUE(WriteResultStoreSettings(settings, store));
    }

    // The tables made before the runner starts, as on a server in use.
    void PrepareTables()
    {
        // The refused-row test adds a constraint to TestGoNG before its run, and the locked-table
        // test counts rows on the server before starting the runner; both rely on this earlier
        // run, with its own result set named Setup.
        ASSERT_EQ(Run({QStringLiteral("gonogo"), PassingScheme(), QStringLiteral("--db"), QStringLiteral("Setup")}), RunnerExit::Done)
            << stderrText.toStdString();
    }

    // A battery job logging a row each second (its length set on the command line).
    QString BatteryJobFile()
    {
        BatteryTestParaStru battery;
        battery.TestStepTotal = 1;
        battery.Rows[0] = {QStringLiteral("1"), QStringLiteral("3600")};
        battery.CheckSafeVoltage = false;
        battery.CheckSaveTime = true;
        // With one row saved each second, the job's real length comes from --max-time; the
        // three-second run in the first test must leave at least two rows.
        battery.SaveTimeRate = 1;
        const QString path = dir.filePath(QStringLiteral("long.Par"));
        // EXPECT rather than ASSERT because gtest's ASSERT macros need a function returning void.
        EXPECT_TRUE(WriteBatteryTestPara(path, battery));
        return path;
    }

    // Restarts a cluster a test left stopped, so later tests and TearDownTestSuite find it
    // running.
    void TearDown() override
    {
        RunnerFixture::TearDown();
        if (cluster_ && !cluster_->Running())
            cluster_->Start();
    }

    QString PassingScheme()
    {
        // The tests count three rows for each run of this three-step scheme, none of them failing.
        return WriteScheme(QStringLiteral("ok.Gng"), {{"CC", "1.000", "V", "1000", "0", "0.2"},
                                                      {"CC", "2.000", "V", "1000", "0", "0.2"},
                                                      {"OFF", "0", "V", "1000", "0", "0.2"}});
    }

    int ServerCount(const QString& statement) const
    {
        QString error;
        const QVector<QStringList> rows = cluster_->Rows(database_, statement, &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        // A query that returns no row gives -1, which no expected count equals; an error also
        // fails the test through the EXPECT above.
        return rows.isEmpty() ? -1 : rows.first().value(0).toInt();
    }

    // A count in a local result file beside the runner (-1 when it cannot be read).
    int LocalCount(const QString& file, const QString& statement)
    {
        // The connection name is fixed, so each call adds it and removes it again.
        int count = -1;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("local_check"));
            db.setDatabaseName(dir.filePath(file));
            if (db.open()) {
                QSqlQuery query(db);
                if (query.exec(statement) && query.next())
                    count = query.value(0).toInt();
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("local_check"));
        return count;
    }

    static std::unique_ptr<PrivatePgCluster> cluster_;
    static QString clusterError_;
    QString database_;
};

std::unique_ptr<PrivatePgCluster> RunnerServerTest::cluster_;
QString RunnerServerTest::clusterError_;

TEST_F(RunnerServerTest, JobRowsReachTheServerBeforeTheRunnerExits)
{
    const QString batteryJob = BatteryJobFile();
    SimDeviceConfig cell = SimDefaultDevice(SimDeviceKind::Battery);
    cell.capacityAh = 0.01;
    sim.setDevice(cell);

    // Each case pairs the runner's arguments with the local result file (relative to the test
    // directory) and the table counted there and on the server.
    const struct {
        QStringList arguments;
        const char* file;
        const char* table;
    } cases[] = {
        {{QStringLiteral("gonogo"), PassingScheme(), QStringLiteral("--db"), QStringLiteral("Line7")}, "Test/Line7.db", "TestGoNG"},
        {{QStringLiteral("battery"), batteryJob, QStringLiteral("--db"), QStringLiteral("Cell"), QStringLiteral("--max-time"),
          QStringLiteral("00:00:03")},
         "Battery/Cell.db", "TestBattery"},
    };
    for (const auto& c : cases) {
        QStringList arguments = c.arguments;
        // --json gives the machine-readable summary that LastJson checks below.
        arguments << QStringLiteral("--json");
        ASSERT_EQ(Run(arguments), RunnerExit::Done) << c.file << stderrText.toStdString();
        const int local = LocalCount(QString::fromLatin1(c.file), QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(c.table)));
        ASSERT_GE(local, 2) << c.file;
        // An empty UploadWaiting table in the local file means nothing is left to send.
        EXPECT_EQ(LocalCount(QString::fromLatin1(c.file), QStringLiteral("SELECT COUNT(*) FROM UploadWaiting")), 0) << c.file;
        // The server must hold exactly the local rows, all under this station's name.
        EXPECT_EQ(ServerCount(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Station = 'Line 7 / bench ''A'''")
                                  .arg(QLatin1String(c.table))),
                  local)
            << c.file;
        const QJsonObject summary = LastJson();
        EXPECT_EQ(summary.value(QStringLiteral("type")).toString(), QStringLiteral("summary")) << c.file;
        EXPECT_EQ(summary.value(QStringLiteral("rows_sent_to_server")).toInt(), local) << c.file;
        EXPECT_EQ(summary.value(QStringLiteral("rows_waiting_for_server")).toInt(), 0) << c.file;
        EXPECT_FALSE(stderrText.contains(QStringLiteral("wait for the result server"))) << stderrText.toStdString();
    }
}

TEST_F(RunnerServerTest, ServerAwayKeepsTheExitCodeAndTheNextRunSendsTheRowsOnce)
{
    const QString passing = PassingScheme();
    const QString failing = WriteScheme(QStringLiteral("bad.Gng"), {{"CC", "1.000", "V", "0.001", "0", "0.2"}});
    // The cluster is stopped while the settings still name its port, so every upload attempt in
    // these runs fails.
    ASSERT_TRUE(cluster_->Stop());
    const struct {
        QString scheme;
        int code;
        // The count carries over between runs: the passing scheme leaves 3 rows, and the failing
        // one-step scheme adds 1, making 4.
        int waiting;   // rows waiting after the run (all runs so far)
    } away[] = {
        {passing, RunnerExit::Done, 3},
        {failing, RunnerExit::Failed, 4},
    };
    for (const auto& c : away) {
        EXPECT_EQ(Run({QStringLiteral("gonogo"), c.scheme, QStringLiteral("--db"), QStringLiteral("Line7"),
                       QStringLiteral("--upload-wait"), QStringLiteral("1"), QStringLiteral("--json")}),
                  c.code)
            << stderrText.toStdString();
        EXPECT_TRUE(stderrText.contains(
            QStringLiteral("%1 rows wait for the result server; the next start of this station sends them").arg(c.waiting)))
            << stderrText.toStdString();
        EXPECT_EQ(LastJson().value(QStringLiteral("rows_waiting_for_server")).toInt(), c.waiting);
        EXPECT_EQ(LastJson().value(QStringLiteral("rows_sent_to_server")).toInt(), 0);
        EXPECT_EQ(LocalCount(QStringLiteral("Test/Line7.db"), QStringLiteral("SELECT COUNT(*) FROM UploadWaiting")), c.waiting);
        // Even with the server away the load's input ends off and remote control is handed back.
        EXPECT_FALSE(sim.state().inputOn);
        EXPECT_TRUE(IsRemoteOff(sim.lastRequest()));
    }

    // Back again: the next run sends its own rows and the ones the runs before left.
    ASSERT_TRUE(cluster_->Start());
    // First run: its own 3 rows plus the 4 left waiting gives 7; the second run sends only its own
    // 3, which shows the old rows are not sent a second time.
    for (int run = 0; run < 2; ++run) {
        ASSERT_EQ(Run({QStringLiteral("gonogo"), passing, QStringLiteral("--db"), QStringLiteral("Line7"), QStringLiteral("--json")}),
                  RunnerExit::Done)
            << stderrText.toStdString();
        EXPECT_EQ(LastJson().value(QStringLiteral("rows_sent_to_server")).toInt(), run == 0 ? 7 : 3);
        EXPECT_EQ(LastJson().value(QStringLiteral("rows_waiting_for_server")).toInt(), 0);
    }
    // 3 + 1 + 3 + 3 = 10 rows locally.
    EXPECT_EQ(LocalCount(QStringLiteral("Test/Line7.db"), QStringLiteral("SELECT COUNT(*) FROM TestGoNG")), 10);
    EXPECT_EQ(LocalCount(QStringLiteral("Test/Line7.db"), QStringLiteral("SELECT COUNT(*) FROM UploadWaiting")), 0);
    EXPECT_EQ(ServerCount(QStringLiteral("SELECT COUNT(*) FROM TestGoNG")), 10);
    // As many distinct LocalId values as rows means no row arrived twice.
    EXPECT_EQ(ServerCount(QStringLiteral("SELECT COUNT(DISTINCT LocalId) FROM TestGoNG")), 10);
    // Only the row from the failing scheme is marked Fail.
    EXPECT_EQ(ServerCount(QStringLiteral("SELECT COUNT(*) FROM TestGoNG WHERE Pass = 'Fail'")), 1);
}

TEST_F(RunnerServerTest, UploadWaitZeroLeavesTheRowsForTheNextStart)
{
    // With no wait at the end, nothing reaches the server, even though it is running.
    ASSERT_EQ(Run({QStringLiteral("gonogo"), PassingScheme(), QStringLiteral("--upload-wait"), QStringLiteral("0"),
                   QStringLiteral("--json")}),
              RunnerExit::Done)
        << stderrText.toStdString();
    EXPECT_EQ(LastJson().value(QStringLiteral("rows_waiting_for_server")).toInt(), 3);
    EXPECT_TRUE(stderrText.contains(QStringLiteral("3 rows wait for the result server"))) << stderrText.toStdString();
    // PostgreSQL folds unquoted names to lower case, so the table is looked up as testgong; its
    // absence shows not even the table was created.
    EXPECT_EQ(ServerCount(QStringLiteral("SELECT COUNT(*) FROM pg_tables WHERE tablename = 'testgong'")), 0);
}

TEST_F(RunnerServerTest, RowsGoUpWhileTheJobRuns)
{
    // Start returns while the runner goes on, so the server can be watched during the job.
    Start({QStringLiteral("battery"), BatteryJobFile(), QStringLiteral("--db"), QStringLiteral("Cell"), QStringLiteral("--max-time"),
           QStringLiteral("00:00:20"), QStringLiteral("--json")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return sim.state().inputOn; }, 20000));
    // Rows reach the server while the job still discharges the cell.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        // Returns early once the input is off, so that a runner sending only at the end fails at
        // the check below instead of waiting out the whole timeout.
        return !sim.state().inputOn
            || cluster_->Rows(database_, QStringLiteral("SELECT COUNT(*) FROM TestBattery")).value(0).value(0).toInt() >= 2;
    }, 30000));
    EXPECT_TRUE(sim.state().inputOn) << "the rows waited for the end of the job";
    ::kill(pid_t(runner.processId()), SIGINT);
    ASSERT_TRUE(runner.waitForFinished(30000));
    // The runner was started with Start, so its output is read into stdoutText here before the
    // summary is checked.
    stdoutText = QString::fromUtf8(runner.readAllStandardOutput());
    const int local = LocalCount(QStringLiteral("Battery/Cell.db"), QStringLiteral("SELECT COUNT(*) FROM TestBattery"));
    // After the signal, every local row has reached the server.
    EXPECT_EQ(ServerCount(QStringLiteral("SELECT COUNT(*) FROM TestBattery")), local);
    EXPECT_EQ(LastJson().value(QStringLiteral("rows_sent_to_server")).toInt(), local);
}

// A server that stops answering in the middle (a relay that goes silent) or a table
// locked by someone else: the runner ends within --upload-wait, keeps the rows and says
// that the server did not answer in time.
TEST_F(RunnerServerTest, ASilentOrLockedServerNeverHoldsTheExit)
{
    PrepareTables();
    // The runner reaches the server only through the relay; the lock holder and ServerCount
    // connect to the cluster directly, so they still work when the relay goes silent.
    LoopbackRelay relay(cluster_->Port());
    UseServerPort(relay.Port());
    for (const bool locked : {false, true}) {
        SCOPED_TRACE(locked ? "locked table" : "silent server");
        // The silent pass leaves the relay silent, so each pass sets it back to forwarding first.
        relay.SetMode(LoopbackRelay::Mode::Forward);
        QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("lock_holder"));
        holder.setHostName(QStringLiteral("127.0.0.1"));
        holder.setPort(cluster_->Port());
        holder.setDatabaseName(database_);
        holder.setUserName(QString::fromLatin1(PrivatePgCluster::User));
        holder.setPassword(QString::fromLatin1(PrivatePgCluster::Password));
        ASSERT_TRUE(holder.open());
        QSqlQuery lock(holder);
        // Rows from the earlier pass are already there, so the wait below looks for a rise above
        // this count.
        const int before = ServerCount(QStringLiteral("SELECT COUNT(*) FROM TestBattery"));
        Start({QStringLiteral("battery"), BatteryJobFile(), QStringLiteral("--db"), (locked ? QStringLiteral("Locked") : QStringLiteral("Silent")),
               QStringLiteral("--max-time"), QStringLiteral("00:00:04"), QStringLiteral("--upload-wait"), QStringLiteral("1"),
               QStringLiteral("--json")});
        // The first row arrives; then the server goes away in the middle of the job.
        ASSERT_TRUE(QTest::qWaitFor([&] { return ServerCount(QStringLiteral("SELECT COUNT(*) FROM TestBattery")) > before; }, 30000));
        if (locked) {
            ASSERT_TRUE(lock.exec(QStringLiteral("BEGIN")));
            // ACCESS EXCLUSIVE holds the runner's inserts until the rollback below.
            ASSERT_TRUE(lock.exec(QStringLiteral("LOCK TABLE TestBattery IN ACCESS EXCLUSIVE MODE")));
        } else {
            relay.SetMode(LoopbackRelay::Mode::Silent);
        }
        // Sixty seconds is far longer than a four-second job plus a one-second upload wait, so
        // only a runner that keeps waiting on the server fails here.
        const bool ended = runner.waitForFinished(60000);
        // The lock and connection are released before ASSERT_TRUE(ended), because a failed ASSERT
        // leaves the test at once and would skip this cleanup.
        if (locked)
            lock.exec(QStringLiteral("ROLLBACK"));
        // The query and the handle are cleared before removeDatabase, so the next pass can add
        // lock_holder again.
        lock = QSqlQuery();
        holder.close();
        holder = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("lock_holder"));
        ASSERT_TRUE(ended) << "taurex-run waits for the server";
        stdoutText = QString::fromUtf8(runner.readAllStandardOutput());
        stderrText = QString::fromUtf8(runner.readAllStandardError());
        EXPECT_EQ(runner.exitCode(), RunnerExit::Done) << stderrText.toStdString();
        EXPECT_GT(LastJson().value(QStringLiteral("rows_waiting_for_server")).toInt(), 0);
        EXPECT_TRUE(stderrText.contains(QStringLiteral("did not answer in time"))) << stderrText.toStdString();
        // A server that stops answering must be reported as a timeout, not as one that cannot be
        // reached.
        EXPECT_FALSE(stderrText.contains(QStringLiteral("cannot be reached"))) << stderrText.toStdString();
        EXPECT_TRUE(IsRemoteOff(sim.lastRequest()));
    }
}

TEST_F(RunnerServerTest, ADownServerIsTriedOnceAtTheExitNotAgainAndAgain)
{
    LoopbackRelay relay(cluster_->Port());
    // In this mode the relay turns away each connection, and it counts the attempts.
    relay.SetMode(LoopbackRelay::Mode::Refuse);
    UseServerPort(relay.Port());
    EXPECT_EQ(Run({QStringLiteral("gonogo"), PassingScheme(), QStringLiteral("--db"), QStringLiteral("Line7"), QStringLiteral("--json")}),
              RunnerExit::Done)
        << stderrText.toStdString();
    EXPECT_EQ(LastJson().value(QStringLiteral("rows_waiting_for_server")).toInt(), 3);
    // One attempt while the job runs and one at the end: not a retry every quarter second
    // for the whole --upload-wait.
    EXPECT_GE(relay.Connections(), 1);
    // A runner that retried throughout --upload-wait would go past this bound.
    EXPECT_LE(relay.Connections(), 12);
}

TEST_F(RunnerServerTest, ARowTheServerRefusesIsNamedInTheSummaryAndTheOthersArrive)
{
    PrepareTables();
    QString error;
    // NOT VALID leaves the rows already on the server unchecked, so only new rows whose SetValue
    // is 2.000 (the scheme's second step) are refused.
    ASSERT_TRUE(cluster_->Exec(database_, {QStringLiteral("ALTER TABLE TestGoNG ADD CONSTRAINT no_two CHECK (SetValue <> '2.000') NOT VALID")}, &error))
        << error.toStdString();
    EXPECT_EQ(Run({QStringLiteral("gonogo"), PassingScheme(), QStringLiteral("--db"), QStringLiteral("Line7"), QStringLiteral("--json")}),
              RunnerExit::Done)
        << stderrText.toStdString();
    EXPECT_TRUE(stderrText.contains(QStringLiteral("1 row refused by the result server: "))) << stderrText.toStdString();
    EXPECT_TRUE(stderrText.contains(QStringLiteral("no_two"))) << stderrText.toStdString();
    EXPECT_EQ(LastJson().value(QStringLiteral("rows_refused_by_server")).toInt(), 1);
    // The refused row is counted as refused, not as waiting to be sent again.
    EXPECT_EQ(LastJson().value(QStringLiteral("rows_waiting_for_server")).toInt(), 0);
    // The ResultSet filter leaves out the Setup rows: two of this run's three rows arrive.
    EXPECT_EQ(ServerCount(QStringLiteral("SELECT COUNT(*) FROM TestGoNG WHERE ResultSet = 'Line7'")), 2);
}

} // namespace
