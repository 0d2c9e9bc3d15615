// Editing the LIST program tables: the cell check, batch fill and clear, the step count,
// the row commands, one table per mode, and what reaches the parameter file.
#include "ProgramTestSupport.h"

#include "app/ConfigurationFile.h"
#include "app/FeatureParaFiles.h"
#include "app/IniFile.h"
#include "ui/Language.h"

#include <QFile>

using namespace programtest;

namespace {

// Fixture for editing the tables with no load and no link traffic; it adds an edit made the way
// the grid makes one, and a reader for keys in the parameter file.
class ProgramEditing : public ProgramFixture {
protected:
    // An edit as the grid makes it: the typed text goes into the model, then the check runs.
    void Type(int step, int column, const QString& text)
    {
        // Steps are 1-based and model rows 0-based, so step 1 is row 0. setData is the edit path
        // that runs the cell check, while FillProgram's SetText puts the raw text in, as its
        // unchecked "1" and "9" cells in later tests show.
        model().setData(model().index(step - 1, column), text);
    }
    QString FileKey(const QString& key) const
    {
        return IniFile(IniPath).ReadString(QStringLiteral("ProgramPara"), key, QStringLiteral("<none>"));
    }
};

// Each case runs in both columns, so set and delay share one check. It reads the leading number
// and drops trailing units ("12.5V" gives 12.500). Empty, unreadable or below-0.1 text becomes
// 0.100. It writes three decimals, so 2.0005 rounds up to 2.001.
TEST_F(ProgramEditing, CellCheckFloorsAtOneTenthAndWritesThreeDecimals)
{
    const struct {
        const char* typed;
        const char* shown;
    } cases[] = {
        {"12.5V", "12.500"}, {"abc", "0.100"}, {"", "0.100"}, {"0.05", "0.100"}, {"-7", "0.100"},
        {"3", "3.000"}, {"2.0005", "2.001"}, {"1.5s", "1.500"},
    };
    FillProgram({{"", ""}});
    // The counter is connected after FillProgram, so only the typed edits below are counted.
    int redraws = 0;
    QObject::connect(editor.get(), &ProgramEditor::previewRedrawRequested, [&] { ++redraws; });
    for (const auto& c : cases) {
        for (int column : {ProgramTableModel::ColumnSet, ProgramTableModel::ColumnDelay}) {
            SCOPED_TRACE(std::string(c.typed) + " in column " + std::to_string(column));
            Type(1, column, QString::fromLatin1(c.typed));
            EXPECT_EQ(model().Text(1, column), QString::fromLatin1(c.shown));
        }
    }
    // Eight cases times two columns give sixteen edits, each expected to ask for one redraw.
    EXPECT_EQ(redraws, int(std::size(cases)) * 2) << "every edit redraws the preview";
}

// The set cell is clamped to the current mode's maximum in SystemPara: in CV with CV.MAX at 30, a
// typed 99 shows 30.000, while 29.5 stays.
TEST_F(ProgramEditing, SetValueAboveTheModesMaximumShowsAsTheMaximumTheLoadGets)
{
    SystemPara.CV.MAX = 30;
    // The mode goes through the controller because the editor follows the controller's modes; that
    // is how it picks the CV table and the CV maximum.
    controller->SetLoadOperationMode(ModeCV);
    FillProgram({{"", ""}});
    Type(1, ProgramTableModel::ColumnSet, QStringLiteral("99"));
    EXPECT_EQ(model().Text(1, ProgramTableModel::ColumnSet), QStringLiteral("30.000"));
    Type(1, ProgramTableModel::ColumnSet, QStringLiteral("29.5"));
    EXPECT_EQ(model().Text(1, ProgramTableModel::ColumnSet), QStringLiteral("29.500"));
    // A delay has no such limit.
    Type(1, ProgramTableModel::ColumnDelay, QStringLiteral("123456789"));
    // A delay is only floored at 0.1, so nine integer digits are kept in full, plus three
    // decimals.
    EXPECT_EQ(model().Text(1, ProgramTableModel::ColumnDelay), QStringLiteral("123456789.000"));
}

TEST_F(ProgramEditing, CellCheckWritesTheSystemSeparator)
{
    // With a comma as the system separator the check reads the comma, and it still reads a point
    // ("0.25"); either way it writes the comma.
    SysDecimal = QStringLiteral(",");
    FillProgram({{"", ""}});
    Type(1, ProgramTableModel::ColumnSet, QStringLiteral("12,5"));
    EXPECT_EQ(model().Text(1, ProgramTableModel::ColumnSet), QStringLiteral("12,500"));
    Type(1, ProgramTableModel::ColumnDelay, QStringLiteral("0.25"));
    EXPECT_EQ(model().Text(1, ProgramTableModel::ColumnDelay), QStringLiteral("0,250"));
}

TEST_F(ProgramEditing, BatchFillRampsInEitherDirection)
{
    // All six steps hold a raw "9", so any cell the batch leaves alone still shows "9" rather than
    // a checked "9.000".
    FillProgram({{"9", "9"}, {"9", "9"}, {"9", "9"}, {"9", "9"}, {"9", "9"}, {"9", "9"}});
    // The step indices are 0-based; From index 4 and To index 0 make a descending range, step 5
    // down to step 1.
    editor->SetStepFromIndex(4);   // step 5
    editor->SetStepToIndex(0);     // step 1
    editor->SetSetFrom(1.0);
    editor->SetSetTo(5.0);
    editor->SetCheckSet(true);
    editor->SetCheckDelay(true);
    editor->SetDelayTime(0.5);
    // The set values ramp from SetFrom at the From step to SetTo at the To step in equal
    // increments. Over steps 5 down to 1 with values 1 to 5 the increment is (5 − 1) / (5 − 1) =
    // 1, so step 5 gets 1.000 and step 1 gets 5.000. Step 6 lies outside the range and keeps "9".
    editor->ButtonProgramBatchSetClick();
    EXPECT_EQ(Column(ProgramTableModel::ColumnSet),
              (QStringList{"5.000", "4.000", "3.000", "2.000", "1.000", "9"}));
    EXPECT_EQ(Column(ProgramTableModel::ColumnDelay),
              (QStringList{"0.500", "0.500", "0.500", "0.500", "0.500", "9"}));

    // One step: the ramp's start value.
    editor->SetStepFromIndex(5);
    editor->SetStepToIndex(5);
    // A one-step range has no increment and gets the start value, 1.000.
    editor->ButtonProgramBatchSetClick();
    EXPECT_EQ(model().Text(6, ProgramTableModel::ColumnSet), QStringLiteral("1.000"));

    // Only the delay box: the set values stay.
    editor->SetCheckSet(false);
    // With CheckSet off only the delays of steps 1 and 2 change, to 2.000; step 3 keeps its 0.500.
    editor->SetDelayTime(2);
    editor->SetStepFromIndex(0);
    editor->SetStepToIndex(1);
    editor->ButtonProgramBatchSetClick();
    EXPECT_EQ(Column(ProgramTableModel::ColumnSet).mid(0, 2), (QStringList{"5.000", "4.000"}));
    EXPECT_EQ(Column(ProgramTableModel::ColumnDelay).mid(0, 3), (QStringList{"2.000", "2.000", "0.500"}));

    // Clear walks the range backwards as well.
    editor->SetStepFromIndex(3);
    editor->SetStepToIndex(1);
    // Clear from index 3 to index 1 empties steps 4 down to 2 in both columns; steps 1, 5 and 6
    // are kept.
    editor->ButtonProgramBatchClearClick();
    EXPECT_EQ(Column(ProgramTableModel::ColumnSet), (QStringList{"5.000", "", "", "", "1.000", "1.000"}));
    EXPECT_EQ(Column(ProgramTableModel::ColumnDelay), (QStringList{"2.000", "", "", "", "0.500", "0.500"}));
}

TEST_F(ProgramEditing, BatchValuesAreHeldWithinTheirFields)
{
    // The batch fields hold set values within 0 and the mode's maximum, here CC.MAX at 30, and the
    // delay within 0.1 and 86400.
    SystemPara.CC.MAX = 30;
    controller->SetLoadOperationMode(ModeCC);
    editor->SetSetFrom(-4);
    editor->SetSetTo(1e9);
    editor->SetDelayTime(0);
    EXPECT_DOUBLE_EQ(editor->SetFrom(), 0);
    EXPECT_DOUBLE_EQ(editor->SetTo(), 30);
    // A zero delay is raised to 0.1, the same floor the cell check uses.
    EXPECT_DOUBLE_EQ(editor->DelayTime(), 0.1);
    editor->SetDelayTime(1e7);
    EXPECT_DOUBLE_EQ(editor->DelayTime(), 86400);
}

TEST_F(ProgramEditing, StepsCutOffComeBackEmpty)
{
    FillProgram({{"1", "1"}, {"2", "2"}, {"3", "3"}, {"4", "4"}});
    // The From index is moved off 0 so the test can see the step-count change reset the range to
    // the whole table.
    editor->SetStepFromIndex(1);
    // The count is passed as an index, count minus one: index 1 leaves 2 steps.
    editor->bsComboBoxProgramStepTotalChange(1);
    EXPECT_EQ(model().StepCount(), 2);
    EXPECT_EQ(editor->StepFromIndex(), 0) << "the range is the whole table again";
    EXPECT_EQ(editor->StepToIndex(), 1);
    // Index 3 gives 4 steps again; steps 3 and 4 come back empty, not with their old texts, and
    // the To index follows the new last step.
    editor->bsComboBoxProgramStepTotalChange(3);
    EXPECT_EQ(Column(ProgramTableModel::ColumnSet), (QStringList{"1", "2", "", ""}));
    EXPECT_EQ(Column(ProgramTableModel::ColumnDelay), (QStringList{"1", "2", "", ""}));
    EXPECT_EQ(editor->StepToIndex(), 3);
    // A count beyond the table's size stops at 200 steps.
    editor->bsComboBoxProgramStepTotalChange(250);
    EXPECT_EQ(model().StepCount(), 200);
}

TEST_F(ProgramEditing, RowCommandsAtTheCurrentRow)
{
    FillProgram({{"1", "a"}, {"2", "b"}, {"3", "c"}});
    // The current row is a 1-based step: Insert at row 2 puts an empty step before the old step 2,
    // and StepTotalIndex becomes 3 for 4 steps.
    editor->SetCurrentRow(2);
    editor->PopupMenuAdvStringGridProgramInsertClick();
    EXPECT_EQ(Column(ProgramTableModel::ColumnSet), (QStringList{"1", "", "2", "3"}));
    EXPECT_EQ(Column(ProgramTableModel::ColumnDelay), (QStringList{"a", "", "b", "c"}));
    EXPECT_EQ(editor->StepTotalIndex(), 3);

    editor->SetCurrentRow(1);
    // With the current row at 1, Delete removes step 1 ("1"), leaving the inserted empty step
    // first.
    editor->PopupMenuAdvStringGridProgramDeleteClick();
    EXPECT_EQ(Column(ProgramTableModel::ColumnSet), (QStringList{"", "2", "3"}));

    // Add appends an empty step after the last one, even though the current row is 1.
    editor->PopupMenuAdvStringGridProgramAddClick();
    EXPECT_EQ(Column(ProgramTableModel::ColumnSet), (QStringList{"", "2", "3", ""}));

    // Delete All leaves one empty step, never zero steps.
    editor->PopupMenuAdvStringGridProgramDeleteAllClick();
    EXPECT_EQ(model().StepCount(), 1);
    EXPECT_EQ(Column(ProgramTableModel::ColumnSet), QStringList{""});

    // Deleting the only step empties it and keeps it.
    FillProgram({{"7", "1"}});
    editor->PopupMenuAdvStringGridProgramDeleteClick();
    EXPECT_EQ(model().StepCount(), 1);
    EXPECT_EQ(Column(ProgramTableModel::ColumnSet), QStringList{""});
    EXPECT_EQ(Column(ProgramTableModel::ColumnDelay), QStringList{""});
}

TEST_F(ProgramEditing, TableStopsAtTwoHundredSteps)
{
    // 199 steps whose set values are their own step numbers, so any shift shows in the texts.
    std::vector<Step> steps(199);
    for (int i = 0; i < 199; ++i)
        steps[i] = {QString::number(i + 1), QStringLiteral("1")};
    FillProgram(steps);
    editor->SetCurrentRow(199);
    // Inserting at step 199 fills the table to 200: step 199 is the new empty step, and the old
    // step 199 moves to step 200.
    editor->PopupMenuAdvStringGridProgramInsertClick();
    ASSERT_EQ(model().StepCount(), 200);
    EXPECT_EQ(model().Text(199, ProgramTableModel::ColumnSet), QString());
    EXPECT_EQ(model().Text(200, ProgramTableModel::ColumnSet), QStringLiteral("199"));

    const QStringList before = Column(ProgramTableModel::ColumnSet);
    editor->PopupMenuAdvStringGridProgramInsertClick();
    editor->PopupMenuAdvStringGridProgramAddClick();
    EXPECT_EQ(model().StepCount(), 200);
    // At 200 steps both Insert and Add do nothing; the count and every text are unchanged.
    EXPECT_EQ(Column(ProgramTableModel::ColumnSet), before);
}

// Each mode keeps its own table, step range, batch values and check boxes. A mode change stores
// the table on show and shows the new mode's own table.
TEST_F(ProgramEditing, EachModeKeepsItsOwnTableAndBatchValues)
{
    SystemPara.CV.MAX = 120;
    SystemPara.CC.MAX = 30;
    controller->SetLoadOperationMode(ModeCV);
    FillProgram({{"10.000", "1.000"}, {"20.000", "2.000"}});
    editor->SetStepFromIndex(1);
    editor->SetStepToIndex(0);
    editor->SetSetFrom(11);
    editor->SetSetTo(22);
    editor->SetCheckSet(false);

    controller->SetLoadOperationMode(ModeCC);
    // The CC table starts fresh with one empty step, and the header shows amps.
    EXPECT_EQ(model().StepCount(), 1);
    EXPECT_EQ(Column(ProgramTableModel::ColumnSet), QStringList{""});
    EXPECT_EQ(model().headerData(1, Qt::Horizontal).toString(), QStringLiteral("Set Value(A)"));
    FillProgram({{"1.500", "0.500"}});

    controller->SetLoadOperationMode(ModeCV);
    EXPECT_EQ(Column(ProgramTableModel::ColumnSet), (QStringList{"10.000", "20.000"}));
    EXPECT_EQ(Column(ProgramTableModel::ColumnDelay), (QStringList{"1.000", "2.000"}));
    EXPECT_EQ(editor->StepFromIndex(), 1);
    EXPECT_EQ(editor->StepToIndex(), 0);
    EXPECT_DOUBLE_EQ(editor->SetFrom(), 11);
    EXPECT_DOUBLE_EQ(editor->SetTo(), 22);
    EXPECT_FALSE(editor->CheckSet());
    EXPECT_EQ(model().headerData(1, Qt::Horizontal).toString(), QStringLiteral("Set Value(V)"));

    // Both tables reached the file on the mode changes.
    EXPECT_EQ(FileKey(QStringLiteral("CV_GrdSet2")), QStringLiteral("20.000"));
    EXPECT_EQ(FileKey(QStringLiteral("CV_EditStepFromIndex")), QStringLiteral("1"));
    EXPECT_EQ(FileKey(QStringLiteral("CC_GrdSet1")), QStringLiteral("1.500"));
    EXPECT_EQ(FileKey(QStringLiteral("CC_ProgramStepTotalIndex")), QStringLiteral("0"));
}

TEST_F(ProgramEditing, HeadersAndTitleFollowModeAndLanguage)
{
    controller->SetLoadOperationMode(ModeCR);
    EXPECT_EQ(model().headerData(0, Qt::Horizontal).toString(), QStringLiteral("Step"));
    // In English the CR unit is written "Oh", in the header and in the preview title alike.
    EXPECT_EQ(model().headerData(1, Qt::Horizontal).toString(), QStringLiteral("Set Value(Oh)"));
    EXPECT_EQ(model().headerData(2, Qt::Horizontal).toString(), QStringLiteral("Delay(S)"));
    EXPECT_EQ(ProgramEditor::PreviewTitle(ModeCR), QStringLiteral("Resistance (Oh)"));
    EXPECT_EQ(ProgramEditor::SetValueUnit(ModeCR), QStringLiteral(" Oh"));

    InstallLanguage(0);
    // After installing language 0, ResistanceUnit is set to Ω, and RetranslateHeaders rebuilds the
    // header texts from the language and the unit.
    ResistanceUnit = QStringLiteral("Ω");
    editor->RetranslateHeaders();
    EXPECT_EQ(model().headerData(0, Qt::Horizontal).toString(), QStringLiteral("步骤"));
    EXPECT_EQ(model().headerData(1, Qt::Horizontal).toString(), QStringLiteral("设置值(Ω)"));
    EXPECT_EQ(model().headerData(2, Qt::Horizontal).toString(), QStringLiteral("延时(S)"));
    const QString titles[] = {ProgramEditor::PreviewTitle(ModeCV), ProgramEditor::PreviewTitle(ModeCC),
                              ProgramEditor::PreviewTitle(ModeCR), ProgramEditor::PreviewTitle(ModeCW)};
    // The titles were taken as strings while language 0 was installed, so installing language 1
    // here does not change them.
    InstallLanguage(1);
    // The CR title uses the Ω set in ResistanceUnit.
    EXPECT_EQ(titles[0], QStringLiteral("电压 (V)"));
    EXPECT_EQ(titles[1], QStringLiteral("电流 (A)"));
    EXPECT_EQ(titles[2], QStringLiteral("电阻 (Ω)"));
    EXPECT_EQ(titles[3], QStringLiteral("功率 (W)"));
}

// Opening a configuration replaces the stored CV program, and the table shown before the open must
// not be written over it later.
TEST_F(ProgramEditing, OpenedConfigurationIsNotOverwrittenByTheTableOnShow)
{
    controller->SetLoadOperationMode(ModeCV);
    FillProgram({{"99.000", "9.000"}});
    // A configuration holding another CV program, opened over the parameter file.
    const QString other = dir.filePath(QStringLiteral("other.Par"));
    {
        QFile f(other);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A CV program of two steps (step total index 1) and RunListModeIndex 2, written with CRLF
        // line ends.
        f.write("[SystemPara]\r\nOperationMode=1\r\n[ProgramPara]\r\nCV_ProgramStepTotalIndex=1\r\n"
                "CV_GrdSet1=1.000\r\nCV_GrdDelay1=1.000\r\nCV_GrdSet2=2.000\r\nCV_GrdDelay2=2.000\r\n"
                "RunListModeIndex=2\r\n");
    }
    ASSERT_TRUE(OpenConfiguration(other));
    // The test expects ProgramTableMode at 0 after the open; the next mode change then shows the
    // opened table without storing the 99.000 one first.
    EXPECT_EQ(ProgramTableMode, 0);
    // The load's mode is applied again after the open, as the console does it.
    controller->SetLoadOperationMode(LoadStatus.Mode);
    EXPECT_EQ(Column(ProgramTableModel::ColumnSet), (QStringList{"1.000", "2.000"}));
    EXPECT_EQ(editor->RunListModeIndex(), 2);
    EXPECT_EQ(FileKey(QStringLiteral("CV_GrdSet1")), QStringLiteral("1.000"));

    // The next mode change stores the loaded table, not the one shown before the open.
    controller->SetLoadOperationMode(ModeCC);
    EXPECT_EQ(FileKey(QStringLiteral("CV_GrdSet1")), QStringLiteral("1.000"));
    EXPECT_EQ(FileKey(QStringLiteral("CV_GrdSet2")), QStringLiteral("2.000"));
}

TEST_F(ProgramEditing, StoringWritesTheRunOptionsAndOnlyTheStepsOnShow)
{
    controller->SetLoadOperationMode(ModeCV);
    FillProgram({{"1", "1"}, {"2", "2"}, {"3", "3"}});
    editor->SetRunListModeIndex(1);
    editor->SetCheckDelay(false);
    editor->SetDelayTime(2.5);
    // The first write stores all three steps; the count is then cut to one step and written again.
    ASSERT_TRUE(editor->WriteProgramPara());
    editor->bsComboBoxProgramStepTotalChange(0);
    ASSERT_TRUE(editor->WriteProgramPara());
    EXPECT_EQ(FileKey(QStringLiteral("CV_ProgramStepTotalIndex")), QStringLiteral("0"));
    // Writing stores only the steps on show and deletes no keys, so CV_GrdSet3 from the first
    // write is still in the file.
    EXPECT_EQ(FileKey(QStringLiteral("CV_GrdSet3")), QStringLiteral("3")) << "keys beyond the count stay";
    EXPECT_EQ(FileKey(QStringLiteral("RunListModeIndex")), QStringLiteral("1"));
    EXPECT_EQ(FileKey(QStringLiteral("CheckDelay")), QStringLiteral("0"));
    // DelayTime is written as "2.5", not with three decimals like a cell.
    EXPECT_EQ(FileKey(QStringLiteral("DelayTime")), QStringLiteral("2.5"));

    ProgramParaStru readBack;
    // Reading back the CV program: Mode[0] is the entry the CV_ keys were written to, and its
    // GrdSet is 0-based.
    ReadProgramPara(QString(), readBack);
    EXPECT_EQ(readBack.Mode[0].ProgramStepTotalIndex, 0);
    EXPECT_EQ(readBack.Mode[0].GrdSet[0], QStringLiteral("1"));
    // Reading stops at the stored count, so step 3 reads empty even though its key is still in the
    // file.
    EXPECT_EQ(readBack.Mode[0].GrdSet[2], QString()) << "steps beyond the count read empty";
}

} // namespace
