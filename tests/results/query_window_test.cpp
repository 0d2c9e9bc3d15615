// The query windows as an operator uses them: files, ranges, what the grid shows, deleting
// rows and files, languages; checked against the rows in the files.
#include "QueryTestSupport.h"

#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace resulttest;

namespace {

using AutoTestQuery = QueryWindowTest;

TEST_F(AutoTestQuery, RunsOfOneDayNewestFirstEachInStepOrder)
{
    // Runs at 09:00 and 10:00 on 5 March and at 08:00 on the 6th; the day's range shows the 10:00
    // run before the 09:00 one, each run's steps in saved order, and leaves the 6th out.
    ASSERT_EQ(SaveAutoTestRun(folder.Path(), QStringLiteral("GoNG"), Steps({"CC", "CV", "CR"}), At(2024, 3, 5, 9, 0, 0)), SaveResult::Saved);
    ASSERT_EQ(SaveAutoTestRun(folder.Path(), QStringLiteral("GoNG"), Steps({"CW", "OFF"}), At(2024, 3, 5, 10, 0, 0)), SaveResult::Saved);
    ASSERT_EQ(SaveAutoTestRun(folder.Path(), QStringLiteral("GoNG"), Steps({"SHORT"}), At(2024, 3, 6, 8, 0, 0)), SaveResult::Saved);
    Open<TQueryAutoTestForm>();
    EXPECT_EQ(Control<QComboBox>("bsComboBoxFile")->currentText(), "GoNG.db");
    // Opened today: none of these rows.
    EXPECT_EQ(form->Model().rowCount(), 0);
    SetRange(At(2024, 3, 5, 0, 0, 0), At(2024, 3, 5, 23, 59, 59));
    Control<QPushButton>("ButtonQuery")->click();
    // No. counts the shown rows 1 to 5, while the hidden last column keeps the saved order: 4, 5
    // for the 10:00 run and 1, 2, 3 for the 09:00 run. The set value shows three decimals and the
    // actual value four, so 12 + 1/1000 reads 12.0010.
    const Rows expected = {
        {"1", "2024-03-05 10:00:00", "CW", "1.000", "V", "12.0000", "13.000", "11.000", "0.500", "Pass", "4"},
        {"2", "2024-03-05 10:00:00", "OFF", "2.000", "V", "12.0010", "13.000", "11.000", "0.500", "Pass", "5"},
        {"3", "2024-03-05 09:00:00", "CC", "1.000", "V", "12.0000", "13.000", "11.000", "0.500", "Pass", "1"},
        {"4", "2024-03-05 09:00:00", "CV", "2.000", "V", "12.0010", "13.000", "11.000", "0.500", "Pass", "2"},
        {"5", "2024-03-05 09:00:00", "CR", "3.000", "V", "12.0020", "13.000", "11.000", "0.500", "Pass", "3"},
    };
    EXPECT_EQ(Grid(), expected);
    // The record number is there for deleting, not for the eye.
    auto* grid = Control<QTableView>("AdvStringGrid1");
    EXPECT_TRUE(grid->isColumnHidden(10));
    EXPECT_FALSE(grid->isColumnHidden(9));
}

// Both ends of the range belong to it; a range that ends before it starts finds nothing.
TEST_F(AutoTestQuery, RangeEndsAreIncluded)
{
    // Each run's one mode is its own time as HHmmss, so the mode column tells which instants a
    // range found: 00:00:00, 12:00:00 and 23:59:59 on the 5th and midnight on the 6th.
    for (const QDateTime& at : {At(2024, 3, 5, 0, 0, 0), At(2024, 3, 5, 12, 0, 0), At(2024, 3, 5, 23, 59, 59),
                                At(2024, 3, 6, 0, 0, 0)})
        ASSERT_EQ(SaveAutoTestRun(folder.Path(), QStringLiteral("GoNG"), Steps({at.toString(QStringLiteral("HHmmss"))}), at),
                  SaveResult::Saved);
    Open<TQueryAutoTestForm>();
    struct Case { QDateTime from, to; QStringList modes; };
    // Whole day: three runs, newest first. Noon to next midnight: both ends found. One second
    // inside each end: only noon. A single instant: just that run. Reversed: none.
    const Case cases[] = {
        {At(2024, 3, 5, 0, 0, 0), At(2024, 3, 5, 23, 59, 59), {"235959", "120000", "000000"}},
        {At(2024, 3, 5, 12, 0, 0), At(2024, 3, 6, 0, 0, 0), {"000000", "235959", "120000"}},
        {At(2024, 3, 5, 0, 0, 1), At(2024, 3, 5, 23, 59, 58), {"120000"}},
        {At(2024, 3, 5, 12, 0, 0), At(2024, 3, 5, 12, 0, 0), {"120000"}},
        {At(2024, 3, 6, 0, 0, 0), At(2024, 3, 5, 0, 0, 0), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from.toString(Qt::ISODate).toStdString() + " .. " + c.to.toString(Qt::ISODate).toStdString());
        SetRange(c.from, c.to);
        Control<QPushButton>("ButtonQuery")->click();
        // Column 2 is the mode column; an empty list means no rows at all.
        EXPECT_EQ(Column(2), c.modes);
    }
}

TEST_F(AutoTestQuery, DeleteRecordRemovesOnlyTheRowsShown)
{
    // Three GoNG runs and one Other run at 10:00, two rows each; the range 10:00 to 10:59:59 shows
    // two rows, so only one file's run is queried.
    for (int hour : {9, 10, 11})
        ASSERT_EQ(SaveAutoTestRun(folder.Path(), QStringLiteral("GoNG"), Steps({"CC", "CV"}), At(2024, 3, 5, hour, 0, 0)),
                  SaveResult::Saved);
    ASSERT_EQ(SaveAutoTestRun(folder.Path(), QStringLiteral("Other"), Steps({"CC", "CV"}), At(2024, 3, 5, 10, 0, 0)),
              SaveResult::Saved);
    Open<TQueryAutoTestForm>();
    SetRange(At(2024, 3, 5, 10, 0, 0), At(2024, 3, 5, 10, 59, 59));
    Control<QPushButton>("ButtonQuery")->click();
    ASSERT_EQ(form->Model().rowCount(), 2);

    answer = MessageAnswer::No;
    Control<QPushButton>("ButtonDelete")->click();
    // Answering No still shows the one confirmation but changes nothing: all six GoNG rows stay.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], "The deleted autotest data cannot be recovered.\nDo you want to continue?");
    EXPECT_EQ(ReadAllRows(folder.TestFile(QStringLiteral("GoNG.db")), QStringLiteral("TestGoNG")).size(), 6);

    answer = MessageAnswer::Yes;
    Control<QPushButton>("ButtonDelete")->click();
    EXPECT_EQ(form->Model().rowCount(), 0);
    QStringList left;
    // Yes empties the grid and deletes only the two 10:00 records: column 1 of what is left shows
    // the 09:00 and 11:00 runs.
    for (const QStringList& row : ReadAllRows(folder.TestFile(QStringLiteral("GoNG.db")), QStringLiteral("TestGoNG")))
        left << row[1];
    EXPECT_EQ(left, QStringList({"2024-03-05 09:00:00", "2024-03-05 09:00:00", "2024-03-05 11:00:00", "2024-03-05 11:00:00"}));
    // Other.db, with rows of the same time, keeps both; its table is also named TestGoNG, whatever
    // the file is called.
    EXPECT_EQ(ReadAllRows(folder.TestFile(QStringLiteral("Other.db")), QStringLiteral("TestGoNG")).size(), 2);
}

// Another program holds the file: the deletion fails as a whole, says so, and the rows stay.
TEST_F(AutoTestQuery, DeleteRecordOnALockedFileDeletesNothing)
{
    // A busy timeout of 100 instead of 2000 makes the locked file fail quickly; it is set back
    // right after the click.
    SetResultBusyTimeout(100);
    // Saved now, so the range the window opens with already shows its three rows without SetRange.
    ASSERT_EQ(SaveAutoTestRun(folder.Path(), QStringLiteral("GoNG"), Steps({"CC", "CV", "CR"}), QDateTime::currentDateTime()),
              SaveResult::Saved);
    Open<TQueryAutoTestForm>();
    ASSERT_EQ(form->Model().rowCount(), 3);
    // The click runs while another connection holds BEGIN EXCLUSIVE, so the delete cannot write;
    // the lock is rolled back afterwards.
    WhileLocked(folder.TestFile(QStringLiteral("GoNG.db")), [&] { Control<QPushButton>("ButtonDelete")->click(); });
    SetResultBusyTimeout(2000);
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[1].startsWith(QStringLiteral("Deleting the records failed; no record was deleted"))) << messages[1].toStdString();
    EXPECT_EQ(ReadAllRows(folder.TestFile(QStringLiteral("GoNG.db")), QStringLiteral("TestGoNG")).size(), 3);
    // Querying again reads the file anew and still finds all three rows.
    Control<QPushButton>("ButtonQuery")->click();
    EXPECT_EQ(form->Model().rowCount(), 3);
}

