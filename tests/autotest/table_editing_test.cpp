// Editing the test table as the operator does: batch fill and clear, the cell check, the
// row commands, the step count, the choosers and typing, the editor's units and bounds,
// the database name, and the decisions behind a step.
#include "app/DataStru.h"
#include "app/FeatureParaStru.h"
#include "autotest/TestEditorPanel.h"
#include "autotest/TestGridView.h"
#include "autotest/TestTableLook.h"
#include "autotest/TestTableModel.h"
#include "autotest/TestTableRules.h"

#include <QBrush>
#include <QCheckBox>
#include <QFont>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Cell and SetCell count steps from 1, while model.index rows count from 0, which is why tests mix
// step numbers like 2 with index rows like 1.
QStringList Column(const TestTableModel& model, int column)
{
    QStringList cells;
    for (int step = 1; step <= model.StepCount(); ++step)
        cells << model.Cell(step, column);
    return cells;
}

// Steps filled with their number in every column, so moves show.
void FillNumbered(TestTableModel& model, int steps)
{
    // Fills the result columns too, up to TestColPass, so tests can see which commands keep or
    // clear the results.
    model.SetStepCount(steps);
    for (int step = 1; step <= steps; ++step)
        for (int column = TestColMode; column <= TestColPass; ++column)
            model.SetCell(step, column, QString::number(step));
}

class TableEditing : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Shared and feature-parameter state is reset before each test. The resistance unit Oh is
        // the one the editor shows as the " Oh" suffix.
        ResetSharedState();
        ResetFeatureParaState();
        ResistanceUnit = QStringLiteral("Oh");
        UILanguage = 1;
    }
    void TearDown() override { ResetSharedState(); }
    TestTableModel model;
};

TEST_F(TableEditing, BatchFillRampsEitherWayAndLeavesTheResults)
{
    model.SetStepCount(4);
    model.SetCell(2, TestColActual, QStringLiteral("1.0000"));
    model.SetCell(2, TestColPass, QStringLiteral("Pass"));
    TestBatchFill fill;
    // From step 3 to step 1: step 3 takes the from values and step 1 the to values, with step 2 in
    // between. So max runs 12, 11, 10 and set runs 2, 1.5, 1.
    fill.fromStep = 3;
    fill.toStep = 1;
    fill.modeText = QStringLiteral("CC");
    fill.setFrom = 1;
    fill.setTo = 2;
    fill.itemText = QStringLiteral("C");
    fill.maxFrom = 10;
    fill.maxTo = 12;
    fill.minFrom = 0;
    fill.minTo = 0;
    fill.delay = 0.25;
    model.BatchFill(fill);
    // Step 4 lies outside the range and stays empty.
    EXPECT_EQ(Column(model, TestColMax), (QStringList{"12.000", "11.000", "10.000", ""}));
    EXPECT_EQ(Column(model, TestColSet), (QStringList{"2.000", "1.500", "1.000", ""}));
    EXPECT_EQ(Column(model, TestColMode), (QStringList{"CC", "CC", "CC", ""}));
    EXPECT_EQ(Column(model, TestColDelay), (QStringList{"0.250", "0.250", "0.250", ""}));
    // Step 2's results survive the fill.
    EXPECT_EQ(model.Cell(2, TestColActual), QStringLiteral("1.0000"));
    EXPECT_EQ(model.Cell(2, TestColPass), QStringLiteral("Pass"));

    // Unchecked values stay; SHORT and OFF ramp the set value as 0; one row takes the first.
    TestBatchFill shortFill;
    shortFill.fromStep = 4;
    shortFill.toStep = 4;
    shortFill.modeText = QStringLiteral("SHORT");
    shortFill.setFrom = 5;
    shortFill.setTo = 9;
    // Item, max and delay are switched off, so their empty cells stay empty. Min is written even
    // though its box was never touched.
    shortFill.setItem = false;
    shortFill.setMax = false;
    shortFill.minFrom = 3;
    shortFill.minTo = 7;
    shortFill.setDelay = false;
    model.BatchFill(shortFill);
    // Set values 5 to 9 are ignored because SHORT writes 0. The single-step range takes the from
    // value, min 3 rather than 7.
    EXPECT_EQ(model.Cell(4, TestColSet), QStringLiteral("0.000"));
    EXPECT_EQ(model.Cell(4, TestColMin), QStringLiteral("3.000"));
    EXPECT_EQ(model.Cell(4, TestColItem), QString());
    EXPECT_EQ(model.Cell(4, TestColMax), QString());
}

