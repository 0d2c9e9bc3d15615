// Rows reach the server through the local files: committed locally first, copied by the
// uploader, stored once however often they are sent, kept waiting while the server is
// away or refuses, and stored under the right station when several benches write at once.
#include "results/ResultQuery.h"
#include "results/ResultUploader.h"
#include "results/UploadEngine.h"
#include "results/UploadQueue.h"
#include "tests/resultserver/ServerTestSupport.h"

#include <QDateTime>
#include <QSignalSpy>

using namespace servertest;
using resulttest::ReadAllRows;

namespace {
// A fixed start makes every stored date text predictable: Sample(3) is stamped 14:10:03.
const QDateTime kStart(QDate(2024, 3, 5), QTime(14, 10, 0));

// Voltage falls 1 mV per second and capacity is hours times 2.0: Sample(1800) gives 10.8 V and
// 1.0.
BatteryResultRow Sample(int second)
{
    return BatteryResultRow{kStart.addSecs(second), 12.6 - second * 0.001, 2.0, second / 3600.0 * 2.0};
}

// Adds a wait helper and readers that bring local and server battery rows into the same shape so
// they compare with ==.
class UploadTest : public ServerTest {
protected:
    // Waits (serving events) until the uploader has nothing waiting and the server holds
    // `rows` rows of the kind.
    bool WaitUntilUploaded(ResultUploader& uploader, const QString& table, int rows, int timeoutMs = 30000)
    {
        // Both conditions must hold in the same poll; qWaitFor serves events between polls so the
        // uploader keeps working, and returns false on timeout.
        return QTest::qWaitFor([&] {
            return uploader.WaitingRows() == 0 && ServerCountIfThere(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)) == rows;
        }, timeoutMs);
    }

    // Local rows of a battery file as the server should hold them: LocalId and values.
    static QVector<QStringList> LocalBatteryRows(const QString& path)
    {
        // Keeps the first five local columns, in the order of the server query below, so the two
        // row lists line up.
        QVector<QStringList> rows;
        for (const QStringList& r : ReadAllRows(path, QStringLiteral("TestBattery")))
            rows << QStringList{r.value(0), r.value(1), r.value(2), r.value(3), r.value(4)};
        return rows;
    }
    QVector<QStringList> ServerBatteryRows(const QString& station)
    {
        // Ordered by LocalId so the server rows line up with the local ones; the station is pasted
        // into the text and comes only from the tests.
        return ServerRows(QStringLiteral("SELECT LocalId, DateTimeStr, ReadVoltage, ReadCurrent, Capacity FROM TestBattery "
                                         "WHERE Station='%1' ORDER BY LocalId").arg(station));
    }
};
} // namespace

