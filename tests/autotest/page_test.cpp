// The AutoTest page as the main window builds it: scheme files (round trip, files from a
// decimal-comma system, damaged files), the database name, the section in memory that
// the shutdown writes, and the window lock while a test runs.
#include "AutoTestSimSupport.h"

#include "app/DataStru.h"
#include "app/FeatureParaFiles.h"
#include "app/FeatureParaStru.h"
#include "app/IniFile.h"
#include "app/Messages.h"
#include "autotest/AutoTestEngine.h"
#include "autotest/AutoTestPage.h"
#include "autotest/TestEditorPanel.h"
#include "autotest/TestGridView.h"
#include "autotest/TestResultSink.h"
#include "autotest/TestRunPanel.h"
#include "autotest/TestTableModel.h"
#include "console/ConsoleController.h"
#include "control/ConsoleFlags.h"
#include "console/ConsoleView.h"
#include "control/FeatureHost.h"
#include "link/LoadLink.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

namespace {

// Stands in for the main window's host and records only the last lock request, so a test can read
// whether the page asked for the window to be locked and which widgets it asked to keep usable.
class LockRecorder : public FeatureHost {
public:
    void LockFormControls(bool enable, const QList<QWidget*>& keep) override
    {
        // The page passes enable false to lock and true to unlock, so locked is true while a run
        // holds the window and false again after it stops.
        locked = !enable;
        kept = keep;
    }
    // Progress reports are not recorded; no test here reads them.
    void SetGaugeProgressPara(bool, double) override {}
    bool locked = false;
    QList<QWidget*> kept;
};

// Builds the page the way the main window does: a console controller over the link and view, the
// recording host, two plain frames as the set and run panels, and the fixture's temporary folder.
class Page : public autotesttest::AutoTestStateFixture {
protected:
    void SetUp() override
    {
        AutoTestStateFixture::SetUp();
        // The controller is built from link and view, so both must already exist; their
        // declarations come before it.
        controller = std::make_unique<ConsoleController>(link, view);
        page = std::make_unique<AutoTestPage>(link, *controller, host, &setPanel, &runPanel, dir.path());
    }
    void TearDown() override
    {
        // The page was handed the controller by reference, so it is destroyed first, and both go
        // before the base fixture's own TearDown runs.
        page.reset();
        controller.reset();
        AutoTestStateFixture::TearDown();
    }
    // Writes raw bytes under the temporary folder and returns the full path; a failed open is only
    // a failed expectation, and the path is still returned.
    QString WriteFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    TestEditorPanel& editor() { return page->Editor(); }
    TestTableModel& model() { return page->Model(); }

    LoadLink link;
    ConsoleView view;
    std::unique_ptr<ConsoleController> controller;
    LockRecorder host;
    QFrame setPanel;
    QFrame runPanel;
    std::unique_ptr<AutoTestPage> page;
};

TEST_F(Page, ASavedSchemeOpensWithItsHeaderAndRowsAndLeavesTheResultsOnShow)
{
    // Index 2 means three steps; mode index 1 is CC and type index 3 is W, as the reopened rows
    // show below.
    editor().bsComboBoxTestStepTotal->setCurrentIndex(2);
    editor().bsComboBoxTestStepMode->setCurrentIndex(1);
    editor().iAnalogTestSetFrom->setValue(2.5);
    editor().CheckRadioBoxTestMIN->setChecked(false);
    editor().bsComboBoxTestStepType->setCurrentIndex(3);
    editor().iAnalogTestDelay->setValue(0.5);
    page->RunPanel().EditTestDBName->setText(QStringLiteral("Line 3"));
    page->RunPanel().CheckRadioBoxAutoTestRepeat->setChecked(true);
    // The batch fill writes the editor's values into all three steps, and the two result cells are
    // then set by hand so the save can be checked to leave them out.
    editor().ButtonTestBatchSetClick();
    model().SetCell(2, TestColActual, QStringLiteral("9.9999"));
    model().SetCell(2, TestColPass, QStringLiteral("Fail"));
    const QString scheme = dir.filePath(QStringLiteral("line3.Gng"));
    ASSERT_TRUE(page->SaveSchemeTo(scheme));

    QFile file(scheme);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.startsWith(QStringLiteral("[TestPara]")));
    // Keys are Grd<column>_<step>: Grd1_3 is the mode of step 3 and Grd2_1 the set value of step
    // 1. Columns 4 and 8 are the measured value and the verdict.
    EXPECT_TRUE(text.contains(QStringLiteral("Grd1_3=CC")));
    EXPECT_TRUE(text.contains(QStringLiteral("Grd2_1=2.500")));
    EXPECT_FALSE(text.contains(QStringLiteral("Grd4_")));   // results are never saved
    EXPECT_FALSE(text.contains(QStringLiteral("Grd8_")));

