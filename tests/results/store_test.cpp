// The result store at the boundary that matters: the rows and texts in the SQLite files.
#include "ResultTestSupport.h"

#include "app/DataStru.h"
#include "app/Messages.h"
#include "results/ResultStore.h"

#include <QDirIterator>
#include <QFile>
#include <QSqlQuery>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>

using namespace resulttest;

namespace {

// Milliseconds are dropped, not rounded, when stored: 14:07:09.870 is read back as "2024-03-05
// 14:07:09", and addSecs(60) reads back as "14:08:09".
const QDateTime kSavedAt(QDate(2024, 3, 5), QTime(14, 7, 9, 870));

// Builds one auto-test step in which only mode, set value, item, real value and verdict vary. Max
// 12.1, min 11.9 and delay 1.0 are the same in every step.
AutoTestResultRow Step(const char* mode, double set, const char* item, double real, const char* pass = "Pass")
{
    return {QString::fromLatin1(mode), set, QString::fromLatin1(item), real, 12.1, 11.9, 1.0, QString::fromLatin1(pass)};
}

class ResultStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Shortens the busy timeout so that a save against a file locked by another connection
        // fails quickly. TearDown puts back 2000.
        SetResultBusyTimeout(100);
        // Captures each shown message's text and kind and answers Ok at once, so no dialog waits
        // for an operator. The previous handler is kept so it can be restored.
        previous = SetMessageHandler([this](MessageKind kind, const QString&, const QString& text) {
            shown << text;
            kinds << kind;
            return MessageAnswer::Ok;
        });
    }
    void TearDown() override
    {
        SetMessageHandler(previous);
        SetResultBusyTimeout(2000);
        // Tests switch UILanguage to 0 to check the Chinese texts; this returns it to 1 for the
        // next test.
        UILanguage = 1;
    }
    // Reads every row of the TestGoNG table in the named file under Test/, defaulting to GoNG.db.
    Rows GoNGRows(const QString& file = QStringLiteral("GoNG.db")) const
    {
        return ReadAllRows(folder.TestFile(file), QStringLiteral("TestGoNG"));
    }

    ProgramFolder folder;
    MessageHandler previous;
    QStringList shown;
    QList<MessageKind> kinds;
};

TEST_F(ResultStoreTest, FirstSaveCreatesTheFileAndTheNextAppends)
{
    // The Test folder does not exist yet, so the first save has to make the folder as well as the
    // file.
    ASSERT_FALSE(QDir(folder.Path()).exists(QStringLiteral("Test")));
    ASSERT_EQ(SaveAutoTestRun(folder.Path(), QStringLiteral("GoNG"), {Step("CC", 1, "V", 12)}, kSavedAt),
              SaveResult::Saved);
    ASSERT_TRUE(QFile::exists(folder.TestFile(QStringLiteral("GoNG.db"))));
    ASSERT_EQ(SaveAutoTestRun(folder.Path(), QStringLiteral("GoNG"), {Step("CV", 2, "C", 3)}, kSavedAt.addSecs(60)),
              SaveResult::Saved);
    const Rows rows = GoNGRows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0][2], "CC");
    EXPECT_EQ(rows[1][2], "CV");
    // The second row carries the second run's time, kSavedAt plus 60 seconds.
    EXPECT_EQ(rows[1][1], "2024-03-05 14:08:09");

    // Column order: AUTOINC first, DateTimeStr second, then the named text columns.
    const QString file = folder.TestFile(QStringLiteral("GoNG.db"));
    const QStringList names = QueryColumn(file, QStringLiteral("PRAGMA table_info(TestGoNG)"), 1);
    const QStringList types = QueryColumn(file, QStringLiteral("PRAGMA table_info(TestGoNG)"), 2);
    QStringList columns;
    for (int i = 0; i < names.size(); ++i)
        columns << names[i] + QLatin1Char(':') + types.value(i);
    EXPECT_EQ(columns.join(QLatin1Char(' ')),
              "AUTOINC:INTEGER DateTimeStr:TEXT TestMode:TEXT SetValue:TEXT TestOption:TEXT RealValue:TEXT "
              "MaxValue:TEXT MinValue:TEXT Delay:TEXT Pass:TEXT");
}