TEST_F(UploadTest, GoNoGoRunAndBatteryLogLandWithTheStationInOneTransactionPerRun)
{
    // Rows are marked for upload only while a server store is active (compare the files-only
    // test), so the store exists before any save.
    ActiveServerStore store(Settings(QStringLiteral("Line 3 / Bench 7")));
    ResultUploader uploader(folder_.Path(), Settings(QStringLiteral("Line 3 / Bench 7")));
    uploader.Start();

    const QDateTime savedAt(QDate(2024, 3, 5), QTime(14, 7, 9));
    // Two runs a minute apart: three steps with one Fail, then two steps, five TestGoNG rows in
    // all, each run with its own date text.
    ASSERT_EQ(SaveAutoTestRun(folder_.Path(), QStringLiteral("GoNG"),
                              {Step("CC", 2.5, 12.03149), Step("CV", 12, 1.23456, "Fail"), Step("CR", 4, 0.5)}, savedAt,
                              QStringLiteral("SN-0001")),
              SaveResult::Saved);
    ASSERT_EQ(SaveAutoTestRun(folder_.Path(), QStringLiteral("GoNG"), {Step("CW", 1, 1), Step("OFF", 0, 0)}, savedAt.addSecs(60)),
              SaveResult::Saved);
    BatteryResultLog log;
    ASSERT_EQ(log.Open(folder_.Path(), QStringLiteral("Sample1"), QStringLiteral("BAT-7")), SaveResult::Saved);
    for (int s = 0; s < 3; ++s)
        ASSERT_TRUE(log.Append(Sample(s)));

    // Step("CC", 2.5, 12.03149) is expected as set 2.500, reading 12.0315 (rounded to four places)
    // and limits one above and below the set value (3.500, 1.500); the CV step's 1.23456 becomes
    // 1.2346.
    ASSERT_TRUE(WaitUntilUploaded(uploader, QStringLiteral("TestGoNG"), 5));
    ASSERT_TRUE(WaitUntilUploaded(uploader, QStringLiteral("TestBattery"), 3));
    // Exactly the local texts, with station, set name and the local row number.
    EXPECT_EQ(ServerRows(QStringLiteral("SELECT DateTimeStr, TestMode, SetValue, TestOption, RealValue, MaxValue, MinValue, "
                                        "Delay, Pass, Station, ResultSet, LocalId FROM TestGoNG ORDER BY LocalId LIMIT 2")),
              QVector<QStringList>({{"2024-03-05 14:07:09", "CC", "2.500", "V", "12.0315", "3.500", "1.500", "0.500", "Pass",
                                     "Line 3 / Bench 7", "GoNG", "1"},
                                    {"2024-03-05 14:07:09", "CV", "12.000", "V", "1.2346", "13.000", "11.000", "0.500", "Fail",
                                     "Line 3 / Bench 7", "GoNG", "2"}}));
    EXPECT_EQ(ServerBatteryRows(QStringLiteral("Line 3 / Bench 7")), LocalBatteryRows(log.Path()));
    // The battery rows carry the log's name as their set name.
    EXPECT_EQ(ServerCount(QStringLiteral("SELECT COUNT(DISTINCT ResultSet) FROM TestBattery WHERE ResultSet='Sample1'")), 1);
    // The serial number of the unit goes with its run (the second run was given none).
    EXPECT_EQ(ServerRows(QStringLiteral("SELECT steps, verdict, coalesce(serial, '-') FROM gonogo_runs ORDER BY measured_at")),
              QVector<QStringList>({{"3", "Fail", "SN-0001"}, {"2", "Pass", "-"}}));
    // One battery run of three samples, with the serial given to Open.
    EXPECT_EQ(ServerRows(QStringLiteral("SELECT samples, serial FROM battery_runs")), QVector<QStringList>({{"3", "BAT-7"}}));
    // Each run arrived in one server transaction (rows of one transaction share xmin).
    EXPECT_EQ(ServerRows(QStringLiteral("SELECT DateTimeStr, COUNT(DISTINCT xmin::text) FROM TestGoNG GROUP BY DateTimeStr ORDER BY 1")),
              QVector<QStringList>({{"2024-03-05 14:07:09", "1"}, {"2024-03-05 14:08:09", "1"}}));
    // Sent rows are no longer marked locally; the files keep every row.
    EXPECT_EQ(LocalWaiting(folder_.TestFile(QStringLiteral("GoNG.db"))), 0);
    EXPECT_EQ(LocalWaiting(log.Path()), 0);
    // Sending clears only the marks: all five rows stay in the local file.
    EXPECT_EQ(ReadAllRows(folder_.TestFile(QStringLiteral("GoNG.db")), QStringLiteral("TestGoNG")).size(), 5);
}