TEST_F(AutoTestQuery, DeleteTableRebuildsTheListAndSelectsTheFirstFile)
{
    for (const char* name : {"A", "B", "C"})
        ASSERT_EQ(SaveAutoTestRun(folder.Path(), QString::fromLatin1(name), Steps({"CC"}), QDateTime::currentDateTime()),
                  SaveResult::Saved);
    Open<TQueryAutoTestForm>();
    // Three files; index 1 is B.db, as the existence checks after the delete show.
    auto* files = Control<QComboBox>("bsComboBoxFile");
    EXPECT_EQ(files->count(), 3);
    files->setCurrentIndex(1);
    Control<QPushButton>("ButtonQuery")->click();
    EXPECT_EQ(form->Model().rowCount(), 1);

    answer = MessageAnswer::No;
    Control<QPushButton>("ButtonDeleteFile")->click();
    EXPECT_TRUE(QFile::exists(folder.TestFile(QStringLiteral("B.db"))));
    EXPECT_EQ(messages.value(0), "The deleted autotest file cannot be recovered.\nDo you want to continue?");

    answer = MessageAnswer::Yes;
    // With Yes the file is removed and the grid cleared at once; qWaitFor processes events while
    // polling, up to 3000 ms, so the window's delayed rebuild can run.
    Control<QPushButton>("ButtonDeleteFile")->click();
    EXPECT_FALSE(QFile::exists(folder.TestFile(QStringLiteral("B.db"))));
    EXPECT_EQ(form->Model().rowCount(), 0);
    // 100 ms later the list is read again and the first file queried.
    EXPECT_TRUE(QTest::qWaitFor([&] { return files->count() == 2; }, 3000));
    // After the rebuild the first file, A.db, is selected and queried, showing its one row; C.db
    // is untouched.
    EXPECT_EQ(files->currentText(), "A.db");
    EXPECT_EQ(form->Model().rowCount(), 1);
    EXPECT_TRUE(QFile::exists(folder.TestFile(QStringLiteral("C.db"))));
}

