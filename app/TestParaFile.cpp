// Section TestPara: the automatic-test table (also the content of a *.Gng scheme file).
#include "app/FeatureParaFiles.h"

#include "app/IniFile.h"
#include "app/SystemParaFile.h"
#include "app/Utils.h"

#include <algorithm>

namespace {

const QString Section = QStringLiteral("TestPara");
constexpr int TestModeItems = 6;   // CV, CC, CR, CW, SHORT, OFF
constexpr int TestTypeItems = 4;   // V, C, R, W

// The column comes first and the 1-based step second: column 2 of step 5 is Grd2_5.
QString CellKey(int column, int step)
{
    return QStringLiteral("Grd%1_%2").arg(column).arg(step);
}

// Columns 1 (mode) and 3 (measured item) hold names; the others hold numbers.
bool IsNumberColumn(int column)
{
    return column != 1 && column != 3;
}

// An index outside the choices of its box selects the first one.
qint32 ChoiceIndex(qint32 stored, int items)
{
    // With 6 items, a stored 7 or -1 becomes 0.
    return (stored >= 0 && stored < items) ? stored : 0;
}

} // namespace

void ReadTestPara(const QString& fileName, TestParaStru& para)
{
    ReadTestPara(IniFile(ParaFilePath(fileName)), para);
}

void ReadTestPara(const IniFile& ini, TestParaStru& para)
{
    // The total is bounded first because both edit indexes are clamped against it. A stored total
    // of -3 becomes 0, meaning one step. With a total of 4, an EditStepFromIndex of 9 becomes 4.
    para.TestStepTotalIndex = std::clamp(ini.ReadInteger(Section, QStringLiteral("TestStepTotalIndex"), 0), 0, MaxTestSteps - 1);
    para.EditStepFromIndex =
        std::clamp(ini.ReadInteger(Section, QStringLiteral("EditStepFromIndex"), 0), 0, para.TestStepTotalIndex);
    para.EditStepToIndex =
        std::clamp(ini.ReadInteger(Section, QStringLiteral("EditStepToIndex"), 0), 0, para.TestStepTotalIndex);
    para.CheckTestMode = ini.ReadBool(Section, QStringLiteral("CheckTestMode"), true);
    para.TestModeIndex = ChoiceIndex(ini.ReadInteger(Section, QStringLiteral("TestModeIndex"), 0), TestModeItems);
    para.CheckSet = ini.ReadBool(Section, QStringLiteral("CheckSet"), true);
    // Float defaults are given as text and converted by ReadFloat, like the stored values.
    para.SetFrom = ini.ReadFloat(Section, QStringLiteral("SetFrom"), QStringLiteral("1"));
    para.SetTo = ini.ReadFloat(Section, QStringLiteral("SetTo"), QStringLiteral("1"));
    para.CheckMAX = ini.ReadBool(Section, QStringLiteral("CheckMAX"), true);
    para.MAXFrom = ini.ReadFloat(Section, QStringLiteral("MAXFrom"), QStringLiteral("1"));
    para.MAXTo = ini.ReadFloat(Section, QStringLiteral("MAXTo"), QStringLiteral("1"));
    para.CheckMIN = ini.ReadBool(Section, QStringLiteral("CheckMIN"), true);
    para.MINFrom = ini.ReadFloat(Section, QStringLiteral("MINFrom"), QStringLiteral("0"));
    para.MINTo = ini.ReadFloat(Section, QStringLiteral("MINTo"), QStringLiteral("0"));
    para.CheckTestType = ini.ReadBool(Section, QStringLiteral("CheckTestType"), true);
    para.TestTypeIndex = ChoiceIndex(ini.ReadInteger(Section, QStringLiteral("TestTypeIndex"), 0), TestTypeItems);
    para.CheckDelay = ini.ReadBool(Section, QStringLiteral("CheckDelay"), true);
    para.DelayTime = ini.ReadFloat(Section, QStringLiteral("DelayTime"), QStringLiteral("1"));
    para.TestDBName = ini.ReadString(Section, QStringLiteral("TestDBName"), QStringLiteral("GoNG"));
    para.CheckAutoTestRepeat = ini.ReadBool(Section, QStringLiteral("CheckAutoTestRepeat"), false);

    // TestStepTotalIndex is zero-based: an index of 4 means steps 1 … 5 are read.
    const int steps = para.TestStepTotalIndex + 1;
    // Every row of the fixed table is visited. Rows past the stored steps are emptied rather than
    // left from an earlier read, so a shorter scheme keeps no cells of a longer one.
    for (int n = 1; n <= MaxTestSteps; ++n) {
        TestRowStru& row = para.Rows[n - 1];
        for (int column : StoredTestColumns) {
            if (n > steps) {
                row.Cell[column].clear();
                continue;
            }
            const QString text = ini.ReadString(Section, CellKey(column, n), QString());
            // Number cells are moved from the file's separator to the running one: with
            // PreSysDecimal "," and SysDecimal ".", "1,5" becomes "1.5". Mode and item names are
            // taken as they are.
            row.Cell[column] = IsNumberColumn(column) ? ToSysDecimal(text) : text;
        }
    }
}

