// Rows that must never block or vanish on their way to the server: a row the server
// refuses is set aside with its reason while the others go on; a text with U+0000 is
// cleaned; a row keeps the station it was written under; two copies of one result file
// never drop each other's rows; and an uploader stuck on a silent server ends at once.
#include "results/ResultUploader.h"
#include "results/UploadEngine.h"
#include "results/UploadQueue.h"
#include "tests/resultserver/ServerTestSupport.h"
#include "tests/support/LoopbackRelay.h"

#include <QDateTime>
#include <QFile>
#include <atomic>
#include <thread>

using namespace servertest;

namespace {
const QDateTime kStart(QDate(2024, 3, 5), QTime(9, 0, 0));

class FailSafeUploadTest : public ServerTest {
protected:
    QString GoNG() const { return folder_.TestFile(QStringLiteral("GoNG.db")); }
    // The tables exist before the first upload, as on a server in use.
    void PrepareTables()
    {
        ResultServer ready(Settings());
        ASSERT_TRUE(ready.Open()) << ready.LastError().toStdString();
    }
};
} // namespace

TEST_F(FailSafeUploadTest, ARowTheServerRefusesIsSetAsideWithItsReasonAndEveryOtherRowGoesOn)
{
    PrepareTables();
    // The server's rule refuses one row of a run (a constraint, as a lab may add).
    ServerExec({QStringLiteral("ALTER TABLE TestGoNG ADD CONSTRAINT no_mode_xx CHECK (TestMode <> 'XX')")});
    ActiveServerStore store(Settings());
    ASSERT_EQ(SaveAutoTestRun(folder_.Path(), QStringLiteral("GoNG"), {Step("CC", 1, 1), Step("XX", 2, 2), Step("CR", 3, 3)}, kStart),
              SaveResult::Saved);
    ASSERT_EQ(SaveAutoTestRun(folder_.Path(), QStringLiteral("Other"), {Step("CV", 4, 4)}, kStart), SaveResult::Saved);

    const WaitingRowsUpload first = UploadWaitingRowsFor(folder_.Path(), Settings(), 10);
    EXPECT_EQ(first.Waiting, 0) << first.Problem.toStdString();
    EXPECT_EQ(first.Refused, 1);
    EXPECT_TRUE(first.Refusal.contains(QStringLiteral("no_mode_xx"))) << first.Refusal.toStdString();
    EXPECT_TRUE(first.Problem.isEmpty()) << first.Problem.toStdString();
    EXPECT_TRUE(RefusedRowsText(first.Refused, first.Refusal, 1).startsWith(QStringLiteral("1 row refused by the result server: ")));
    // The good rows of the same run are there, in one transaction; the refused one is not.
    EXPECT_EQ(ServerRows(QStringLiteral("SELECT ResultSet, TestMode FROM TestGoNG ORDER BY ResultSet, LocalId")),
              QVector<QStringList>({{"GoNG", "CC"}, {"GoNG", "CR"}, {"Other", "CV"}}));
    EXPECT_EQ(ServerCount(QStringLiteral("SELECT COUNT(DISTINCT xmin::text) FROM TestGoNG WHERE ResultSet='GoNG'")), 1);
    // Set aside locally with the server's words; the file keeps every row.
    EXPECT_EQ(resulttest::QueryColumn(GoNG(), QStringLiteral("SELECT t.TestMode FROM UploadRefused r JOIN TestGoNG t ON t.AUTOINC = r.AUTOINC")),
              QStringList{QStringLiteral("XX")});
    EXPECT_EQ(LocalWaiting(GoNG()), 0);

    // Later runs are not held up by it.
    ASSERT_EQ(SaveAutoTestRun(folder_.Path(), QStringLiteral("GoNG"), {Step("CW", 5, 5)}, kStart.addSecs(60)), SaveResult::Saved);
    const WaitingRowsUpload later = UploadWaitingRowsFor(folder_.Path(), Settings(), 10);
    EXPECT_EQ(later.Waiting, 0);
    EXPECT_EQ(later.Sent, 1);
    EXPECT_EQ(later.Refused, 1);
    EXPECT_EQ(ServerCount(QStringLiteral("SELECT COUNT(*) FROM TestGoNG")), 4);
}

