// The server tables: made by the program when missing, upgraded in place from an older
// version with their rows kept, left alone when a newer program made them, and safe when
// two stations start at the same moment.
#include "results/ResultServer.h"
#include "tests/resultserver/ServerTestSupport.h"
#include "tests/support/TestPaths.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextDocumentFragment>

#include <thread>

using namespace servertest;

namespace {
class SchemaTest : public ServerTest {
protected:
    QStringList Columns(const QString& table) const
    {
        QStringList names;
        for (const QStringList& row : ServerRows(QStringLiteral("SELECT column_name FROM information_schema.columns "
                                                               "WHERE table_name='%1' ORDER BY ordinal_position").arg(table)))
            names << row.value(0);
        return names;
    }
};
} // namespace

TEST_F(SchemaTest, FirstConnectionCreatesBothTablesWithTheFileColumnsFirst)
{
    ResultServer server(Settings());
    ASSERT_TRUE(server.Open()) << server.LastError().toStdString();
    EXPECT_EQ(server.SchemaVersion(), ResultServer::CurrentSchemaVersion);
    // The local files' columns in their order (DateTimeStr second), then the server's own.
    EXPECT_EQ(Columns(QStringLiteral("testgong")),
              QStringList({"autoinc", "datetimestr", "testmode", "setvalue", "testoption", "realvalue", "maxvalue",
                           "minvalue", "delay", "pass", "station", "resultset", "setuid", "localid", "uploadedat", "measuredat",
                           "loadname", "serial", "setvaluenum", "realvaluenum", "maxvaluenum", "minvaluenum", "delaynum",
                           "runid"}));
    EXPECT_EQ(Columns(QStringLiteral("testbattery")),
              QStringList({"autoinc", "datetimestr", "readvoltage", "readcurrent", "capacity", "station", "resultset",
                           "setuid", "localid", "uploadedat", "measuredat", "loadname", "serial", "readvoltagenum",
                           "readcurrentnum", "capacitynum"}));
    // A second program finds them ready and changes nothing.
    ResultServer again(Settings());
    ASSERT_TRUE(again.Open());
    EXPECT_EQ(ServerCount(QStringLiteral("SELECT COUNT(*) FROM TaurexResultSchema")), 1);
}

TEST_F(SchemaTest, OlderTablesAreUpgradedInPlaceAndKeepTheirRows)
{
    {
        ResultServer old(Settings());
        ASSERT_TRUE(old.Open(false));
        ASSERT_TRUE(old.UpgradeSchema(1)) << old.LastError().toStdString();
        ASSERT_EQ(old.SchemaVersion(), 1);
        EXPECT_FALSE(Columns(QStringLiteral("testbattery")).contains(QStringLiteral("uploadedat")));
        ASSERT_TRUE(old.StoreRows(ResultKind::Battery, QStringLiteral("Sample1"),
                                  {{1, {"2024-03-05 14:10:00", "12.6021", "2.0003", "0.16668"}, "Bench 1", "uid-1"}}));
    }
    ResultServer current(Settings());
    ASSERT_TRUE(current.Open()) << current.LastError().toStdString();
    EXPECT_EQ(current.SchemaVersion(), ResultServer::CurrentSchemaVersion);
    ASSERT_TRUE(current.StoreRows(ResultKind::Battery, QStringLiteral("Sample1"),
                                  {{2, {"2024-03-05 14:10:01", "12.6000", "2.0001", "0.16724"}, "Bench 1", "uid-1"}}));
    // The old row is still there (its upload time unknown); the new one has its time.
    EXPECT_EQ(ServerRows(QStringLiteral("SELECT LocalId, ReadVoltage, UploadedAt IS NULL FROM TestBattery ORDER BY LocalId")),
              QVector<QStringList>({{"1", "12.6021", "true"}, {"2", "12.6000", "false"}}));
}