bool WriteTestPara(const QString& fileName, const TestParaStru& para)
{
    IniFile ini(ParaFilePath(fileName));
    ini.BeginUpdate();
    // The count is clamped as the reader clamps it, so the index written and the rows written
    // agree. Grd keys of steps past it stay in the file, and the reader empties those rows.
    const int steps = std::clamp(para.TestStepTotalIndex, 0, MaxTestSteps - 1) + 1;
    ini.WriteInteger(Section, QStringLiteral("TestStepTotalIndex"), steps - 1);
    // The edit indexes are written as given; ReadTestPara holds them inside the step range when it
    // reads them back.
    ini.WriteInteger(Section, QStringLiteral("EditStepFromIndex"), para.EditStepFromIndex);
    ini.WriteInteger(Section, QStringLiteral("EditStepToIndex"), para.EditStepToIndex);
    ini.WriteBool(Section, QStringLiteral("CheckTestMode"), para.CheckTestMode);
    ini.WriteInteger(Section, QStringLiteral("TestModeIndex"), para.TestModeIndex);
    ini.WriteBool(Section, QStringLiteral("CheckSet"), para.CheckSet);
    ini.WriteFloat(Section, QStringLiteral("SetFrom"), para.SetFrom);
    ini.WriteFloat(Section, QStringLiteral("SetTo"), para.SetTo);
    ini.WriteBool(Section, QStringLiteral("CheckMAX"), para.CheckMAX);
    ini.WriteFloat(Section, QStringLiteral("MAXFrom"), para.MAXFrom);
    ini.WriteFloat(Section, QStringLiteral("MAXTo"), para.MAXTo);
    ini.WriteBool(Section, QStringLiteral("CheckMIN"), para.CheckMIN);
    ini.WriteFloat(Section, QStringLiteral("MINFrom"), para.MINFrom);
    ini.WriteFloat(Section, QStringLiteral("MINTo"), para.MINTo);
    ini.WriteBool(Section, QStringLiteral("CheckTestType"), para.CheckTestType);
    ini.WriteInteger(Section, QStringLiteral("TestTypeIndex"), para.TestTypeIndex);
    ini.WriteBool(Section, QStringLiteral("CheckDelay"), para.CheckDelay);
    ini.WriteFloat(Section, QStringLiteral("DelayTime"), para.DelayTime);
    // The name is trimmed on write only; ReadTestPara takes what it finds and defaults to GoNG.
    ini.WriteString(Section, QStringLiteral("TestDBName"), para.TestDBName.trimmed());
    ini.WriteBool(Section, QStringLiteral("CheckAutoTestRepeat"), para.CheckAutoTestRepeat);
    for (int n = 1; n <= steps; ++n)
        for (int column : StoredTestColumns)
            ini.WriteString(Section, CellKey(column, n), para.Rows[n - 1].Cell[column]);
    // The writes are batched until EndUpdate, whose result tells whether the file took them.
    return ini.EndUpdate();
}