    // Everything changes, then the scheme comes back.
    editor().bsComboBoxTestStepTotal->setCurrentIndex(0);
    // Going through index 0 first shrinks the table to one step and then grows it to two, so the
    // third row has to come back from the file.
    editor().bsComboBoxTestStepTotal->setCurrentIndex(1);
    model().SetCell(2, TestColActual, QStringLiteral("1.0000"));
    model().SetCell(2, TestColPass, QStringLiteral("Pass"));
    editor().CheckRadioBoxTestMIN->setChecked(true);
    page->RunPanel().EditTestDBName->setText(QStringLiteral("Other"));
    page->RunPanel().CheckRadioBoxAutoTestRepeat->setChecked(false);
    page->OpenSchemeFrom(scheme);
    EXPECT_EQ(model().StepCount(), 3);
    EXPECT_EQ(model().Cell(3, TestColMode), QStringLiteral("CC"));
    EXPECT_EQ(model().Cell(1, TestColSet), QStringLiteral("2.500"));
    EXPECT_EQ(model().Cell(3, TestColItem), QStringLiteral("W"));
    EXPECT_EQ(model().Cell(3, TestColDelay), QStringLiteral("0.500"));
    // Opening a scheme replaces only the stored columns; the measured value and verdict that were
    // on show are left as they were.
    EXPECT_EQ(model().Cell(2, TestColActual), QStringLiteral("1.0000"));   // what was on show stays
    EXPECT_EQ(model().Cell(2, TestColPass), QStringLiteral("Pass"));
    EXPECT_EQ(editor().bsComboBoxTestStepMode->currentText(), QStringLiteral("CC"));
    EXPECT_FALSE(editor().CheckRadioBoxTestMIN->isChecked());
    EXPECT_DOUBLE_EQ(editor().iAnalogTestDelay->value(), 0.5);
    EXPECT_EQ(page->RunPanel().EditTestDBName->text(), QStringLiteral("Line 3"));
    EXPECT_TRUE(page->RunPanel().CheckRadioBoxAutoTestRepeat->isChecked());
    // The repeat box and the database name from the file also reach the engine, not just the run
    // panel.
    EXPECT_TRUE(page->Engine().Repeat());
    EXPECT_EQ(page->Engine().DatabaseName(), QStringLiteral("Line 3"));
}

TEST_F(Page, ASchemeFromADecimalCommaSystemKeepsItsNumbers)
{
    // Every number in this file uses a comma. The test expects them read as decimals and shown
    // again with the point, which is the separator in use here.
    const QString scheme = WriteFile(QStringLiteral("komma.Gng"),
        "[TestPara]\r\nTestStepTotalIndex=1\r\nSetFrom=1,5\r\nMAXFrom=12,25\r\nDelayTime=0,2\r\n"
        "Grd1_1=CV\r\nGrd2_1=12,500\r\nGrd3_1=V\r\nGrd5_1=13,000\r\nGrd6_1=12,000\r\nGrd7_1=0,100\r\n"
        "Grd1_2=CC\r\nGrd2_2=2,000\r\n");
    page->OpenSchemeFrom(scheme);
    EXPECT_DOUBLE_EQ(editor().iAnalogTestSetFrom->value(), 1.5);
    EXPECT_DOUBLE_EQ(editor().iAnalogTestMAXFrom->value(), 12.25);
    EXPECT_DOUBLE_EQ(editor().iAnalogTestDelay->value(), 0.2);
    EXPECT_EQ(model().Cell(1, TestColSet), QStringLiteral("12.500"));
    EXPECT_EQ(model().Cell(1, TestColMax), QStringLiteral("13.000"));
    EXPECT_EQ(model().Cell(2, TestColSet), QStringLiteral("2.000"));
    // The delay cell is compared by value through TestCellValue rather than by its text.
    EXPECT_DOUBLE_EQ(TestCellValue(model().Cell(1, TestColDelay)), 0.1);
}