TEST_F(TableEditing, BatchClearEmptiesTheRangeResultsIncluded)
{
    FillNumbered(model, 4);
    // The range may be given in either order, here steps 3 down to 2. Unlike a batch fill, the
    // clear empties the results as well.
    model.BatchClear(3, 2);
    for (int column = TestColMode; column <= TestColPass; ++column) {
        EXPECT_EQ(model.Cell(2, column), QString());
        EXPECT_EQ(model.Cell(3, column), QString());
        EXPECT_EQ(model.Cell(4, column), QStringLiteral("4"));
    }
    // Empties the measured value and verdict of every step and nothing else.
    model.ClearResults();
    EXPECT_EQ(model.Cell(4, TestColActual), QString());
    EXPECT_EQ(model.Cell(4, TestColPass), QString());
    EXPECT_EQ(model.Cell(4, TestColMax), QStringLiteral("4"));
}

TEST_F(TableEditing, TypedNumbersAreCheckedAndOtherColumnsRefuseTyping)
{
    struct Case {
        QString typed;
        QString shown;
    };
    // Typed numbers are shown with three decimals. A blank or non-number gives 0.000, a trailing
    // unit is ignored (12V gives 12.000), and exponents are read.
    const Case cases[] = {{"1.23456", "1.235"}, {"", "0.000"}, {"abc", "0.000"}, {"-2.5", "-2.500"},
                          {"12V", "12.000"}, {"1e3", "1000.000"}};
    for (const Case& c : cases) {
        EXPECT_TRUE(model.setData(model.index(0, TestColMax), c.typed));
        EXPECT_EQ(model.Cell(1, TestColMax), c.shown) << c.typed.toStdString();
    }
    // Step number, mode, item and results cannot be typed into: they are not editable and setData
    // refuses them.
    for (int column : {TestColStep, TestColMode, TestColItem, TestColActual, TestColPass}) {
        EXPECT_FALSE(model.flags(model.index(0, column)) & Qt::ItemIsEditable) << column;
        EXPECT_FALSE(model.setData(model.index(0, column), QStringLiteral("X")));
    }
    for (int column : {TestColSet, TestColMax, TestColMin, TestColDelay})
        EXPECT_TRUE(model.flags(model.index(0, column)) & Qt::ItemIsEditable) << column;
}