// Files that cannot be read show as an empty result; nothing crashes, nothing is shown.
TEST_F(AutoTestQuery, UnreadableOrVanishedFilesGiveAnEmptyResult)
{
    // An empty program folder: no files, no rows, and preview, print and delete on nothing show no
    // message, not even a confirmation.
    Open<TQueryAutoTestForm>();
    EXPECT_EQ(Control<QComboBox>("bsComboBoxFile")->count(), 0);
    EXPECT_EQ(form->Model().rowCount(), 0);
    Control<QPushButton>("ButtonPreview")->click();
    Control<QPushButton>("ButtonPrint")->click();
    Control<QPushButton>("ButtonDelete")->click();
    EXPECT_TRUE(messages.isEmpty());

    ASSERT_EQ(SaveAutoTestRun(folder.Path(), QStringLiteral("Good"), Steps({"CC", "CV"}), QDateTime::currentDateTime()),
              SaveResult::Saved);
    {
        QFile junk(folder.TestFile(QStringLiteral("Bad.db")));
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
        junk.write("not a database at all, just some text that happens to end in .db\n");
    }
    // Runs the startup step again so the list takes in both new files.
    form->Timer1Timer();
    auto* files = Control<QComboBox>("bsComboBoxFile");
    ASSERT_EQ(files->count(), 2);
    // Bad.db is first and selected, and its query shows no rows instead of an error; index 1 is
    // Good.db with its two steps.
    EXPECT_EQ(files->currentText(), "Bad.db");
    EXPECT_EQ(form->Model().rowCount(), 0);
    files->setCurrentIndex(1);
    Control<QPushButton>("ButtonQuery")->click();
    EXPECT_EQ(form->Model().rowCount(), 2);

    // The file goes away behind the window's back: the next query finds nothing.
    ASSERT_TRUE(QFile::remove(folder.TestFile(QStringLiteral("Good.db"))));
    Control<QPushButton>("ButtonQuery")->click();
    EXPECT_EQ(form->Model().rowCount(), 0);
    EXPECT_FALSE(QFile::exists(folder.TestFile(QStringLiteral("Good.db"))));   // and nothing made it anew
    EXPECT_TRUE(messages.isEmpty());
}