TEST_F(FailSafeUploadTest, TextsWithANulAreCleanedOnTheWayToTheServer)
{
    ActiveServerStore store(Settings());
    // Written now: cleaned in the local file already.
    AutoTestResultRow odd = Step("CC", 1, 1);
    odd.TestOption = QStringLiteral("V") + QChar(0);
    ASSERT_EQ(SaveAutoTestRun(folder_.Path(), QStringLiteral("GoNG"), {odd}, kStart), SaveResult::Saved);
    EXPECT_EQ(resulttest::QueryColumn(GoNG(), QStringLiteral("SELECT hex(TestOption) FROM TestGoNG")), QStringList{QStringLiteral("56")});
    // Written by an older program: the row in the file holds the U+0000.
    ASSERT_TRUE(resulttest::ExecOn(GoNG(), QStringLiteral("INSERT INTO TestGoNG (DateTimeStr, TestMode, TestOption) "
                                                          "VALUES ('2024-03-05 09:01:00', 'CV', 'I' || char(0) || 'x')")));
    ASSERT_TRUE(resulttest::ExecOn(GoNG(), QStringLiteral("INSERT INTO UploadWaiting (AUTOINC) SELECT MAX(AUTOINC) FROM TestGoNG")));
    ASSERT_EQ(SaveAutoTestRun(folder_.Path(), QStringLiteral("GoNG"), {Step("CR", 3, 3)}, kStart.addSecs(120)), SaveResult::Saved);

    const WaitingRowsUpload upload = UploadWaitingRowsFor(folder_.Path(), Settings(), 10);
    EXPECT_EQ(upload.Waiting, 0) << upload.Problem.toStdString();
    EXPECT_EQ(upload.Refused, 0);
    EXPECT_EQ(ServerRows(QStringLiteral("SELECT TestMode, TestOption FROM TestGoNG ORDER BY LocalId")),
              QVector<QStringList>({{"CC", "V"}, {"CV", "Ix"}, {"CR", "V"}}));
}

TEST_F(FailSafeUploadTest, RowsKeepTheStationTheyWereWrittenUnder)
{
    // Written as "Bench 1"; the station is renamed "Bench 2" before the upload.
    {
        ActiveServerStore store(Settings(QStringLiteral("Bench 1")));
        ASSERT_EQ(SaveAutoTestRun(folder_.Path(), QStringLiteral("GoNG"), {Step("CC", 1, 1)}, kStart), SaveResult::Saved);
        BatteryResultLog log;
        ASSERT_EQ(log.Open(folder_.Path(), QStringLiteral("Cell")), SaveResult::Saved);
        ASSERT_TRUE(log.Append({kStart, 12.0, 1.0, 0.0}));
    }
    ActiveServerStore renamed(Settings(QStringLiteral("Bench 2")));
    ASSERT_EQ(SaveAutoTestRun(folder_.Path(), QStringLiteral("GoNG"), {Step("CV", 2, 2)}, kStart.addSecs(60)), SaveResult::Saved);
    ASSERT_EQ(UploadWaitingRows(folder_.Path(), Settings(QStringLiteral("Bench 2")), 10), 0);
    // Sent again after a crash before the marks were cleared, by a station named again.
    ASSERT_TRUE(resulttest::ExecOn(GoNG(), QStringLiteral("INSERT INTO UploadWaiting (AUTOINC, Station, SetUid) "
                                                          "SELECT AUTOINC, 'Bench 1', (SELECT Value FROM ResultSetInfo WHERE Key='SetUid') "
                                                          "FROM TestGoNG WHERE TestMode='CC'")));
    // A file whose marks an older program made carries no stamp: its rows go under the
    // uploader's station.
    ASSERT_EQ(SaveAutoTestRun(folder_.Path(), QStringLiteral("Old"), {Step("CR", 3, 3)}, kStart), SaveResult::Saved);
    const QString old = folder_.TestFile(QStringLiteral("Old.db"));
    ASSERT_TRUE(resulttest::ExecOn(old, QStringLiteral("DROP TABLE UploadWaiting")));
    ASSERT_TRUE(resulttest::ExecOn(old, QStringLiteral("DROP TABLE UploadRefused")));
    ASSERT_TRUE(resulttest::ExecOn(old, QStringLiteral("DELETE FROM ResultSetInfo WHERE Key='SetPlace'")));
    ASSERT_TRUE(resulttest::ExecOn(old, QStringLiteral("CREATE TABLE UploadWaiting (AUTOINC INTEGER PRIMARY KEY)")));
    ASSERT_TRUE(resulttest::ExecOn(old, QStringLiteral("INSERT INTO UploadWaiting (AUTOINC) SELECT AUTOINC FROM TestGoNG")));
    ASSERT_EQ(UploadWaitingRows(folder_.Path(), Settings(QStringLiteral("Bench 3")), 10), 0);
    EXPECT_EQ(ServerRows(QStringLiteral("SELECT TestMode, Station FROM TestGoNG WHERE ResultSet='GoNG' ORDER BY LocalId")),
              QVector<QStringList>({{"CC", "Bench 1"}, {"CV", "Bench 2"}}));
    EXPECT_EQ(ServerRows(QStringLiteral("SELECT TestMode, Station FROM TestGoNG WHERE ResultSet='Old'")),
              QVector<QStringList>({{"CR", "Bench 3"}}));
    EXPECT_EQ(ServerRows(QStringLiteral("SELECT Station FROM TestBattery")), QVector<QStringList>({{"Bench 1"}}));
}