TEST_F(ResultStoreTest, FiveStepRunHasOneDateTimeAndExactTextsInStepOrder)
{
    // The values probe the stored rounding: set, max, min and delay keep three decimals and the
    // real value keeps four. For example 11.8996 becomes "11.900", -0.00004 becomes "-0.0000" and
    // 99999.9995 becomes "100000.000".
    const QVector<AutoTestResultRow> run = {
        {QStringLiteral("CC"), 2.5, QStringLiteral("V"), 12.03149, 12.1, 11.9, 1.0, QStringLiteral("Pass")},
        {QStringLiteral("CV"), 11.8996, QStringLiteral("C"), 0.5, 0.6, 0.4, 0.05, QStringLiteral("Pass")},
        {QStringLiteral("SHORT"), 0, QStringLiteral("W"), -0.00004, 1, 0, 0.3, QStringLiteral("Fail")},
        {QStringLiteral("OFF"), 0, QStringLiteral("V"), 1e5, 100000, 99999.9995, 10, QStringLiteral("Pass")},
        {QStringLiteral("CR"), 1.0005, QStringLiteral("R"), 3.14159265, 4, 3, 2, QStringLiteral("Fail")},
    };
    ASSERT_EQ(SaveAutoTestRun(folder.Path(), QStringLiteral("GoNG"), run, kSavedAt), SaveResult::Saved);
    const Rows rows = GoNGRows();
    const Rows expected = {
        {"1", "2024-03-05 14:07:09", "CC", "2.500", "V", "12.0315", "12.100", "11.900", "1.000", "Pass"},
        {"2", "2024-03-05 14:07:09", "CV", "11.900", "C", "0.5000", "0.600", "0.400", "0.050", "Pass"},
        {"3", "2024-03-05 14:07:09", "SHORT", "0.000", "W", "-0.0000", "1.000", "0.000", "0.300", "Fail"},
        {"4", "2024-03-05 14:07:09", "OFF", "0.000", "V", "100000.0000", "100000.000", "100000.000", "10.000", "Pass"},
        {"5", "2024-03-05 14:07:09", "CR", "1.000", "R", "3.1416", "4.000", "3.000", "2.000", "Fail"},
    };
    // All five rows share the run's single date-time, and AUTOINC numbers them 1 to 5 in step
    // order.
    EXPECT_EQ(rows, expected);
}

TEST_F(ResultStoreTest, FailingInsertStoresNothingOfTheRunAndSaysSo)
{
    ASSERT_EQ(SaveAutoTestRun(folder.Path(), QStringLiteral("GoNG"), {Step("CC", 1, "V", 12)}, kSavedAt),
              SaveResult::Saved);
    // The third row of the next run is refused by the file itself.
    ASSERT_TRUE(ExecOn(folder.TestFile(QStringLiteral("GoNG.db")),
                       QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON TestGoNG WHEN NEW.TestMode='CW' "
                                      "BEGIN SELECT RAISE(ABORT, 'disk says no'); END")));
    // The trigger refuses the third of four steps (CW), so a save that rolls the whole run back
    // leaves no CV or CC row of this run behind.
    const QVector<AutoTestResultRow> run = {Step("CV", 1, "V", 1), Step("CC", 2, "V", 2), Step("CW", 3, "V", 3),
                                            Step("CR", 4, "V", 4)};
    const SaveResult result = SaveAutoTestRun(folder.Path(), QStringLiteral("GoNG"), run, kSavedAt.addSecs(5));
    EXPECT_EQ(result, SaveResult::WriteError);
    EXPECT_TRUE(LastAutoTestSaveError().contains(QStringLiteral("disk says no")));
    const Rows rows = GoNGRows();
    ASSERT_EQ(rows.size(), 1);
    // The one row left is the first run's CC step.
    EXPECT_EQ(rows[0][2], "CC");

    // Shows the failure once in Chinese and once in English; a Saved result shows nothing, so
    // exactly two texts are expected.
    UILanguage = 0;
    ShowAutoTestSaveFailure(result);
    UILanguage = 1;
    ShowAutoTestSaveFailure(result);
    ShowAutoTestSaveFailure(SaveResult::Saved);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[0].contains(QStringLiteral("未保存")));
    EXPECT_TRUE(shown[1].contains(QStringLiteral("not saved")));
    EXPECT_EQ(kinds[0], MessageKind::Error);
}