TEST_F(UploadTest, ServerStoppedInTheMiddleOfABatteryLogGetsEveryRowExactlyOnce)
{
    ActiveServerStore store(Settings());
    ResultUploader uploader(folder_.Path(), Settings());
    // Created before Start so every change of the waiting count is recorded.
    QSignalSpy waiting(&uploader, &ResultUploader::waitingRowsChanged);
    uploader.Start();
    BatteryResultLog log;
    ASSERT_EQ(log.Open(folder_.Path(), QStringLiteral("Sample1")), SaveResult::Saved);
    int second = 0;
    // Each append is followed by a 10 ms pause that serves events, so the uploader sends while
    // rows are still being written.
    const auto logRows = [&](int count) {
        for (int i = 0; i < count; ++i) {
            ASSERT_TRUE(log.Append(Sample(second++))) << log.LastError().toStdString();
            QTest::qWait(10);
        }
    };
    // With the server up the first 20 rows all arrive before it is stopped.
    logRows(20);
    ASSERT_TRUE(WaitUntilUploaded(uploader, QStringLiteral("TestBattery"), 20));

    ASSERT_TRUE(Cluster()->Stop());
    logRows(30);   // every row is committed locally while the server is away
    // Only the 30 rows written during the outage wait; the 20 already sent are no longer counted.
    ASSERT_TRUE(QTest::qWaitFor([&] { return uploader.WaitingRows() == 30; }, 20000)) << uploader.WaitingRows();
    EXPECT_FALSE(uploader.Problem(1).isEmpty());
    EXPECT_EQ(ReadAllRows(log.Path(), QStringLiteral("TestBattery")).size(), 50);
    // Events are served for 1.5 s so the uploader keeps retrying against the stopped server.
    QTest::qWait(1500);   // the uploader keeps trying meanwhile
    ASSERT_TRUE(Cluster()->Start());
    // Ten more after the restart: 20 + 30 + 10 = 60 rows in all.
    logRows(10);

    ASSERT_TRUE(WaitUntilUploaded(uploader, QStringLiteral("TestBattery"), 60));
    // Settings() without a station stores rows under "Bench 1", as this query shows.
    EXPECT_EQ(ServerBatteryRows(QStringLiteral("Bench 1")), LocalBatteryRows(log.Path()));
    // 60 distinct LocalIds among 60 rows means no row was stored twice.
    EXPECT_EQ(ServerCount(QStringLiteral("SELECT COUNT(DISTINCT LocalId) FROM TestBattery")), 60);
    // Waited for, since the problem text may clear only after the rows have landed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return uploader.Problem(1).isEmpty(); }, 5000));
    // The status saw rows waiting during the outage and none at the end.
    bool sawWaiting = false;
    // The first argument of each emission is the waiting count; at least one must be positive, and
    // the last must be zero.
    for (const QList<QVariant>& signal : waiting)
        sawWaiting = sawWaiting || signal.value(0).toInt() > 0;
    EXPECT_TRUE(sawWaiting);
    EXPECT_EQ(waiting.last().value(0).toInt(), 0);
}

TEST_F(UploadTest, ARowSentAgainAfterACrashIsStoredOnce)
{
    ActiveServerStore store(Settings());
    ASSERT_EQ(SaveAutoTestRun(folder_.Path(), QStringLiteral("GoNG"), {Step("CC", 1, 1), Step("CV", 2, 2)}, kStart), SaveResult::Saved);
    const QString path = folder_.TestFile(QStringLiteral("GoNG.db"));
    // The result is the number of rows still waiting; 0 means both were sent.
    ASSERT_EQ(UploadWaitingRows(folder_.Path(), Settings(), 10), 0);
    // A program that died after the server's commit but before clearing its marks sends
    // the same rows again.
    ASSERT_TRUE(resulttest::ExecOn(path, QStringLiteral("INSERT INTO UploadWaiting (AUTOINC) SELECT AUTOINC FROM TestGoNG")));
    ASSERT_EQ(LocalWaiting(path), 2);
    ASSERT_EQ(UploadWaitingRows(folder_.Path(), Settings(), 10), 0);
    // Still two rows: the server stores the resent rows only once, yet the marks are cleared.
    EXPECT_EQ(ServerCount(QStringLiteral("SELECT COUNT(*) FROM TestGoNG")), 2);
    EXPECT_EQ(LocalWaiting(path), 0);
}

TEST_F(UploadTest, AFileMadeAgainUnderTheSameNameDoesNotCollideWithTheOldRows)
{
    ActiveServerStore store(Settings());
    ASSERT_EQ(SaveAutoTestRun(folder_.Path(), QStringLiteral("GoNG"), {Step("CC", 1, 1)}, kStart), SaveResult::Saved);
    ASSERT_EQ(UploadWaitingRows(folder_.Path(), Settings(), 10), 0);
    // Deleted in the query window and started again: its first row is number 1 again.
    ASSERT_TRUE(QFile::remove(folder_.TestFile(QStringLiteral("GoNG.db"))));
    ASSERT_EQ(SaveAutoTestRun(folder_.Path(), QStringLiteral("GoNG"), {Step("CV", 2, 2)}, kStart.addSecs(60)), SaveResult::Saved);
    ASSERT_EQ(UploadWaitingRows(folder_.Path(), Settings(), 10), 0);
    EXPECT_EQ(ServerRows(QStringLiteral("SELECT TestMode, LocalId FROM TestGoNG ORDER BY AUTOINC")),
              QVector<QStringList>({{"CC", "1"}, {"CV", "1"}}));
}