TEST_F(TableEditing, ASetValueShowsTheBoundOfItsRowsMode)
{
    // The set value is clamped between 0 and the MAX of its row's mode. The mode is matched
    // without case, so cw uses the CW bound.
    SystemPara.CC.MAX = 30;
    SystemPara.CW.MAX = 150;
    struct Case {
        const char* mode;
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {
        {"CC", "-5", "0.000"},         {"CC", "99999", "30.000"},   {"cw", "151", "150.000"},
        {"CC", "12.5", "12.500"},      {"SHORT", "99999", "99999.000"},   // no set value is written
    };
    for (const Case& c : cases) {
        model.SetCell(1, TestColMode, QString::fromLatin1(c.mode));
        EXPECT_TRUE(model.setData(model.index(0, TestColSet), QString::fromLatin1(c.typed)));
        EXPECT_EQ(model.Cell(1, TestColSet), QString::fromLatin1(c.shown)) << c.mode << " " << c.typed;
    }
}

TEST_F(TableEditing, CellsUseTheSystemSeparator)
{
    // The separator is used both for the shown text and when TestCellValue reads it back.
    SysDecimal = QStringLiteral(",");
    EXPECT_TRUE(model.setData(model.index(0, TestColSet), QStringLiteral("2,5")));
    EXPECT_EQ(model.Cell(1, TestColSet), QStringLiteral("2,500"));
    EXPECT_DOUBLE_EQ(TestCellValue(model.Cell(1, TestColSet)), 2.5);
}

TEST_F(TableEditing, RowCommandsMoveAndEmptyRowsWithinTheLimits)
{
    FillNumbered(model, 3);
    // Insert puts an empty step before step 2 and renumbers the steps after it, so index row 3
    // shows step 4.
    model.InsertRow(2);
    EXPECT_EQ(Column(model, TestColMode), (QStringList{"1", "", "2", "3"}));
    EXPECT_EQ(model.data(model.index(3, TestColStep)).toString(), QStringLiteral("4"));
    model.DeleteRow(1);
    EXPECT_EQ(Column(model, TestColMode), (QStringList{"", "2", "3"}));
    // AddRow appends an empty step. DeleteAllRows leaves one empty step rather than none.
    model.AddRow();
    EXPECT_EQ(Column(model, TestColPass), (QStringList{"", "2", "3", ""}));
    model.DeleteAllRows();
    EXPECT_EQ(model.StepCount(), 1);
    EXPECT_EQ(model.Cell(1, TestColMode), QString());

    FillNumbered(model, 1);
    model.DeleteRow(1);   // the only step is emptied, not removed
    EXPECT_EQ(model.StepCount(), 1);
    EXPECT_EQ(model.Cell(1, TestColPass), QString());

    FillNumbered(model, TestTableModel::MaxSteps);
    // At MaxSteps, both AddRow and InsertRow do nothing, so step 5 keeps its own number.
    model.AddRow();
    model.InsertRow(5);
    EXPECT_EQ(model.StepCount(), TestTableModel::MaxSteps);
    EXPECT_EQ(model.Cell(5, TestColMode), QStringLiteral("5"));
}

TEST_F(TableEditing, AGrownTableHasEmptyNewRows)
{
    FillNumbered(model, 3);
    // Shrinking drops the steps beyond the new count, and growing again brings back empty rows,
    // not the old contents.
    model.SetStepCount(1);
    model.SetStepCount(3);
    EXPECT_EQ(Column(model, TestColPass), (QStringList{"1", "", ""}));
}

TEST_F(TableEditing, ReadingASectionKeepsTheResultsOfRowsOnShow)
{
    FillNumbered(model, 2);
    TestParaStru para;
    // Index 2 means three steps. The stored columns of all three come from the section, while
    // results are kept for steps 1 and 2 that were on show and are empty for the new step 3.
    para.TestStepTotalIndex = 2;
    for (int n = 0; n < 3; ++n)
        for (int column : StoredTestColumns)
            para.Rows[n].Cell[column] = QStringLiteral("s%1").arg(n + 1);
    model.LoadStoredColumns(para);
    EXPECT_EQ(Column(model, TestColMode), (QStringList{"s1", "s2", "s3"}));
    EXPECT_EQ(Column(model, TestColActual), (QStringList{"1", "2", ""}));
    EXPECT_EQ(Column(model, TestColPass), (QStringList{"1", "2", ""}));
}

TEST_F(TableEditing, PassAndFailCellsAreColouredForAGlance)
{
    // The page's grid shows the table through its look.
    TestTableLookModel looks;
    // Pass is shown greener and bold, Fail redder. Other cells have no background and are centred,
    // and the text itself is unchanged.
    looks.SetCell(1, TestColPass, QStringLiteral("Pass"));
    looks.AddRow();
    looks.SetCell(2, TestColPass, QStringLiteral("Fail"));
    const QColor pass = looks.data(looks.index(0, TestColPass), Qt::BackgroundRole).value<QBrush>().color();
    const QColor fail = looks.data(looks.index(1, TestColPass), Qt::BackgroundRole).value<QBrush>().color();
    EXPECT_GT(pass.green(), pass.red());
    EXPECT_GT(fail.red(), fail.green());
    EXPECT_TRUE(looks.data(looks.index(0, TestColPass), Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(looks.data(looks.index(0, TestColMax), Qt::BackgroundRole).isValid());
    EXPECT_EQ(looks.data(looks.index(0, TestColMax), Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    EXPECT_EQ(looks.data(looks.index(1, TestColPass), Qt::DisplayRole).toString(), QStringLiteral("Fail"));
}

TEST(TestRules, RampHoldAndNameDecisions)
{
    // These numbers mirror the batch fill going from step 3 to step 1: step 1 takes the to value
    // 12 and step 2 takes 11. A one-step range takes the from value 10.
    EXPECT_DOUBLE_EQ(RampValue(10, 12, 3, 1, 1), 12);
    EXPECT_DOUBLE_EQ(RampValue(10, 12, 3, 1, 2), 11);
    EXPECT_DOUBLE_EQ(RampValue(10, 12, 2, 2, 2), 10);
    struct Hold {
        QString delay;
        int run;
        int single;
    };
    // A delay in seconds becomes milliseconds and is cut, not rounded (0.2999 gives 299). A run
    // holds at least 100 ms and a single step waits at least 300 ms; blank or negative input gives
    // the floor, and a huge value is clamped to the int maximum.
    for (const Hold& h : {Hold{"0.05", 100, 300}, Hold{"0.2999", 299, 300}, Hold{"1.5", 1500, 1500}, Hold{"", 100, 300},
                          Hold{"-3", 100, 300}, Hold{"1e12", 2147483647, 2147483647}}) {
        EXPECT_EQ(RunHoldMs(h.delay), h.run) << h.delay.toStdString();
        EXPECT_EQ(SingleStepWaitMs(h.delay), h.single) << h.delay.toStdString();
    }
    // The first poll after a write comes at half the hold for 100 and 300 ms, but at 100 ms for a
    // 301 ms hold.
    EXPECT_EQ(FirstPollAfterWriteMs(100), 50);
    EXPECT_EQ(FirstPollAfterWriteMs(300), 150);
    EXPECT_EQ(FirstPollAfterWriteMs(301), 100);
    EXPECT_EQ(CleanDatabaseName(QStringLiteral("  Line 3 ")), QStringLiteral("Line 3"));
    EXPECT_EQ(CleanDatabaseName(QStringLiteral("   ")), QStringLiteral("GoNG"));
}

TEST(TestRules, JudgingIncludesBothLimitsInEitherOrder)
{
    // Both limits count as passing and may be given in either order; a zero-width range passes on
    // an equal reading.
    EXPECT_TRUE(TestStepPasses(12.5, 12.5, 12));
    EXPECT_TRUE(TestStepPasses(12, 12.5, 12));
    EXPECT_TRUE(TestStepPasses(12.2, 12, 12.5));
    EXPECT_FALSE(TestStepPasses(12.6, 12, 12.5));
    EXPECT_TRUE(TestStepPasses(0, 0, 0));
    // The item letter is matched without case. C, R and W pick the second, third and fourth
    // readings, and any other text picks the first.
    EXPECT_DOUBLE_EQ(ReadingForItem(QStringLiteral("c"), 1, 2, 3, 4), 2);
    EXPECT_DOUBLE_EQ(ReadingForItem(QStringLiteral("R"), 1, 2, 3, 4), 3);
    EXPECT_DOUBLE_EQ(ReadingForItem(QStringLiteral("W"), 1, 2, 3, 4), 4);
    EXPECT_DOUBLE_EQ(ReadingForItem(QStringLiteral("?"), 1, 2, 3, 4), 1);
}

class EditorPanel : public TableEditing {
protected:
    void SetUp() override
    {
        TableEditing::SetUp();
        // Shown, sized and made active so that clicks land on real cell geometry and key events
        // reach a focused grid.
        editor = std::make_unique<TestEditorPanel>(model);
        editor->resize(1000, 400);
        editor->show();
        QApplication::setActiveWindow(editor.get());
    }
    std::unique_ptr<TestEditorPanel> editor;
};

TEST_F(EditorPanel, ModeListSetsUnitsAndBoundsAndGreysOutShortAndOff)
{
    SystemPara.CR.MAX = 250;
    editor->bsComboBoxTestStepMode->setCurrentIndex(2);   // CR
    // The CR unit follows ResistanceUnit, and the set spin boxes take SystemPara.CR.MAX as their
    // upper bound.
    EXPECT_EQ(editor->iAnalogTestSetFrom->suffix(), QStringLiteral(" Oh"));
    EXPECT_DOUBLE_EQ(editor->iAnalogTestSetTo->maximum(), 250);
    editor->bsComboBoxTestStepMode->setCurrentIndex(4);   // SHORT
    // SHORT disables both set boxes and drops the suffix, but leaves the bound as it was.
    EXPECT_FALSE(editor->iAnalogTestSetFrom->isEnabled());
    EXPECT_FALSE(editor->iAnalogTestSetTo->isEnabled());
    EXPECT_EQ(editor->iAnalogTestSetFrom->suffix(), QString());
    EXPECT_DOUBLE_EQ(editor->iAnalogTestSetTo->maximum(), 250);   // unchanged
    // A batch fill now writes 0.000 into every set-value cell of the range.
    editor->bsComboBoxTestStepTotal->setCurrentIndex(2);
    editor->iAnalogTestSetFrom->setValue(5);
    QTest::mouseClick(editor->ButtonTestBatchSet, Qt::LeftButton);
    EXPECT_EQ(Column(model, TestColSet), (QStringList{"0.000", "0.000", "0.000"}));
    EXPECT_EQ(Column(model, TestColMode), (QStringList{"SHORT", "SHORT", "SHORT"}));

    editor->bsComboBoxTestStepType->setCurrentIndex(1);   // C
    // Item C switches the limit boxes to amps, bounded by the CC maximum.
    EXPECT_EQ(editor->iAnalogTestMINTo->suffix(), QStringLiteral(" A"));
    EXPECT_DOUBLE_EQ(editor->iAnalogTestMAXFrom->maximum(), SystemPara.CC.MAX);
}

TEST_F(EditorPanel, StepCountRefillsTheRangeListsAndFollowsTheRowCommands)
{
    editor->bsComboBoxTestStepTotal->setCurrentIndex(4);   // 5 steps
    EXPECT_EQ(model.StepCount(), 5);
    // Changing the step count refills the range lists with one entry per step and resets the range
    // to the first through the last step.
    EXPECT_EQ(editor->bsComboBoxTestStepFrom->count(), 5);
    EXPECT_EQ(editor->bsComboBoxTestStepFrom->currentText(), QStringLiteral("1"));
    EXPECT_EQ(editor->bsComboBoxTestStepTo->currentText(), QStringLiteral("5"));
    // A row added from the grid's menu moves both the step count and the end of the range to 6.
    editor->AdvStringGridTest->RowAddAction()->trigger();
    EXPECT_EQ(editor->bsComboBoxTestStepTotal->currentText(), QStringLiteral("6"));
    EXPECT_EQ(editor->bsComboBoxTestStepTo->currentText(), QStringLiteral("6"));
}

TEST_F(EditorPanel, LeftClickOnAChooserColumnOpensTheChooserOnThatCell)
{
    model.SetStepCount(3);
    model.SetCell(2, TestColMode, QStringLiteral("CW"));
    TestGridView* grid = editor->AdvStringGridTest;
    const QRect cell = grid->visualRect(model.index(1, TestColMode));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QComboBox* chooser = grid->chooser();
    ASSERT_TRUE(chooser->isVisible());
    // The chooser opens where the mouse went down, preselects the cell's text, and hides again
    // once it has written the pick.
    EXPECT_EQ(chooser->pos(), grid->viewport()->mapTo(grid, cell.center()));   // where the mouse went down
    EXPECT_EQ(chooser->count(), 6);
    EXPECT_EQ(chooser->currentText(), QStringLiteral("CW"));
    emit chooser->activated(0);   // the operator picks CV
    EXPECT_FALSE(chooser->isVisible());
    EXPECT_EQ(model.Cell(2, TestColMode), QStringLiteral("CV"));

    // The measured-item column offers its four items; an unknown text preselects nothing.
    model.SetCell(3, TestColItem, QStringLiteral("?"));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(model.index(2, TestColItem)).center());
    EXPECT_EQ(chooser->count(), 4);
    // An item the list does not hold leaves the chooser with no current entry.
    EXPECT_EQ(chooser->currentIndex(), -1);
    // A click elsewhere hides it; so does a right click, which opens the row menu.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(model.index(0, TestColMax)).center());
    EXPECT_FALSE(chooser->isVisible());
}

TEST_F(EditorPanel, TypingReachesOnlyNumberCellsAndEnterOpensTheChooser)
{
    TestGridView* grid = editor->AdvStringGridTest;
    grid->setFocus();
    grid->setCurrentIndex(model.index(0, TestColMode));
    // Letters typed into a mode cell change nothing; the mode can only be changed through the
    // chooser, which Return opens.
    QTest::keyClicks(grid, QStringLiteral("CC"));
    EXPECT_EQ(model.Cell(1, TestColMode), QString());
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_TRUE(grid->chooser()->isVisible());
    grid->chooser()->hide();

    grid->setCurrentIndex(model.index(0, TestColDelay));
    QTest::keyClick(grid, Qt::Key_0);   // the first key opens the in-place editor
    QLineEdit* editorLine = grid->findChild<QLineEdit*>();
    ASSERT_NE(editorLine, nullptr);
    // The first key 0 is part of the text, so eight characters make 0.123456. The commit shows it
    // as 0.123.
    QTest::keyClicks(editorLine, QStringLiteral(".123456789"));
    EXPECT_EQ(editorLine->text().size(), 8);   // the in-place editor takes 8 characters
    QTest::keyClick(editorLine, Qt::Key_Return);
    QCoreApplication::processEvents();   // the edit is committed on the next turn
    EXPECT_EQ(model.Cell(1, TestColDelay), QStringLiteral("0.123"));
}

} // namespace

namespace {

// Tab and Shift+Tab in the test table step over the read-only step numbers, from the
// last column of a step to the mode of the next and back, also while a cell is edited.
TEST_F(EditorPanel, TabStepsOverTheStepNumbers)
{
    FillNumbered(model, 3);
    TestGridView* grid = editor->AdvStringGridTest;
    struct Case {
        int row, column;
        Qt::Key key;
        bool editing;
        int toRow, toColumn;
    };
    const Case cases[] = {
        {0, TestColPass, Qt::Key_Tab, false, 1, TestColMode},
        {1, TestColMode, Qt::Key_Backtab, false, 0, TestColPass},
        {0, TestColSet, Qt::Key_Tab, false, 0, TestColItem},
        {2, TestColPass, Qt::Key_Tab, false, 0, TestColMode},   // wraps to the first step
        {0, TestColMode, Qt::Key_Backtab, false, 2, TestColPass},
        {1, TestColDelay, Qt::Key_Tab, true, 1, TestColPass},
        {1, TestColMode, Qt::Key_Left, false, 1, TestColStep},   // arrows still reach it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("from %1,%2 key %3").arg(c.row).arg(c.column).arg(int(c.key)).toStdString());
        // Each case sets its own start cell and focus, so the cases do not depend on one another.
        grid->setCurrentIndex(model.index(c.row, c.column));
        grid->setFocus();
        QWidget* target = grid;
        if (c.editing) {
            // Typing 7 opens the in-place editor, and its Tab commits the edit before moving. That
            // commit is the 7.000 checked in step 2's delay cell at the end.
            QTest::keyClick(grid, Qt::Key_7);
            target = grid->findChild<QLineEdit*>();
            ASSERT_NE(target, nullptr);
        }
        // Qt delivers Shift+Tab as Key_Backtab with the Shift modifier, so both are sent.
        QTest::keyClick(target, c.key, c.key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        QCoreApplication::processEvents();
        EXPECT_EQ(grid->currentIndex().row(), c.toRow);
        EXPECT_EQ(grid->currentIndex().column(), c.toColumn);
    }
    EXPECT_EQ(model.Cell(2, TestColDelay), QStringLiteral("7.000"));
}

} // namespace