using BatteryQuery = QueryWindowTest;

TEST_F(BatteryQuery, RowsOldestFirstWithinTheRange)
{
    // Four readings one second apart from 23:59:58; the voltage falls by 0.1 from 12.6 and the
    // capacity rises by 0.0005 per reading.
    BatteryResultLog log;
    ASSERT_EQ(log.Open(folder.Path(), QStringLiteral("Sample1")), SaveResult::Saved);
    const QDateTime start = At(2024, 3, 5, 23, 59, 58);
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(log.Append({start.addSecs(i), 12.6 - i * 0.1, 2, i * 0.0005}));
    log.Close();
    Open<TQueryBattTestForm>();
    // The range across midnight holds only the second and third readings, shown oldest first with
    // No. 1 and 2 and hidden record numbers 2 and 3.
    SetRange(At(2024, 3, 5, 23, 59, 59), At(2024, 3, 6, 0, 0, 0));
    Control<QPushButton>("ButtonQuery")->click();
    const Rows expected = {{"1", "2024-03-05 23:59:59", "12.5000", "2.0000", "0.00050", "2"},
                           {"2", "2024-03-06 00:00:00", "12.4000", "2.0000", "0.00100", "3"}};
    EXPECT_EQ(Grid(), expected);
    EXPECT_TRUE(Control<QTableView>("AdvStringGrid1")->isColumnHidden(5));

    answer = MessageAnswer::Yes;
    Control<QPushButton>("ButtonDelete")->click();
    EXPECT_EQ(messages.value(0), "The deleted battery test data cannot be recovered.\nDo you want to continue?");
    // Yes deletes just the two shown readings, leaving two of the four.
    EXPECT_EQ(ReadAllRows(folder.BatteryFile(QStringLiteral("Sample1.db")), QStringLiteral("TestBattery")).size(), 2);
}

// Captions and grid titles follow the language, also when the language is switched while
// the window is open.
TEST_F(QueryWindowTest, CaptionsAndGridTitlesInBothLanguages)
{
    // Per language: the caption, five control texts, all column titles including the empty one of
    // the hidden column, and the least width of the first ten columns.
    struct Texts { quint8 language; QString caption, selectFile, deleteTable, query, print, csv; QStringList titles; QVector<int> widths; };
    const Texts autoTest[] = {
        {0, "查询打印", " 选择文件", " 删除表文件", " 重新查询", " 快速打印", "导出到CSV",
         {"序号", "日期", "工作模式", "设置值", "测量项", "实际值", "最大值", "最小值", "延时(S)", "通过", ""},
         {30, 120, 60, 60, 60, 60, 60, 60, 60, 60}},
        {1, "Query and Report", " Select File", " Delete Table", " Query", " Print", "Save To CSV",
         {"No.", "DateTime", "Test Mode", "Set Value", "Meas. Item", "Actual Value", "Max", "Min", "Delay(S)", "Pass", ""},
         {30, 120, 60, 60, 60, 66, 60, 60, 57, 57}},
    };
    Open<TQueryAutoTestForm>();
    auto* grid = Control<QTableView>("AdvStringGrid1");
    for (const Texts& t : autoTest) {
        SCOPED_TRACE(int(t.language));
        UILanguage = t.language;
        InstallLanguage(t.language);   // the open window follows by itself
        // Delivers events already posted, so any change the window takes in through events has
        // arrived before its texts are checked.
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(form->windowTitle(), t.caption);
        EXPECT_EQ(Control<QLabel>("bsSkinLabelSelectFile")->text(), t.selectFile);
        EXPECT_EQ(Control<QPushButton>("ButtonDeleteFile")->text(), t.deleteTable);
        EXPECT_EQ(Control<QPushButton>("ButtonQuery")->text(), t.query);
        EXPECT_EQ(Control<QPushButton>("ButtonPrint")->text(), t.print);
        EXPECT_EQ(Control<QPushButton>("ButtonSaveToCSV")->text(), t.csv);
        QStringList titles;
        QVector<int> widths;
        for (int c = 0; c < form->Model().columnCount(); ++c) {
            titles << form->Model().headerData(c, Qt::Horizontal).toString();
            if (c < 10)
                widths << grid->columnWidth(c);
        }
        EXPECT_EQ(titles, t.titles);
        // The original widths, or wider where this system's font needs more room.
        for (int c = 0; c < 10; ++c)
            EXPECT_GE(widths[c], t.widths[c]) << c;
    }
    // Opening the battery window replaces the auto test one; here ChangeLanguage is also called
    // directly, and the first five titles and the date column's width are checked in Chinese.
    Open<TQueryBattTestForm>();
    UILanguage = 0;
    InstallLanguage(0);
    form->ChangeLanguage(0);
    EXPECT_EQ(form->windowTitle(), "电池测试查询打印");
    EXPECT_EQ(Control<QLabel>("bsSkinLabelToDate")->text(), " 截止日期");
    QStringList titles;
    for (int c = 0; c < 5; ++c)
        titles << form->Model().headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titles, QStringList({"序号", "日期", "电压(V)", "电流(A)", "容量(AH)"}));
    EXPECT_GE(Control<QTableView>("AdvStringGrid1")->columnWidth(1), 165);

    // Messages pick the language when shown.
    ASSERT_EQ(SaveAutoTestRun(folder.Path(), QStringLiteral("GoNG"), Steps({"CC"}), QDateTime::currentDateTime()), SaveResult::Saved);
    Open<TQueryAutoTestForm>();
    answer = MessageAnswer::No;
    Control<QPushButton>("ButtonDelete")->click();
    EXPECT_EQ(messages.value(0), "删除自动测试数据不可恢复！\n是否继续？");
}