TEST_F(UploadTest, RowsLeftWaitingByAnEarlierProgramGoWhenTheNextOneStarts)
{
    // The active store marks rows at save time even though no uploader runs yet.
    ActiveServerStore store(Settings());
    // Written while no uploader ran (the program ended before it could send them).
    ASSERT_EQ(SaveAutoTestRun(folder_.Path(), QStringLiteral("Night"), {Step("CC", 1, 1), Step("CR", 3, 3)}, kStart), SaveResult::Saved);
    {
        // The scope closes the log before the uploader starts, as when the earlier program ended.
        BatteryResultLog log;
        ASSERT_EQ(log.Open(folder_.Path(), QStringLiteral("Cell A")), SaveResult::Saved);
        ASSERT_TRUE(log.Append(Sample(0)));
    }
    // PostgreSQL stores unquoted names in lower case, hence testgong; the tables do not exist
    // before the first upload.
    EXPECT_EQ(ServerCount(QStringLiteral("SELECT COUNT(*) FROM pg_tables WHERE tablename='testgong'")), 0);   // no tables yet
    ResultUploader next(folder_.Path(), Settings());
    next.Start();
    EXPECT_TRUE(WaitUntilUploaded(next, QStringLiteral("TestGoNG"), 2));
    EXPECT_TRUE(WaitUntilUploaded(next, QStringLiteral("TestBattery"), 1));
    EXPECT_EQ(ServerRows(QStringLiteral("SELECT DISTINCT ResultSet FROM TestBattery")), QVector<QStringList>({{"Cell A"}}));
}

TEST_F(UploadTest, RowsWrittenWithLocalFilesChosenStayLocal)
{
    // Files only (the default): nothing is marked, so switching to the server later
    // does not send yesterday's files.
    ASSERT_EQ(SaveAutoTestRun(folder_.Path(), QStringLiteral("GoNG"), {Step("CC", 1, 1)}, kStart), SaveResult::Saved);
    // Expected -1 here, where the queues emptied in the other tests give 0.
    EXPECT_EQ(LocalWaiting(folder_.TestFile(QStringLiteral("GoNG.db"))), -1);
    EXPECT_EQ(UploadWaitingRows(folder_.Path(), Settings(), 5), 0);
    // No upload has run, so the server is opened here before counting; the count must find an
    // empty TestGoNG.
    ResultServer server(Settings());
    ASSERT_TRUE(server.Open());
    EXPECT_EQ(ServerCount(QStringLiteral("SELECT COUNT(*) FROM TestGoNG")), 0);
}

