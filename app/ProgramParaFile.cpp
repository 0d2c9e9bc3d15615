// Section ProgramPara: the LIST program of each mode and the shared run options.
#include "app/FeatureParaFiles.h"

#include "app/DataStru.h"
#include "app/IniFile.h"
#include "app/SystemParaFile.h"
#include "app/Utils.h"

#include <algorithm>

namespace {

const QString Section = QStringLiteral("ProgramPara");

// Per-mode keys carry the slot's prefix, so every mode's values sit together in the one section.
QString ModeKey(int slot, const char* name)
{
    return ModeKeyPrefix(slot) + QLatin1String(name);
}

// Step keys end in the 1-based step number: step 3 of GrdSet is the prefix + "GrdSet3".
QString StepKey(int slot, const char* name, int step)
{
    return ModeKeyPrefix(slot) + QLatin1String(name) + QString::number(step);
}

// The stored index is 0-based, so the count is index + 1, kept within 1..MaxProgramSteps even when
// the structure holds an out-of-range index.
int StepCountOf(const ProgramModeParaStru& mode)
{
    return std::clamp(mode.ProgramStepTotalIndex, 0, MaxProgramSteps - 1) + 1;
}

void ReadMode(const IniFile& ini, int slot, ProgramModeParaStru& mode)
{
    // The total is clamped first because both edit indices below are bounded by it: a negative
    // stored value reads as 0, and one above MaxProgramSteps - 1 reads as MaxProgramSteps - 1.
    mode.ProgramStepTotalIndex =
        std::clamp(ini.ReadInteger(Section, ModeKey(slot, "ProgramStepTotalIndex"), 0), 0, MaxProgramSteps - 1);
    // The range boxes offer the steps 1..N only.
    mode.EditStepFromIndex =
        std::clamp(ini.ReadInteger(Section, ModeKey(slot, "EditStepFromIndex"), 0), 0, mode.ProgramStepTotalIndex);
    // Each edit index is clamped on its own, so From can end up greater than To.
    mode.EditStepToIndex =
        std::clamp(ini.ReadInteger(Section, ModeKey(slot, "EditStepToIndex"), 0), 0, mode.ProgramStepTotalIndex);
    mode.CheckSet = ini.ReadBool(Section, ModeKey(slot, "CheckSet"), true);
    // A missing value is parsed from the default text "5" in the same way as stored text.
    mode.SetFrom = ini.ReadFloat(Section, ModeKey(slot, "SetFrom"), QStringLiteral("5"));
    mode.SetTo = ini.ReadFloat(Section, ModeKey(slot, "SetTo"), QStringLiteral("5"));

    const int steps = mode.ProgramStepTotalIndex + 1;
    // Every slot up to MaxProgramSteps is set, so steps past the count never keep text from an
    // earlier read.
    for (int n = 1; n <= MaxProgramSteps; ++n) {
        if (n <= steps) {
            // Step values stay text: each is cut to 29 characters by ReadString and then passed
            // through ToSysDecimal.
            mode.GrdSet[n - 1] = ToSysDecimal(ini.ReadString(Section, StepKey(slot, "GrdSet", n), QString()));
            mode.GrdDelay[n - 1] = ToSysDecimal(ini.ReadString(Section, StepKey(slot, "GrdDelay", n), QString()));
        } else {
            mode.GrdSet[n - 1].clear();
            mode.GrdDelay[n - 1].clear();
        }
    }
}

// The options shared by all modes, written by both write functions.
void WriteRunOptions(IniFile& ini, const ProgramParaStru& para)
{
    ini.WriteBool(Section, QStringLiteral("CheckDelay"), para.CheckDelay);
    ini.WriteFloat(Section, QStringLiteral("DelayTime"), para.DelayTime);
    // The same 0..2 range that the read enforces.
    ini.WriteInteger(Section, QStringLiteral("RunListModeIndex"), std::clamp(para.RunListModeIndex, 0, 2));
}

void WriteMode(IniFile& ini, int slot, const ProgramModeParaStru& mode)
{
    const int steps = StepCountOf(mode);
    // This is steps - 1 rather than the raw index, so the stored total always matches the step
    // keys written below.
    ini.WriteInteger(Section, ModeKey(slot, "ProgramStepTotalIndex"), steps - 1);
    ini.WriteInteger(Section, ModeKey(slot, "EditStepFromIndex"), mode.EditStepFromIndex);
    ini.WriteInteger(Section, ModeKey(slot, "EditStepToIndex"), mode.EditStepToIndex);
    ini.WriteBool(Section, ModeKey(slot, "CheckSet"), mode.CheckSet);
    ini.WriteFloat(Section, ModeKey(slot, "SetFrom"), mode.SetFrom);
    ini.WriteFloat(Section, ModeKey(slot, "SetTo"), mode.SetTo);
    // Only the first steps keys are written. Higher step keys already in the file stay, because
    // IniFile never deletes keys, but the reader clears those slots.
    for (int n = 1; n <= steps; ++n) {
        ini.WriteString(Section, StepKey(slot, "GrdSet", n), mode.GrdSet[n - 1]);
        ini.WriteString(Section, StepKey(slot, "GrdDelay", n), mode.GrdDelay[n - 1]);
    }
}

} // namespace

void ReadProgramPara(const QString& fileName, ProgramParaStru& para)
{
    // The temporary IniFile reads the file once, and that snapshot serves every key of this read.
    ReadProgramPara(IniFile(ParaFilePath(fileName)), para);
}

void ReadProgramPara(const IniFile& ini, ProgramParaStru& para)
{
    for (int slot = 0; slot < ParaModeCount; ++slot)
        ReadMode(ini, slot, para.Mode[slot]);
    para.CheckDelay = ini.ReadBool(Section, QStringLiteral("CheckDelay"), true);
    para.DelayTime = ini.ReadFloat(Section, QStringLiteral("DelayTime"), QStringLiteral("1"));
    const qint32 runMode = ini.ReadInteger(Section, QStringLiteral("RunListModeIndex"), 0);
    // A run mode outside 0..2 reads as 0.
    para.RunListModeIndex = (runMode >= 0 && runMode <= 2) ? runMode : 0;
}

bool WriteProgramPara(const QString& fileName, const ProgramParaStru& para)
{
    // Only the mode whose table is on show is written; a negative slot means there is none.
    const int slot = ModeSlot(ProgramTableMode);
    if (slot < 0)
        return true;   // no table on show: keep the file as it was read
    IniFile ini(ParaFilePath(fileName));
    // BeginUpdate gathers every key into the single save done by EndUpdate, whose result covers
    // both refused writes and the save itself.
    ini.BeginUpdate();
    WriteRunOptions(ini, para);
    WriteMode(ini, slot, para.Mode[slot]);
    return ini.EndUpdate();
}

bool WriteProgramParaAllModes(const QString& fileName, const ProgramParaStru& para)
{
    // Every slot is written, not only the one on show.
    IniFile ini(ParaFilePath(fileName));
    ini.BeginUpdate();
    WriteRunOptions(ini, para);
    for (int slot = 0; slot < ParaModeCount; ++slot)
        WriteMode(ini, slot, para.Mode[slot]);
    return ini.EndUpdate();
}