TEST_F(Page, ADamagedSchemeOpensWithoutHarm)
{
    // Each line is out of range or unreadable: a step index past the limit, a negative range
    // index, an unknown mode index, a non-number, a 300-character text and an overflowing number.
    QByteArray garbage = "[TestPara]\nTestStepTotalIndex=99999\nEditStepToIndex=-7\nTestModeIndex=9\nSetFrom=abc\n"
                         "Grd1_1=" + QByteArray(300, 'X') + "\nGrd2_1=1e999\nTestDBName=\n";
    // The explicit length of 8 keeps the leading zero byte, where a C string would stop; the bytes
    // and the bare "[" must be ignored.
    garbage += QByteArray("\x00\xff\xfe=\r\n[\n", 8);
    page->OpenSchemeFrom(WriteFile(QStringLiteral("broken.Gng"), garbage));
    // The step count is clamped to MaxSteps, shown as 200; the unknown mode index falls back to
    // CV, and the bad numbers read as 0.
    EXPECT_EQ(model().StepCount(), TestTableModel::MaxSteps);
    EXPECT_EQ(editor().bsComboBoxTestStepTotal->currentText(), QStringLiteral("200"));
    EXPECT_EQ(editor().bsComboBoxTestStepMode->currentText(), QStringLiteral("CV"));
    EXPECT_DOUBLE_EQ(editor().iAnalogTestSetFrom->value(), 0);
    EXPECT_EQ(model().Cell(1, TestColMode).size(), 29);   // text reads are cut
    EXPECT_DOUBLE_EQ(TestCellValue(model().Cell(1, TestColSet)), 0);
    // A damaged file that can still be read opens without any message.
    EXPECT_TRUE(shown.empty());
}