// Each failure leaves the rows waiting locally, says what is wrong in words, and the rows
// arrive once the cause is gone.
TEST_F(UploadTest, RefusalsAndUnreachableServersKeepRowsAndSayWhy)
{
    // breakIt spoils the settings for the failing attempts; before and after change the server's
    // state and undo it; english and chinese are fragments the problem text must contain.
    struct Case {
        const char* name;
        std::function<void(ResultStoreSettings&)> breakIt;
        std::function<void()> before;
        std::function<void()> after;
        ServerFailure failure;
        const char* english;
        const char* chinese;
    };
    const Case cases[] = {
        {"wrong password", nullptr, [] { PrivatePgCluster::UsePassword("wrong"); }, [] { PrivatePgCluster::UsePassword(); },
         ServerFailure::Authentication, "refused the user name or password", "拒绝了用户名或密码"},
        {"unknown host", [](ResultStoreSettings& s) { s.Host = QStringLiteral("no-such-host.invalid"); }, nullptr, nullptr,
         ServerFailure::UnknownHost, "host name of the result server is unknown", "找不到结果服务器的主机名"},
        {"unknown database", [](ResultStoreSettings& s) { s.Database = QStringLiteral("no_such_database"); }, nullptr, nullptr,
         ServerFailure::NoDatabase, "database does not exist", "没有这个数据库"},
        {"server disk full",
         nullptr,
         [this] {
             // The server's answer when it cannot extend a table file.
             ResultServer ready(Settings());
             // The table must exist before the trigger is attached to it; the trigger then raises
             // the disk_full error on every insert.
             ASSERT_TRUE(ready.Open());
             ServerExec({QStringLiteral("CREATE FUNCTION full_disk() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                                        "RAISE EXCEPTION 'could not extend file: No space left on device' USING ERRCODE = 'disk_full'; END $$"),
                         QStringLiteral("CREATE TRIGGER full_disk BEFORE INSERT ON TestGoNG FOR EACH ROW EXECUTE FUNCTION full_disk()")});
         },
         [this] { ServerExec({QStringLiteral("DROP TRIGGER full_disk ON TestGoNG")}); },
         ServerFailure::DiskFull, "disk of the result server is full", "磁盘已满"},
    };
    // Adds two per case: it spaces the runs' times apart and gives the total checked at the end.
    int written = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResultStoreSettings broken = Settings();
        if (c.breakIt)
            c.breakIt(broken);
        if (c.before)
            c.before();
        // Active for this case only, with the spoiled settings, so the saved rows are marked.
        ActiveServerStore store(broken);
        // The case name becomes the set name, so the local file is "<name>.db" and the server rows
        // carry it as ResultSet.
        ASSERT_EQ(SaveAutoTestRun(folder_.Path(), QString::fromLatin1(c.name), {Step("CC", 1, 1), Step("CV", 2, 2)},
                                  kStart.addSecs(written)),
                  SaveResult::Saved);
        written += 2;

        QString problem;
        // With the spoiled settings both rows stay waiting, and the problem is given in language
        // 1, English.
        EXPECT_EQ(UploadWaitingRows(folder_.Path(), broken, 0.3, &problem, 1), 2);
        EXPECT_TRUE(problem.contains(QString::fromUtf8(c.english))) << problem.toStdString();
        QString chinese;
        // The same attempt in language 0 gives the Chinese wording.
        UploadWaitingRows(folder_.Path(), broken, 0, &chinese, 0);
        EXPECT_TRUE(chinese.contains(QString::fromUtf8(c.chinese))) << chinese.toStdString();
        // The settings dialog's test button says the same.
        const ConnectionCheck check = TestResultServerConnection(broken, 1);
        // The disk-full trigger acts only on inserts, so that case skips the connection check.
        if (QString::fromLatin1(c.name) != QLatin1String("server disk full")) {
            EXPECT_FALSE(check.Ok);
            EXPECT_TRUE(check.Message.contains(QString::fromUtf8(c.english))) << check.Message.toStdString();
        }
        EXPECT_EQ(ReadAllRows(folder_.TestFile(QString::fromLatin1(c.name) + ".db"), QStringLiteral("TestGoNG")).size(), 2);

        if (c.after)
            c.after();
        // With the cause removed and the good settings, nothing is left waiting and this case's
        // two rows arrive.
        EXPECT_EQ(UploadWaitingRows(folder_.Path(), Settings(), 10), 0);
        EXPECT_EQ(ServerCount(QStringLiteral("SELECT COUNT(*) FROM TestGoNG WHERE ResultSet='%1'").arg(c.name)), 2);
    }
    // Four cases of two rows: eight in all.
    EXPECT_EQ(ServerCount(QStringLiteral("SELECT COUNT(*) FROM TestGoNG")), written);
    const ConnectionCheck good = TestResultServerConnection(Settings(), 1);
    EXPECT_TRUE(good.Ok) << good.Message.toStdString();
}

