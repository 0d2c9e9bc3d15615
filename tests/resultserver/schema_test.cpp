// The server tables: made by the program when missing, upgraded in place from an older
// version with their rows kept, left alone when a newer program made them, and safe when
// two stations start at the same moment.
#include "results/ResultServer.h"
#include "tests/resultserver/ServerTestSupport.h"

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
                           "minvalue", "delay", "pass", "station", "resultset", "setuid", "localid", "uploadedat"}));
    EXPECT_EQ(Columns(QStringLiteral("testbattery")),
              QStringList({"autoinc", "datetimestr", "readvoltage", "readcurrent", "capacity", "station", "resultset",
                           "setuid", "localid", "uploadedat"}));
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