// A scheme the reader cannot take (a folder, a named pipe, a file over the size of a
// parameter file, a name that is gone) changes nothing on show and says why, in the
// operator's language; the section that shutdown writes stays the table on show.
TEST_F(Page, ASchemeThatCannotBeReadLeavesTheTableOnShowAndSaysWhy)
{
    editor().bsComboBoxTestStepTotal->setCurrentIndex(2);
    editor().iAnalogTestSetFrom->setValue(2.5);
    editor().ButtonTestBatchSetClick();
    page->RunPanel().EditTestDBName->setText(QStringLiteral("Line 3"));
    // Only editingFinished passes the typed name into TestPara, so it is emitted here the way the
    // operator's leaving the field would.
    emit page->RunPanel().EditTestDBName->editingFinished();
    const QString folder = dir.filePath(QStringLiteral("folder.Gng"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.Gng")));
    const QString pipe = dir.filePath(QStringLiteral("pipe.Gng"));
    // A named pipe readable and writable by the owner only; opening it must be refused without
    // blocking the test.
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString huge = WriteFile(QStringLiteral("huge.Gng"), "[TestPara]\nTestStepTotalIndex=0\n");
    // One byte over IniFile::MaxFileBytes, so the size check alone rejects the file.
    ASSERT_TRUE(QFile(huge).resize(IniFile::MaxFileBytes + 1));
    // A copy of the section taken before any failed open, to compare against after each case.
    const TestParaStru before = TestPara;
    const QString firstSet = model().Cell(1, TestColSet);
    ASSERT_EQ(firstSet, QStringLiteral("2.500"));

    struct Case {
        QString path;
        quint8 language;
        const char* says;
    };
    // Language 1 gives the English text and 0 the Chinese one. The pipe and the oversized file are
    // each tried in both languages.
    const Case cases[] = {
        {folder, 1, "Not a regular file"},
        {pipe, 1, "Not a regular file"},
        {pipe, 0, "不是普通文件"},
        {huge, 1, "too large"},
        {huge, 0, "文件太大"},
        {dir.filePath(QStringLiteral("gone.Gng")), 1, "does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        UILanguage = c.language;
        // Cleared on each pass so that exactly one error is counted per case.
        shown.clear();
        EXPECT_FALSE(page->OpenSchemeFrom(c.path));
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].kind, MessageKind::Error);
        EXPECT_TRUE(shown[0].text.contains(QString::fromUtf8(c.says))) << shown[0].text.toStdString();
        EXPECT_TRUE(shown[0].text.contains(c.path));
        EXPECT_EQ(model().StepCount(), 3);
        EXPECT_EQ(model().Cell(1, TestColSet), firstSet);
        // TestPara, the section that shutdown writes, keeps the header, the name and the rows of
        // the table on show.
        EXPECT_EQ(TestPara.TestStepTotalIndex, before.TestStepTotalIndex);
        EXPECT_DOUBLE_EQ(TestPara.SetFrom, before.SetFrom);
        EXPECT_EQ(TestPara.TestDBName, QStringLiteral("Line 3"));
        EXPECT_EQ(TestPara.Rows[2].Cell, before.Rows[2].Cell);
    }
}

TEST_F(Page, TheDatabaseNameIsTrimmedAndNeverEmpty)
{
    QLineEdit* name = page->RunPanel().EditTestDBName;
    // Surrounding spaces are trimmed, and a blank or empty name becomes GoNG. The field, the
    // engine and TestPara must all agree on the result.
    for (auto [typed, kept] : {std::pair{QStringLiteral("  Line 3 "), QStringLiteral("Line 3")},
                               std::pair{QStringLiteral("   "), QStringLiteral("GoNG")},
                               std::pair{QString(), QStringLiteral("GoNG")}}) {
        name->setText(typed);
        emit name->editingFinished();
        EXPECT_EQ(name->text(), kept);
        EXPECT_EQ(page->Engine().DatabaseName(), kept);
        EXPECT_EQ(TestPara.TestDBName, kept);
    }
}

TEST_F(Page, TheSectionInMemoryFollowsTheScreenForTheShutdownWrite)
{
    editor().bsComboBoxTestStepTotal->setCurrentIndex(1);
    // Row 1 of the model index is step 2, which is Rows[1] in the section, and the typed 7.5 is
    // stored formatted as 7.500.
    model().setData(model().index(1, TestColMax), QStringLiteral("7.5"));
    editor().CheckRadioBoxTestDelay->setChecked(false);
    page->RunPanel().CheckRadioBoxAutoTestRepeat->setChecked(true);
    // Nothing is saved by hand: the edits reach TestPara as they are made, and WriteTestPara
    // writes whatever is in memory.
    ASSERT_TRUE(WriteTestPara());   // what the shutdown does
    TestParaStru read;
    ReadTestPara(QString(), read);
    EXPECT_EQ(read.TestStepTotalIndex, 1);
    EXPECT_EQ(read.Rows[1].Cell[TestColMax], QStringLiteral("7.500"));
    EXPECT_FALSE(read.CheckDelay);
    EXPECT_TRUE(read.CheckAutoTestRepeat);
}

TEST_F(Page, ARunLocksTheWindowButTheRunPanelAndShowsStop)
{
    CommOK = true;   // the port is closed: writes are no-ops, the engine still runs
    const char* const row[] = {"CC", "1", "V", "", "100", "0", "5"};
    // The row array starts at TestColMode, hence column - 1. A delay of 5 holds the step for 5000
    // ms, long enough for the run still to be going when the lock is checked.
    for (int column = TestColMode; column <= TestColDelay; ++column)
        model().SetCell(1, column, QString::fromLatin1(row[column - 1]));
    page->RunPanel().ButtonTestRun->click();
    EXPECT_TRUE(host.locked);
    // Exactly one widget is kept usable, the run panel frame, so Stop can still be pressed.
    EXPECT_EQ(host.kept, QList<QWidget*>{&runPanel});
    // Run and Stop swap places, and Step, the name field and Open are disabled for as long as the
    // run lasts.
    EXPECT_FALSE(page->RunPanel().PanelButtonTestRun->isVisibleTo(&runPanel));
    EXPECT_TRUE(page->RunPanel().PanelButtonTestStop->isVisibleTo(&runPanel));
    EXPECT_FALSE(page->RunPanel().ButtonTestStep->isEnabled());
    EXPECT_FALSE(page->RunPanel().EditTestDBName->isEnabled());
    EXPECT_FALSE(page->RunPanel().ButtonTestOpenTestTable->isEnabled());
    // Stopping unlocks the window, restores the Run button and leaves the engine idle.
    page->RunPanel().ButtonTestStop->click();
    EXPECT_FALSE(host.locked);
    EXPECT_TRUE(page->RunPanel().PanelButtonTestRun->isVisibleTo(&runPanel));
    EXPECT_TRUE(page->RunPanel().ButtonTestStep->isEnabled());
    EXPECT_EQ(page->Engine().CurrentActivity(), AutoTestEngine::Activity::Idle);
}

// A row that cannot run: the message, and the cell made current and marked until edited.
TEST_F(Page, ARunRefusedForACellMarksThatCell)
{
    editor().bsComboBoxTestStepTotal->setCurrentIndex(1);
    // Step 1 is valid, but step 2 has the unknown mode XX, so the run has to be refused before it
    // starts.
    const char* const rows[2][7] = {{"CC", "1", "V", "", "100", "0", "0.5"}, {"XX", "1", "V", "", "100", "0", "0.5"}};
    for (int step = 1; step <= 2; ++step)
        for (int column = TestColMode; column <= TestColDelay; ++column)
            model().SetCell(step, column, QString::fromLatin1(rows[step - 1][column - 1]));
    page->RunPanel().ButtonTestRun->click();
    EXPECT_EQ(page->Engine().CurrentActivity(), AutoTestEngine::Activity::Idle);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].text.startsWith(QStringLiteral("Step 2 cannot run"))) << shown[0].text.toStdString();
    const QModelIndex cell = model().index(1, TestColMode);
    // The refused cell becomes the grid's current cell and gets a background colour; step 1's mode
    // cell gets none.
    EXPECT_EQ(editor().AdvStringGridTest->currentIndex(), cell);
    const QColor marked = cell.data(Qt::BackgroundRole).value<QBrush>().color();
    EXPECT_NE(marked, QColor());
    EXPECT_FALSE(model().index(0, TestColMode).data(Qt::BackgroundRole).isValid());
    // Edited, the cell loses its mark.
    model().SetCell(2, TestColMode, QStringLiteral("CC"));
    EXPECT_FALSE(cell.data(Qt::BackgroundRole).isValid());
}

TEST_F(Page, ShowReportOpensTheQueryWindowOfTheTestResults)
{
    QString caption;
    QString kindName;
    // Queued before the click because the report window is modal: the timer fires inside its event
    // loop, notes its title and class and closes it, so that click() returns. With no modal window
    // open, both strings stay empty and the expectations fail.
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        caption = modal->windowTitle();
        kindName = QString::fromLatin1(modal->metaObject()->className());
        modal->close();
    });
    page->RunPanel().ButtonTestReportManage->click();
    EXPECT_EQ(kindName, QStringLiteral("TQueryAutoTestForm"));
    EXPECT_EQ(caption, QStringLiteral("Query and Report"));
}

} // namespace