TEST_F(UploadTest, TwoStationsWritingAtOnceKeepTheirOwnRows)
{
    // A second program folder, with its own uploader and station name.
    resulttest::ProgramFolder other;
    ActiveServerStore store(Settings());
    ResultUploader first(folder_.Path(), Settings(QStringLiteral("Station A")));
    ResultUploader second(other.Path(), Settings(QStringLiteral("Station B")));
    first.Start();
    second.Start();
    BatteryResultLog logA;
    BatteryResultLog logB;
    ASSERT_EQ(logA.Open(folder_.Path(), QStringLiteral("Sample1")), SaveResult::Saved);
    ASSERT_EQ(logB.Open(other.Path(), QStringLiteral("Sample1")), SaveResult::Saved);
    // Each bench writes under its own station name (in one process here, so the active
    // choice is switched before each bench's write).
    for (int s = 0; s < 40; ++s) {
        SetActiveResultStoreSettings(Settings(QStringLiteral("Station A")));
        ASSERT_TRUE(logA.Append(Sample(s)));
        // Runs at s = 0, 10, 20, 30: four per bench, giving 4 × 2 + 4 × 1 = 12 TestGoNG rows, with
        // 40 + 40 = 80 battery rows.
        if (s % 10 == 0) {
            ASSERT_EQ(SaveAutoTestRun(folder_.Path(), QStringLiteral("GoNG"), {Step("CC", 1, 1), Step("CV", 2, 2)}, kStart.addSecs(s)),
                      SaveResult::Saved);
        }
        SetActiveResultStoreSettings(Settings(QStringLiteral("Station B")));
        ASSERT_TRUE(logB.Append(Sample(1000 + s)));
        if (s % 10 == 0) {
            ASSERT_EQ(SaveAutoTestRun(other.Path(), QStringLiteral("GoNG"), {Step("CR", 3, 3)}, kStart.addSecs(s)), SaveResult::Saved);
        }
        // Serves events so both uploaders send while the benches write.
        QTest::qWait(5);
    }
    // Both counts are over the whole table, so each wait covers both benches.
    ASSERT_TRUE(WaitUntilUploaded(first, QStringLiteral("TestBattery"), 80));
    ASSERT_TRUE(WaitUntilUploaded(second, QStringLiteral("TestGoNG"), 12));
    EXPECT_EQ(ServerBatteryRows(QStringLiteral("Station A")), LocalBatteryRows(logA.Path()));
    EXPECT_EQ(ServerBatteryRows(QStringLiteral("Station B")), LocalBatteryRows(logB.Path()));
    EXPECT_EQ(ServerRows(QStringLiteral("SELECT Station, TestMode, COUNT(*) FROM TestGoNG GROUP BY 1, 2 ORDER BY 1, 2")),
              QVector<QStringList>({{"Station A", "CC", "4"}, {"Station A", "CV", "4"}, {"Station B", "CR", "4"}}));
}

TEST_F(UploadTest, HostileNamesAndTextsAreStoredAsData)
{
    // Texts with quotes, comment markers and SQL must come back exactly as written.
    const QString station = QStringLiteral("x'); DROP TABLE TestGoNG; --");
    const QString setName = QStringLiteral("Line \"2\" ' OR '1'='1; $$ 测试");
    ActiveServerStore store(Settings(station));
    AutoTestResultRow odd = Step("CC", 1, 1);
    odd.TestMode = QStringLiteral("'; DELETE FROM TestBattery; -- \\");
    // Dollar quoting, a numbered placeholder and a question mark in a value.
    odd.Pass = QStringLiteral("Pass$$ $1 ?");
    ASSERT_EQ(SaveAutoTestRun(folder_.Path(), setName, {odd}, kStart), SaveResult::Saved);
    ASSERT_EQ(UploadWaitingRows(folder_.Path(), Settings(station), 10), 0);
    EXPECT_EQ(ServerRows(QStringLiteral("SELECT Station, ResultSet, TestMode, Pass FROM TestGoNG")),
              QVector<QStringList>({{station, setName, odd.TestMode, odd.Pass}}));
    ResultServer server(Settings(station));
    ASSERT_TRUE(server.Open());
    // The same texts must also come back through the server's own lists of stations and set names.
    EXPECT_EQ(server.Stations(ResultKind::AutoTest), QStringList{station});
    EXPECT_EQ(server.ResultSetNames(ResultKind::AutoTest, station), QStringList{setName});
}