// A big result shows at once: the grid knows its length and fetches only what it shows.
TEST_F(BatteryQuery, LargeResultIsFetchedLazily)
{
    BatteryResultLog log;
    ASSERT_EQ(log.Open(folder.Path(), QStringLiteral("Big")), SaveResult::Saved);
    // The log only creates the file; its path is kept so rows can be written straight into it.
    const QString path = log.Path();
    log.Close();
    const QDateTime start = At(2024, 3, 5, 0, 0, 0);
    // 30000 rows go in through a connection of its own in one transaction, one second apart from
    // midnight, with texts from the Result...Text helpers.
    ASSERT_TRUE(WithConnection(path, [&](QSqlDatabase& db) {
        db.transaction();
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral("INSERT INTO TestBattery(DateTimeStr,ReadVoltage,ReadCurrent,Capacity) VALUES(?,?,?,?)"));
        for (int i = 0; i < 30000; ++i) {
            insert.addBindValue(ResultDateTimeText(start.addSecs(i)));
            insert.addBindValue(ResultReadingText(12 - i * 1e-4));
            insert.addBindValue(QStringLiteral("2.0000"));
            insert.addBindValue(ResultCapacityText(i / 1800.0));
            ASSERT_TRUE(insert.exec());
        }
        db.commit();
    }));
    Open<TQueryBattTestForm>();
    SetRange(start, start.addDays(1));
    // The window is shown so the view lays out; scrolling to the bottom and processing events make
    // it ask the model for the last rows.
    form->show();
    Control<QPushButton>("ButtonQuery")->click();
    // The full count is known right after the query, before any scrolling.
    ASSERT_EQ(form->Model().rowCount(), 30000);
    auto* grid = Control<QTableView>("AdvStringGrid1");
    grid->scrollToBottom();
    QApplication::processEvents();
    const QModelIndex last = form->Model().index(29999, 1);
    // Row 29999 is 29999 s after midnight, that is 8 h 19 min 59 s, so 08:19:59; column 0 numbers
    // rows from 1, giving 30000.
    EXPECT_EQ(last.data().toString(), "2024-03-05 08:19:59");
    EXPECT_EQ(form->Model().index(29999, 0).data().toString(), "30000");
    // The capacity shows the same text that was written, made by ResultCapacityText.
    EXPECT_EQ(form->Model().index(29999, 4).data().toString(), ResultCapacityText(29999 / 1800.0));
}

} // namespace
