// Section BatteryTestPara: end conditions, timed save, step table and capacitor settings
// of the battery discharge window.
#include "app/FeatureParaFiles.h"

#include "app/IniFile.h"
#include "app/SystemParaFile.h"
#include "app/Utils.h"

#include <algorithm>

namespace {

// IniFile folds case and trims names when it matches them, so the file may spell the header
// differently.
const QString Section = QStringLiteral("BatteryTestPara");

QString CellKey(int column, int step)
{
    // Column first, then the 1-based step: CellKey(1, 3) gives "Grd1_3", the duration text of step
    // 3.
    return QStringLiteral("Grd%1_%2").arg(column).arg(step);
}

// The record is clamped in place, so the total always agrees with the three stored parts. Example:
// H 2, M 75, S 10 becomes M 59, giving 2*3600 + 59*60 + 10 = 10750. The largest total is 359999.
void NormaliseRunTime(BatteryTestParaStru& para)
{
    para.RunTimeH = std::clamp(para.RunTimeH, 0, 99);
    para.RunTimeM = std::clamp(para.RunTimeM, 0, 59);
    para.RunTimeS = std::clamp(para.RunTimeS, 0, 59);
    para.RunTimeTotal = para.RunTimeH * 3600 + para.RunTimeM * 60 + para.RunTimeS;
}

} // namespace

void ReadBatteryTestPara(const QString& fileName, BatteryTestParaStru& para)
{
    ReadBatteryTestPara(IniFile(ParaFilePath(fileName)), para);
}

void ReadBatteryTestPara(const IniFile& ini, BatteryTestParaStru& para)
{
    para.CheckSafeVoltage = ini.ReadBool(Section, QStringLiteral("CheckSafeVoltage"), true);
    para.CheckRunTime = ini.ReadBool(Section, QStringLiteral("CheckRunTime"), false);
    para.CheckRunCapacity = ini.ReadBool(Section, QStringLiteral("CheckRunCapacity"), false);
    para.SafeVoltage = ini.ReadFloat(Section, QStringLiteral("SafeVoltage"), QStringLiteral("0"));
    para.RunTimeH = ini.ReadInteger(Section, QStringLiteral("RunTimeH"), 0);
    para.RunTimeM = ini.ReadInteger(Section, QStringLiteral("RunTimeM"), 0);
    para.RunTimeS = ini.ReadInteger(Section, QStringLiteral("RunTimeS"), 0);
    // This must run after all three reads, so that RunTimeTotal is never left from an earlier
    // record.
    NormaliseRunTime(para);
    para.RunCapacity = ini.ReadFloat(Section, QStringLiteral("RunCapacity"), QStringLiteral("0"));
    para.CheckSaveTime = ini.ReadBool(Section, QStringLiteral("CheckSaveTime"), true);
    para.CheckSaveStartVoltage = ini.ReadBool(Section, QStringLiteral("CheckSaveStartVoltage"), false);
    // A stored 0 or a negative rate reads as 1 second; 100000 reads as 86400.
    para.SaveTimeRate = std::clamp(ini.ReadInteger(Section, QStringLiteral("SaveTimeRate"), 1), 1, 86400);
    para.TestDBName = ini.ReadString(Section, QStringLiteral("TestDBName"), QStringLiteral("Sample1"));
    // The default of 0 is clamped up, so a missing key gives a table of one row; a stored 500
    // gives 200.
    para.TestStepTotal = std::clamp(ini.ReadInteger(Section, QStringLiteral("TestStepTotal"), 0), 1, MaxBatterySteps);
    para.CheckTestRepeat = ini.ReadBool(Section, QStringLiteral("CheckTestRepeat"), true);
    // Every row is visited, not only the stored ones. Rows beyond TestStepTotal are emptied even
    // when the file still holds keys for them, so no rows survive from an earlier read into the
    // same record.
    for (int k = 1; k <= MaxBatterySteps; ++k) {
        for (int column = 0; column < 2; ++column) {
            QString& cell = para.Rows[k - 1][column];
            if (k <= para.TestStepTotal)
                cell = ToSysDecimal(ini.ReadString(Section, CellKey(column, k), QString()));
            else
                cell.clear();
        }
    }
    para.CheckCapacitor = ini.ReadBool(Section, QStringLiteral("CheckCapacitor"), false);
    // Float defaults are given as text because ReadFloat parses them the same way as stored
    // values.
    para.CapVoltageStart = ini.ReadFloat(Section, QStringLiteral("CapVoltageStart"), QStringLiteral("45"));
    para.CapVoltageStop = ini.ReadFloat(Section, QStringLiteral("CapVoltageStop"), QStringLiteral("20"));
}

// The record is not const: it is normalised in place before writing, so after the call the
// caller's record matches what the file holds.
bool WriteBatteryTestPara(const QString& fileName, BatteryTestParaStru& para)
{
    NormaliseRunTime(para);
    para.SaveTimeRate = std::clamp(para.SaveTimeRate, 1, 86400);
    para.TestDBName = para.TestDBName.trimmed();
    para.TestStepTotal = std::clamp(para.TestStepTotal, 1, MaxBatterySteps);

    IniFile ini(ParaFilePath(fileName));
    // Between BeginUpdate and EndUpdate each write only marks the file as changed. EndUpdate then
    // saves once and returns false if any write was refused or the save failed.
    ini.BeginUpdate();
    ini.WriteBool(Section, QStringLiteral("CheckSafeVoltage"), para.CheckSafeVoltage);
    ini.WriteBool(Section, QStringLiteral("CheckRunTime"), para.CheckRunTime);
    ini.WriteBool(Section, QStringLiteral("CheckRunCapacity"), para.CheckRunCapacity);
    ini.WriteFloat(Section, QStringLiteral("SafeVoltage"), para.SafeVoltage);
    ini.WriteInteger(Section, QStringLiteral("RunTimeH"), para.RunTimeH);
    ini.WriteInteger(Section, QStringLiteral("RunTimeM"), para.RunTimeM);
    ini.WriteInteger(Section, QStringLiteral("RunTimeS"), para.RunTimeS);
    ini.WriteFloat(Section, QStringLiteral("RunCapacity"), para.RunCapacity);
    ini.WriteBool(Section, QStringLiteral("CheckSaveTime"), para.CheckSaveTime);
    ini.WriteBool(Section, QStringLiteral("CheckSaveStartVoltage"), para.CheckSaveStartVoltage);
    ini.WriteInteger(Section, QStringLiteral("SaveTimeRate"), para.SaveTimeRate);
    ini.WriteString(Section, QStringLiteral("TestDBName"), para.TestDBName);
    ini.WriteInteger(Section, QStringLiteral("TestStepTotal"), para.TestStepTotal);
    ini.WriteBool(Section, QStringLiteral("CheckTestRepeat"), para.CheckTestRepeat);
    // Only steps 1..TestStepTotal are written. Keys of higher steps from earlier saves stay in the
    // file, but ReadBatteryTestPara ignores them because of the count.
    for (int k = 1; k <= para.TestStepTotal; ++k) {
        ini.WriteString(Section, CellKey(0, k), para.Rows[k - 1][0]);
        ini.WriteString(Section, CellKey(1, k), para.Rows[k - 1][1]);
    }
    ini.WriteBool(Section, QStringLiteral("CheckCapacitor"), para.CheckCapacitor);
    ini.WriteFloat(Section, QStringLiteral("CapVoltageStart"), para.CapVoltageStart);
    ini.WriteFloat(Section, QStringLiteral("CapVoltageStop"), para.CapVoltageStop);
    return ini.EndUpdate();
}