TEST_F(UploadTest, RowsDeletedLocallyBeforeTheirUploadAreNotSent)
{
    ActiveServerStore store(Settings());
    ASSERT_EQ(SaveAutoTestRun(folder_.Path(), QStringLiteral("GoNG"), {Step("CC", 1, 1)}, kStart), SaveResult::Saved);
    // One hour later, so selecting from kStart to kStart finds only the first run.
    ASSERT_EQ(SaveAutoTestRun(folder_.Path(), QStringLiteral("GoNG"), {Step("CV", 2, 2), Step("CR", 3, 3)}, kStart.addSecs(3600)),
              SaveResult::Saved);
    // The operator deletes the first run in the query window while the server is away.
    ResultQuery query(ResultKind::AutoTest);
    ASSERT_TRUE(query.Open(folder_.TestFile(QStringLiteral("GoNG.db"))));
    ASSERT_TRUE(query.Select(ResultDateTimeText(kStart), ResultDateTimeText(kStart)));
    ASSERT_EQ(query.RowCount(), 1);
    // Deletes the one row found, which was still marked as waiting.
    ASSERT_TRUE(query.DeleteFound());
    query.Close();
    ASSERT_EQ(UploadWaitingRows(folder_.Path(), Settings(), 10), 0);
    // Only the two remaining rows arrive, and no mark is left for the deleted one.
    EXPECT_EQ(ServerRows(QStringLiteral("SELECT TestMode FROM TestGoNG ORDER BY LocalId")), QVector<QStringList>({{"CV"}, {"CR"}}));
    EXPECT_EQ(LocalWaiting(folder_.TestFile(QStringLiteral("GoNG.db"))), 0);
}

TEST_F(UploadTest, RowsAnotherProgramOfTheFolderWroteAreFoundAndSent)
{
    ActiveServerStore store(Settings());
    ASSERT_EQ(SaveAutoTestRun(folder_.Path(), QStringLiteral("GoNG"), {Step("CC", 1, 1)}, kStart), SaveResult::Saved);
    ResultUploader uploader(folder_.Path(), Settings());
    // A short rescan interval, since only a rescan can find rows this process did not write.
    uploader.SetRescanInterval(200);
    uploader.Start();
    ASSERT_TRUE(WaitUntilUploaded(uploader, QStringLiteral("TestGoNG"), 1));
    // A command-line run beside the window commits a row: this process is not told.
    const QString path = folder_.TestFile(QStringLiteral("GoNG.db"));
    // Written straight into the file and marked with its MAX(AUTOINC), so no signal reaches the
    // uploader.
    ASSERT_TRUE(resulttest::ExecOn(path, QStringLiteral("INSERT INTO TestGoNG (DateTimeStr, TestMode) VALUES ('2024-03-05 15:00:00', 'CV')")));
    ASSERT_TRUE(resulttest::ExecOn(path, QStringLiteral("INSERT INTO UploadWaiting (AUTOINC) SELECT MAX(AUTOINC) FROM TestGoNG")));
    EXPECT_TRUE(WaitUntilUploaded(uploader, QStringLiteral("TestGoNG"), 2));
    EXPECT_EQ(ServerRows(QStringLiteral("SELECT TestMode FROM TestGoNG ORDER BY LocalId")), QVector<QStringList>({{"CC"}, {"CV"}}));
}

TEST_F(UploadTest, ALongBacklogGoesInBatchesThatNeverSplitARun)
{
    ActiveServerStore store(Settings());
    // Runs of 30 steps: a batch limit that is no multiple of 30 falls inside a run.
    constexpr int kRuns = 40;
    // With BatchRows at 100, for instance, a plain cut after 100 rows would fall inside run four
    // (rows 91 to 120).
    static_assert(UploadEngine::BatchRows % 30 != 0);
    QVector<AutoTestResultRow> run;
    for (int step = 0; step < 30; ++step)
        run.append(Step("CC", step, step));
    // 40 runs of 30 steps, one second apart: 1200 rows, each run with its own date text.
    for (int r = 0; r < kRuns; ++r)
        ASSERT_EQ(SaveAutoTestRun(folder_.Path(), QStringLiteral("GoNG"), run, kStart.addSecs(r)), SaveResult::Saved);
    ASSERT_EQ(UploadWaitingRows(folder_.Path(), Settings(), 30), 0);
    EXPECT_EQ(ServerCount(QStringLiteral("SELECT COUNT(*) FROM TestGoNG")), 30 * kRuns);
    // More than one transaction was used, and each run lies in exactly one.
    EXPECT_GT(ServerCount(QStringLiteral("SELECT COUNT(DISTINCT xmin::text) FROM TestGoNG")), 1);
    // Counts the runs whose rows lie in more than one transaction; there must be none.
    EXPECT_EQ(ServerCount(QStringLiteral("SELECT COUNT(*) FROM (SELECT DateTimeStr FROM TestGoNG GROUP BY DateTimeStr "
                                         "HAVING COUNT(DISTINCT xmin::text) > 1) split")), 0);
}