// Two folders holding one result file (copied from one station to another, same station
// name): rows with the same numbers but other content are never dropped.
TEST_F(FailSafeUploadTest, ACopiedResultFileNeverDropsTheRowsOfTheOtherCopy)
{
    resulttest::ProgramFolder copy;
    ActiveServerStore store(Settings());
    ASSERT_EQ(SaveAutoTestRun(folder_.Path(), QStringLiteral("Line"), {Step("CC", 1, 1)}, kStart), SaveResult::Saved);
    ASSERT_EQ(UploadWaitingRows(folder_.Path(), Settings(), 10), 0);
    const QString original = folder_.TestFile(QStringLiteral("Line.db"));
    const QString copied = copy.TestFile(QStringLiteral("Line.db"));
    const auto copyFile = [&] {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(copied).path()));
        QFile::remove(copied);
        ASSERT_TRUE(QFile::copy(original, copied));
    };

    // Copied now: the copy takes an identity of its own with its first row, so both
    // copies' next runs (row number 2 in each) arrive.
    copyFile();
    ASSERT_EQ(SaveAutoTestRun(folder_.Path(), QStringLiteral("Line"), {Step("CV", 2, 2, "Pass")}, kStart.addSecs(60)), SaveResult::Saved);
    ASSERT_EQ(SaveAutoTestRun(copy.Path(), QStringLiteral("Line"), {Step("CV", 2, 9, "Fail")}, kStart.addSecs(90)), SaveResult::Saved);
    EXPECT_EQ(UploadWaitingRows(folder_.Path(), Settings(), 10), 0);
    EXPECT_EQ(UploadWaitingRows(copy.Path(), Settings(), 10), 0);
    EXPECT_EQ(ServerRows(QStringLiteral("SELECT LocalId, Pass FROM TestGoNG ORDER BY LocalId, Pass")),
              QVector<QStringList>({{"1", "Pass"}, {"2", "Fail"}, {"2", "Pass"}}));
    EXPECT_EQ(ServerCount(QStringLiteral("SELECT COUNT(DISTINCT SetUid) FROM TestGoNG")), 2);

    // Copied by an older program, which kept no place: both copies claim the identity.
    // The copy's clashing row stays waiting, and the problem names the file.
    ASSERT_TRUE(resulttest::ExecOn(original, QStringLiteral("DELETE FROM ResultSetInfo WHERE Key='SetPlace'")));
    copyFile();
    ASSERT_EQ(SaveAutoTestRun(folder_.Path(), QStringLiteral("Line"), {Step("CR", 3, 3, "Pass")}, kStart.addSecs(120)), SaveResult::Saved);
    ASSERT_EQ(SaveAutoTestRun(copy.Path(), QStringLiteral("Line"), {Step("CR", 3, 8, "Fail")}, kStart.addSecs(150)), SaveResult::Saved);
    EXPECT_EQ(UploadWaitingRows(folder_.Path(), Settings(), 10), 0);
    const WaitingRowsUpload clash = UploadWaitingRowsFor(copy.Path(), Settings(), 10);
    EXPECT_EQ(clash.Waiting, 1);
    EXPECT_EQ(clash.Sent, 0);
    EXPECT_TRUE(clash.Problem.contains(QStringLiteral("rows of Test/Line.db clash with rows on the server from another copy of this folder")))
        << clash.Problem.toStdString();
    EXPECT_EQ(LocalWaiting(copied), 1);
    EXPECT_EQ(ServerRows(QStringLiteral("SELECT Pass FROM TestGoNG WHERE LocalId=3")), QVector<QStringList>({{"Pass"}}));
}