// Files that cannot take rows: the file error, and no row anywhere.
TEST_F(ResultStoreTest, UnwritableFilesGiveTheFileError)
{
    // In both the Test and Battery folders, places a directory named Folder.db and a plain text
    // file named Notes.db where result files would go.
    for (const QString& kind : {QStringLiteral("Test/"), QStringLiteral("Battery/")}) {
        QDir(folder.Path()).mkpath(kind + QStringLiteral("Folder.db"));
        QFile text(QDir(folder.Path()).filePath(kind + QStringLiteral("Notes.db")));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("These are my notes, not a database.\n");
    }
    // Each case is a typed name that must give FileError for both the auto-test save and the
    // battery log.
    struct Case { const char* name; QString typed; };
    const Case cases[] = {
        {"not a database", QStringLiteral("Notes")},
        {"a folder of that name", QStringLiteral("Folder")},
        {"empty name", QString()},
        {"blank name", QStringLiteral("   ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SaveAutoTestRun(folder.Path(), c.typed, {Step("CC", 1, "V", 1)}, kSavedAt), SaveResult::FileError);
        BatteryResultLog log;
        EXPECT_EQ(log.Open(folder.Path(), c.typed), SaveResult::FileError);
        EXPECT_FALSE(log.IsOpen());
        // Append on a log whose Open failed returns false and writes nothing.
        EXPECT_FALSE(log.Append({kSavedAt, 1, 1, 1}));
    }
    // The text file that was not a database is left byte for byte as it was.
    QFile notes(folder.TestFile(QStringLiteral("Notes.db")));
    ASSERT_TRUE(notes.open(QIODevice::ReadOnly));
    EXPECT_EQ(notes.readAll(), QByteArray("These are my notes, not a database.\n"));

    UILanguage = 0;
    ShowAutoTestSaveFailure(SaveResult::FileError);
    ShowBatterySaveFailure(SaveResult::FileError);
    UILanguage = 1;
    ShowAutoTestSaveFailure(SaveResult::FileError);
    ShowBatterySaveFailure(SaveResult::FileError);
    // In English both failures show the same text, while the Chinese battery text differs from the
    // auto-test one.
    EXPECT_EQ(shown, QStringList({QStringLiteral("文件错误，保存失败！"), QStringLiteral("文件错误，保存数据失败！"),
                                  QStringLiteral("File error, save failed!"), QStringLiteral("File error, save failed!")}));
}

TEST_F(ResultStoreTest, FileLockedByAnotherConnectionGivesTheFileError)
{
    ASSERT_EQ(SaveAutoTestRun(folder.Path(), QStringLiteral("GoNG"), {Step("CC", 1, "V", 1)}, kSavedAt),
              SaveResult::Saved);
    // WhileLocked holds a lock from a second connection while the lambda runs. With the 100 busy
    // timeout set in SetUp, the save gives up and reports FileError.
    WhileLocked(folder.TestFile(QStringLiteral("GoNG.db")), [&] {
        EXPECT_EQ(SaveAutoTestRun(folder.Path(), QStringLiteral("GoNG"), {Step("CV", 1, "V", 1)}, kSavedAt),
                  SaveResult::FileError);
    });
    // The refused save added no row.
    EXPECT_EQ(GoNGRows().size(), 1);
    // Once the other program lets go, saving works again.
    EXPECT_EQ(SaveAutoTestRun(folder.Path(), QStringLiteral("GoNG"), {Step("CV", 1, "V", 1)}, kSavedAt),
              SaveResult::Saved);
    EXPECT_EQ(GoNGRows().size(), 2);
}

// Names as an operator may type them: the file always lands directly in its folder.
TEST_F(ResultStoreTest, NamesNeverReachOutsideTheirFolder)
{
    // Each case pairs a typed name with the file name ResultFileName must make from it. Every name
    // is then saved, and the file is read back under Test/.
    struct Case { QString typed; QString file; };
    // Surrounding spaces are trimmed. Slashes, backslashes, tabs and NUL become "_". A leading "."
    // or ":" becomes "_", while a ":" inside a name is kept. So "../escape" gives "_._escape.db".
    const Case cases[] = {
        {QStringLiteral("GoNG"), QStringLiteral("GoNG.db")},
        {QStringLiteral("  Line 3  "), QStringLiteral("Line 3.db")},
        {QStringLiteral("O'Brien \"A\""), QStringLiteral("O'Brien \"A\".db")},
        {QStringLiteral("电池 测试"), QStringLiteral("电池 测试.db")},
        {QStringLiteral("../escape"), QStringLiteral("_._escape.db")},
        {QStringLiteral("..\\other"), QStringLiteral("_._other.db")},
        {QStringLiteral("/etc/passwd"), QStringLiteral("_etc_passwd.db")},
        {QStringLiteral(".."), QStringLiteral("_..db")},
        {QStringLiteral(".hidden"), QStringLiteral("_hidden.db")},
        {QStringLiteral("a/b\\c"), QStringLiteral("a_b_c.db")},
        {QStringLiteral("tab\there"), QStringLiteral("tab_here.db")},
        // Qt reads a leading ":" as a resource path: the file landed in the working folder.
        {QStringLiteral(":colon"), QStringLiteral("_colon.db")},
        {QStringLiteral("a:b"), QStringLiteral("a:b.db")},
        {QStringLiteral("nul") + QChar(0) + QStringLiteral("cut"), QStringLiteral("nul_cut.db")},
        // Names longer than a file name may be are cut to 200 bytes, never inside a character.
        {QString(300, QLatin1Char('a')), QString(200, QLatin1Char('a')) + QStringLiteral(".db")},
        {QString(300, QChar(0x7535)), QString(66, QChar(0x7535)) + QStringLiteral(".db")},
        {QStringLiteral("x") + QString::fromUtf8("\xF0\x9F\x94\x8B").repeated(60),
         QStringLiteral("x") + QString::fromUtf8("\xF0\x9F\x94\x8B").repeated(49) + QStringLiteral(".db")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        EXPECT_EQ(ResultFileName(c.typed), c.file);
        ASSERT_EQ(SaveAutoTestRun(folder.Path(), c.typed, {Step("CC", 1, "V", 1)}, kSavedAt), SaveResult::Saved)
            << LastAutoTestSaveError().toStdString();
        EXPECT_EQ(GoNGRows(c.file).size(), 1);
    }
    // Nothing but the files of the cases was made, all of them in Test/.
    QStringList made;
    // Walks every file, hidden ones included, in all subfolders of the program folder. A journal
    // or any other side file left behind would therefore fail the exact comparison.
    QDirIterator it(folder.Path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        made << QDir(folder.Path()).relativeFilePath(it.next());
    made.sort();
    QStringList expected;
    for (const Case& c : cases)
        expected << QStringLiteral("Test/") + c.file;
    expected.removeDuplicates();
    expected.sort();
    EXPECT_EQ(made, expected);
}

TEST_F(ResultStoreTest, RangeQueriesUseTheDateTimeIndex)
{
    BatteryResultLog log;
    ASSERT_EQ(log.Open(folder.Path(), QStringLiteral("Sample1")), SaveResult::Saved);
    log.Close();
    // The last column of EXPLAIN QUERY PLAN holds the plan detail text, which names the index
    // SQLite chose for the DateTimeStr range.
    const QString plan = QueryColumn(folder.BatteryFile(QStringLiteral("Sample1.db")),
                                     QStringLiteral("EXPLAIN QUERY PLAN SELECT * FROM TestBattery WHERE DateTimeStr>='a' "
                                                    "AND DateTimeStr<='b' ORDER BY AUTOINC"), 3).join(QLatin1Char('\n'));
    EXPECT_TRUE(plan.contains(QStringLiteral("USING INDEX TestBattery_DateTimeStr"))) << plan.toStdString();
}

class BatteryLogTest : public ResultStoreTest {};

TEST_F(BatteryLogTest, EachAppendedRowIsInTheFileAtOnce)
{
    BatteryResultLog log;
    ASSERT_EQ(log.Open(folder.Path(), QStringLiteral("Sample1")), SaveResult::Saved);
    const QString path = folder.BatteryFile(QStringLiteral("Sample1.db"));
    EXPECT_EQ(log.Path(), path);
    const QDateTime start(QDate(2024, 3, 5), QTime(23, 59, 59, 500));
    // Battery columns are stored as voltage with four decimals, current with four and the last
    // value with five. For example 12.60214 is stored as "12.6021".
    ASSERT_TRUE(log.Append({start, 12.60214, 0, 0}));   // the start row
    // Another reader sees every row as soon as Append returns, while the log stays open.
    EXPECT_EQ(ReadAllRows(path, QStringLiteral("TestBattery")),
              Rows({{"1", "2024-03-05 23:59:59", "12.6021", "0.0000", "0.00000"}}));
    // One second after 23:59:59.500 is stored as "2024-03-06 00:00:00" because the milliseconds
    // are dropped, and 0.166676 becomes "0.16668".
    ASSERT_TRUE(log.Append({start.addSecs(1), 12.5, 2.00026, 0.166676}));
    EXPECT_EQ(ReadAllRows(path, QStringLiteral("TestBattery")).value(1),
              QStringList({"2", "2024-03-06 00:00:00", "12.5000", "2.0003", "0.16668"}));
    log.Close();
    // After Close, Append refuses and returns false.
    EXPECT_FALSE(log.Append({start, 1, 1, 1}));

    // A later run appends to the same file.
    BatteryResultLog next;
    // A second log opened on the same name appends after the existing rows, so there are three in
    // all.
    ASSERT_EQ(next.Open(folder.Path(), QStringLiteral("Sample1")), SaveResult::Saved);
    ASSERT_TRUE(next.Append({start.addDays(1), 11, 1, 1}));
    EXPECT_EQ(ReadAllRows(path, QStringLiteral("TestBattery")).size(), 3);
}

// A battery run killed without warning keeps every row it had logged.
TEST_F(BatteryLogTest, RowsSurviveTheProcessBeingKilled)
{
    // The pipe tells the parent that the child has logged all its rows.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // In the child, a failed Open exits with code 2 and a failed Append with code 3. Both are
    // reported by the parent if no ready byte arrives.
    if (child == 0) {
        ::close(ready[0]);
        BatteryResultLog log;
        if (log.Open(folder.Path(), QStringLiteral("Killed")) != SaveResult::Saved)
            ::_exit(2);
        for (int i = 0; i < 25; ++i)
            if (!log.Append({kSavedAt.addSecs(i), 12.0 - i * 0.01, 2, i * 0.001}))
                ::_exit(3);
        // Sent only after all 25 Appends returned true.
        const char done = 'x';
        (void)!::write(ready[1], &done, 1);
        for (;;)
            ::pause();   // the parent kills us here, with the file still open
    }
    ::close(ready[1]);
    // The parent closed its write end first, so if the child exits early this read returns 0
    // instead of blocking forever.
    char done = 0;
    const ssize_t got = ::read(ready[0], &done, 1);
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    // Reaps the killed child and collects its status for the failure message.
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_EQ(got, 1) << "child exit status " << WEXITSTATUS(status);
    const Rows rows = ReadAllRows(folder.BatteryFile(QStringLiteral("Killed.db")), QStringLiteral("TestBattery"));
    ASSERT_EQ(rows.size(), 25);
    // The last row is i = 24: 14:07:09 plus 24 seconds gives 14:07:33, 12.0 - 0.24 gives "11.7600"
    // and 0.024 gives "0.02400".
    EXPECT_EQ(rows.last(), QStringList({"25", "2024-03-05 14:07:33", "11.7600", "2.0000", "0.02400"}));
}

// Permission bits bind only ordinary users; this runs unprivileged as its own test too.
TEST_F(ResultStoreTest, ReadOnlyFolderGivesTheFileErrorAndKeepsTheRows)
{
    // The super-user ignores permission bits, so the expected failures would not happen.
    if (RunningAsSuperUser())
        GTEST_SKIP() << "permission bits do not bind the super-user";
    ASSERT_EQ(SaveAutoTestRun(folder.Path(), QStringLiteral("GoNG"), {Step("CC", 1, "V", 1)}, kSavedAt),
              SaveResult::Saved);
    const QString test = QDir(folder.Path()).filePath(QStringLiteral("Test"));
    // Removes write permission from the Test folder; reading and entering it are still allowed.
    ASSERT_TRUE(QFile::setPermissions(test, QFile::ReadOwner | QFile::ExeOwner));
    // An existing file in a read-only folder cannot take rows (no journal can be made) ...
    EXPECT_EQ(SaveAutoTestRun(folder.Path(), QStringLiteral("GoNG"), {Step("CV", 1, "V", 1)}, kSavedAt),
              SaveResult::FileError);
    // ... nor can a new file be made there.
    EXPECT_EQ(SaveAutoTestRun(folder.Path(), QStringLiteral("New"), {Step("CV", 1, "V", 1)}, kSavedAt),
              SaveResult::FileError);
    BatteryResultLog log;
    // With the program folder itself read-only, opening a battery log gives FileError.
    ASSERT_TRUE(QFile::setPermissions(folder.Path(), QFile::ReadOwner | QFile::ExeOwner));
    EXPECT_EQ(log.Open(folder.Path(), QStringLiteral("Sample1")), SaveResult::FileError);
    // Write permission is put back on both folders before the rows are counted.
    ASSERT_TRUE(QFile::setPermissions(folder.Path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    ASSERT_TRUE(QFile::setPermissions(test, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    EXPECT_EQ(GoNGRows().size(), 1);
    // The refused save of "New" left no file behind.
    EXPECT_FALSE(QFile::exists(folder.TestFile(QStringLiteral("New.db"))));
}

} // namespace
