// What a run and a single step leave in Test/<name>.db, read with plain SQL, and what the
// operator is told when the rows cannot be written.
#include "AutoTestSimSupport.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

using namespace autotesttest;

namespace {

using Rows = QList<QStringList>;

// Every row of TestGoNG, all columns in table order, read without the program's store.
Rows ReadTestGoNG(const QString& path)
{
    Rows rows;
    const QString connection = QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(QStringLiteral("SELECT * FROM TestGoNG ORDER BY AUTOINC"), db);
            while (query.next()) {
                QStringList row;
                for (int i = 0; i < 10; ++i)
                    row << query.value(i).toString();
                rows << row;
            }
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return rows;
}

class StoredRows : public EngineOnSimulator {
protected:
    void SetUp() override
    {
        EngineOnSimulator::SetUp();
        store = std::make_unique<ResultStoreSink>(dir.path());
        engine->SetResultSink(store.get());
    }
    QString FileOf(const QString& name) const { return QDir(dir.path()).filePath(QStringLiteral("Test/%1.db").arg(name)); }
    std::unique_ptr<ResultStoreSink> store;
};

TEST_F(StoredRows, ARunAppendsEveryRowWithOneDateTimeAndTheCellsAsStoredTexts)
{
    sim.setMeasuredOverride(12.03149f, 2.0f);
    Connect();
    engine->SetDatabaseName(QStringLiteral("Bench 7"));
    SetRow(1, "CC", "2.5", "V", "12.100", "11.900", "0.100");
    SetRow(2, "SHORT", "0.000", "C", "3", "2.5", "0.05");
    SetRow(3, "CV", "5", "W", "30", "20", "0.2");
    engine->ButtonTestRunClick();
    ASSERT_TRUE(WaitIdle());
    engine->ButtonTestRunClick();   // a second run appends to the same file
    ASSERT_TRUE(WaitIdle());

    const Rows rows = ReadTestGoNG(FileOf(QStringLiteral("Bench 7")));
    ASSERT_EQ(rows.size(), 6);
    const QString firstRun = rows[0][1];
    EXPECT_EQ(firstRun.size(), 19);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(rows[i][1], firstRun);
    EXPECT_EQ(rows[3][1], rows[5][1]);
    EXPECT_EQ(rows[0].mid(2), (QStringList{"CC", "2.500", "V", "12.0315", "12.100", "11.900", "0.100", "Pass"}));
    EXPECT_EQ(rows[1].mid(2), (QStringList{"SHORT", "0.000", "C", "2.0000", "3.000", "2.500", "0.050", "Fail"}));
    EXPECT_EQ(rows[2].mid(2), (QStringList{"CV", "5.000", "W", "24.0630", "30.000", "20.000", "0.200", "Pass"}));
    EXPECT_EQ(rows[0][0].toInt() + 1, rows[1][0].toInt());   // step order is AUTOINC order
}

TEST_F(StoredRows, ASingleStepStoresItsRowWithTheTimeWaited)
{
    sim.setMeasuredOverride(5.0f, 1.0f);
    Connect();
    SetRow(1, "cc", "1", "V", "4", "6", "0.05");
    engine->ButtonTestStepClick();
    ASSERT_TRUE(WaitIdle());
    const Rows rows = ReadTestGoNG(FileOf(QStringLiteral("GoNG")));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].mid(2), (QStringList{"CC", "1.000", "V", "5.0000", "4.000", "6.000", "0.300", "Pass"}));
}

TEST_F(StoredRows, RowsThatCannotBeWrittenAreReportedAndStayInTheGrid)
{
    Connect();
    SetRow(1, "CC", "1", "C", "2", "0", "0.1");
    sink.outcome = SaveResult::WriteError;
    engine->SetResultSink(&sink);
    engine->ButtonTestRunClick();
    ASSERT_TRUE(WaitIdle());
    // The run does not pretend its results were kept: the write failure, then the verdict.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("not saved")));
    EXPECT_EQ(shown[1].text, QStringLiteral("Pass the test!"));
    EXPECT_EQ(model.Cell(1, TestColPass), QStringLiteral("Pass"));
    EXPECT_TRUE(DelayMsUntil([&] { return !sim.state().inputOn; }, 3000));   // the off command may still be on its way
}

TEST_F(StoredRows, ANameThatCannotBeAFileGivesTheFileErrorOnce)
{
    Connect();
    // A file in the way of the Test folder: the database cannot be created.
    QFile blocker(QDir(dir.path()).filePath(QStringLiteral("Test")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SetRow(1, "CC", "1", "C", "2", "0", "0.1");
    engine->ButtonTestRunClick();
    ASSERT_TRUE(DelayMsUntil([&] { return !shown.empty(); }, 10000));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, QStringLiteral("File error, save failed!"));
    EXPECT_EQ(engine->CurrentActivity(), AutoTestEngine::Activity::Running);
    engine->ButtonTestStopClick();
    EXPECT_EQ(engine->CurrentActivity(), AutoTestEngine::Activity::Idle);
    EXPECT_TRUE(DelayMsUntil([&] { return !sim.state().inputOn; }, 3000));   // the off command may still be on its way
    EXPECT_EQ(shown.size(), 1u);
}

} // namespace