TEST_F(FailSafeUploadTest, AnUploaderStuckOnASilentServerEndsAtOnce)
{
    PrepareTables();
    LoopbackRelay relay(Cluster()->Port());
    ResultStoreSettings viaRelay = Settings();
    viaRelay.Port = relay.Port();
    ActiveServerStore store(viaRelay);
    auto uploader = std::make_unique<ResultUploader>(folder_.Path(), viaRelay);
    uploader->Start();
    ASSERT_EQ(SaveAutoTestRun(folder_.Path(), QStringLiteral("GoNG"), {Step("CC", 1, 1)}, kStart), SaveResult::Saved);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ServerCountIfThere(QStringLiteral("SELECT COUNT(*) FROM TestGoNG")) == 1; }, 20000));

    // The server stops answering with the connection open; the next run's insert waits.
    relay.SetMode(LoopbackRelay::Mode::Silent);
    ASSERT_EQ(SaveAutoTestRun(folder_.Path(), QStringLiteral("GoNG"), {Step("CV", 2, 2)}, kStart.addSecs(60)), SaveResult::Saved);
    QTest::qWait(300);
    // What the window's exit does: the uploader goes (on another thread here, so that a
    // hang fails the test instead of stopping it).
    std::atomic<bool> ended{false};
    std::thread ending([&] {
        uploader.reset();
        ended = true;
    });
    const bool endedInTime = QTest::qWaitFor([&] { return ended.load(); }, 15000);
    EXPECT_TRUE(endedInTime) << "the uploader waits for the silent server";
    if (!endedInTime) {
        relay.SetMode(LoopbackRelay::Mode::Forward);
        ending.join();
        return;
    }
    ending.join();
    EXPECT_EQ(LocalWaiting(GoNG()), 1);
}

TEST(ServerFailureWords, TimeOutsAreReportedAsTimeOuts)
{
    const struct {
        const char* state;
        ServerFailure failure;
    } cases[] = {
        {"57014", ServerFailure::TimedOut},      // the server's statement time-out
        {"55P03", ServerFailure::TimedOut},      // a lock not had in time
        {"57P01", ServerFailure::Unreachable},   // the server shutting down
        {"08006", ServerFailure::Unreachable},
        {"23514", ServerFailure::Other},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClassifyServerError(QString::fromLatin1(c.state), QString()), c.failure) << c.state;
    EXPECT_TRUE(IsRowRefusal(QStringLiteral("23514")));
    EXPECT_TRUE(IsRowRefusal(QStringLiteral("22P02")));
    EXPECT_TRUE(IsRowRefusal(QStringLiteral("42601")));
    EXPECT_FALSE(IsRowRefusal(QStringLiteral("42501")));   // no permission: the user, not the row
    EXPECT_FALSE(IsRowRefusal(QStringLiteral("57014")));
    EXPECT_TRUE(ServerFailureText(ServerFailure::TimedOut, QString(), 1).contains(QStringLiteral("did not answer in time")));
}