// A server filled by the text-only tables of the previous version is brought to the
// current one in place: every row gets its moment, its numbers and its run, and the views
// answer the questions a lab asks.
TEST_F(SchemaTest, TextOnlyTablesAreMigratedWithMomentsNumbersRunsAndViews)
{
    {
        ResultServer old(Settings());
        ASSERT_TRUE(old.Open(false));
        ASSERT_TRUE(old.UpgradeSchema(2)) << old.LastError().toStdString();
        ASSERT_TRUE(old.StoreRows(ResultKind::AutoTest, QStringLiteral("GoNG"),
                                  {{1, {"2024-03-05 09:00:00", "CC", "1.000", "V", "12.0000", "13.000", "11.000", "0.500", "Pass"}, "Bench 1", "uid-1"},
                                   {2, {"2024-03-05 09:00:00", "CV", "2.000", "V", "5.5000", "13.000", "11.000", "0.500", "Fail"}, "Bench 1", "uid-1"},
                                   {3, {"2024-03-05 09:05:00", "CC", "1.000", "V", "12.0010", "13.000", "11.000", "0.500", "Pass"}, "Bench 1", "uid-1"}}));
        ASSERT_TRUE(old.StoreRows(ResultKind::Battery, QStringLiteral("Sample1"),
                                  {{1, {"2024-03-05 14:10:00", "12.6021", "2.0003", "0.00000"}, "Bench 1", "uid-2"},
                                   {2, {"2024-03-05 14:10:01", "12.6000", "2.0001", "0.00056"}, "Bench 1", "uid-2"},
                                   {3, {"2024-03-05 16:00:00", "12.7000", "2.0000", "0.00000"}, "Bench 1", "uid-2"}}));
    }
    ResultServer current(Settings());
    ASSERT_TRUE(current.Open()) << current.LastError().toStdString();
    EXPECT_EQ(current.SchemaVersion(), ResultServer::CurrentSchemaVersion);
    ASSERT_TRUE(current.StoreRows(ResultKind::AutoTest, QStringLiteral("GoNG"),
                                  {{4, {"2024-03-05 09:05:00", "CV", "2.000", "V", "n/a", "13.000", "11.000", "0.500", "Pass"}, "Bench 1", "uid-1"}}));

    // Numbers compare as numbers ("5.5000" is not above "12" as a text is), the text stays.
    EXPECT_EQ(ServerRows(QStringLiteral("SELECT real_value_text, real_value FROM gonogo_results WHERE real_value > 5 ORDER BY id")),
              QVector<QStringList>({{"12.0000", "12"}, {"5.5000", "5.5"}, {"12.0010", "12.001"}}));
    // The moment is the station's wall clock in its zone, for migrated and new rows alike.
    const QString moment = QDateTime(QDate(2024, 3, 5), QTime(9, 5, 0)).toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    EXPECT_EQ(ServerRows(QStringLiteral("SELECT DISTINCT to_char(MeasuredAt AT TIME ZONE 'UTC', 'YYYY-MM-DD HH24:MI:SS') "
                                        "FROM TestGoNG WHERE DateTimeStr='2024-03-05 09:05:00'")),
              QVector<QStringList>({{moment}}));
    // One run per date-time of a file, with its verdict.
    EXPECT_EQ(ServerRows(QStringLiteral("SELECT local_time, steps, failed_steps, verdict FROM gonogo_runs r "
                                        "JOIN (SELECT DISTINCT run_id, local_time FROM gonogo_results) t USING (run_id) ORDER BY local_time")),
              QVector<QStringList>({{"2024-03-05 09:00:00", "2", "1", "Fail"}, {"2024-03-05 09:05:00", "2", "0", "Pass"}}));
    // A battery run ends where the capacity starts again from zero.
    EXPECT_EQ(ServerRows(QStringLiteral("SELECT samples, capacity_ah, end_voltage FROM battery_runs ORDER BY started_at")),
              QVector<QStringList>({{"2", "0.00056", "12.6"}, {"1", "0", "12.7"}}));
    // A time range across stations is read through an index.
    EXPECT_EQ(ServerCount(QStringLiteral("SELECT COUNT(*) FROM pg_indexes WHERE tablename IN ('testgong', 'testbattery') "
                                         "AND indexdef LIKE '%(measuredat)'")), 2);
    EXPECT_EQ(ServerCount(QStringLiteral("SELECT COUNT(*) FROM pg_indexes WHERE tablename IN ('testgong', 'testbattery') "
                                         "AND indexdef LIKE '%(station, measuredat)'")), 2);

    // The example queries of the manual run on these views, in both languages.
    for (const char* page : {"docs/manual/en/lab-results.html", "docs/manual/zh/lab-results.html"}) {
        QFile file(TestSourceDir() + QLatin1Char('/') + QLatin1String(page));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << page;
        const QString text = QString::fromUtf8(file.readAll());
        int examples = 0;
        static const QRegularExpression block(QStringLiteral("<pre>(.*?)</pre>"), QRegularExpression::DotMatchesEverythingOption);
        for (auto match = block.globalMatch(text); match.hasNext(); ++examples)
            EXPECT_TRUE(ServerExec({QTextDocumentFragment::fromHtml(match.next().captured(1)).toPlainText()})) << page;
        EXPECT_EQ(examples, 3) << page;
    }
}

TEST_F(SchemaTest, TablesOfANewerProgramAreNeitherWrittenNorChanged)
{
    {
        ResultServer server(Settings());
        ASSERT_TRUE(server.Open());
        ASSERT_TRUE(server.StoreRows(ResultKind::AutoTest, QStringLiteral("GoNG"),
                                     {{1, {"2024-03-05 14:07:09", "CC", "2.500", "V", "12.0315", "12.100", "11.900", "1.000", "Pass"}, "A", "uid"}}));
    }
    ASSERT_TRUE(ServerExec({QStringLiteral("UPDATE TaurexResultSchema SET Version=%1").arg(ResultServer::CurrentSchemaVersion + 1)}));
    ResultServer server(Settings());
    EXPECT_FALSE(server.Open());
    EXPECT_EQ(server.Failure(), ServerFailure::SchemaTooNew);
    EXPECT_TRUE(server.ProblemText(1).contains(QStringLiteral("newer program version"))) << server.ProblemText(1).toStdString();
    EXPECT_TRUE(server.ProblemText(0).contains(QStringLiteral("更新版本"))) << server.ProblemText(0).toStdString();
    EXPECT_EQ(ServerCount(QStringLiteral("SELECT COUNT(*) FROM TestGoNG")), 1);
    EXPECT_EQ(ServerCount(QStringLiteral("SELECT Version FROM TaurexResultSchema")), ResultServer::CurrentSchemaVersion + 1);
}

TEST_F(SchemaTest, StationsStartingTogetherBothFindTheTablesReady)
{
    constexpr int kStations = 4;
    bool opened[kStations] = {};
    QString errors[kStations];
    std::vector<std::thread> threads;
    for (int i = 0; i < kStations; ++i)
        threads.emplace_back([&, i] {
            ResultServer server(Settings(QStringLiteral("S%1").arg(i)));
            opened[i] = server.Open();
            errors[i] = server.LastError();
        });
    for (std::thread& t : threads)
        t.join();
    for (int i = 0; i < kStations; ++i)
        EXPECT_TRUE(opened[i]) << "station " << i << ": " << errors[i].toStdString();
    EXPECT_EQ(ServerCount(QStringLiteral("SELECT COUNT(*) FROM TaurexResultSchema")), 1);
}
