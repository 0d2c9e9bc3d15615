// Sections HotKeyPara, DynamicPara and ScanPara: plain tables of numbers.
#include "app/FeatureParaFiles.h"

#include "app/IniFile.h"
#include "app/SystemParaFile.h"

namespace {

const QString HotKeySection = QStringLiteral("HotKeyPara");
const QString DynamicSection = QStringLiteral("DynamicPara");
const QString ScanSection = QStringLiteral("ScanPara");

// Hot keys are numbered from 1 in the file: index 0 of a slot is the prefix + "HotKey1".
QString HotKeyKey(int slot, int index)
{
    return ModeKeyPrefix(slot) + QStringLiteral("HotKey") + QString::number(index + 1);
}

// Key of a dynamic parameter of setting 0..2: the name followed by the setting number.
QString DynamicKey(int param, int set)
{
    // The position of each name is the param index into DynamicParaStru::Value: param 1 of set 2
    // gives "WidthA3".
    static const char* const names[DynamicParaStru::ParamCount] = {"LevelA", "WidthA", "Rising",
                                                                   "LevelB", "WidthB", "Falling"};
    return QLatin1String(names[param]) + QString::number(set + 1);
}

// One scan field: its key name, a member pointer to the double it fills, and the text read when
// the key is missing.
struct ScanKey {
    const char* name;
    double ScanModeParaStru::*field;
    const char* defaultText;
};

// Both reading and writing walk this table in this order, so a row added here reaches both.
constexpr ScanKey ScanKeys[] = {
    {"Start", &ScanModeParaStru::Start, "0"},
    {"Stop", &ScanModeParaStru::Stop, "1"},
    {"Step", &ScanModeParaStru::Step, "0.1"},
    {"Delay", &ScanModeParaStru::Delay, "1"},
};

} // namespace

void ReadHotKeyPara(const QString& fileName, HotKeyParaStru& para)
{
    ReadHotKeyPara(IniFile(ParaFilePath(fileName)), para);
}

void ReadHotKeyPara(const IniFile& ini, HotKeyParaStru& para)
{
    for (int slot = 0; slot < ParaModeCount; ++slot)
        for (int k = 0; k < HotKeyParaStru::KeysPerMode; ++k)
            para.HotKey[slot][k] = ini.ReadFloat(HotKeySection, HotKeyKey(slot, k), QStringLiteral("0"));
}

bool WriteHotKeyPara(const QString& fileName, const HotKeyParaStru& para)
{
    IniFile ini(ParaFilePath(fileName));
    // Every slot's keys are held in memory and saved once at EndUpdate.
    ini.BeginUpdate();
    for (int slot = 0; slot < ParaModeCount; ++slot)
        for (int k = 0; k < HotKeyParaStru::KeysPerMode; ++k)
            ini.WriteFloat(HotKeySection, HotKeyKey(slot, k), para.HotKey[slot][k]);
    return ini.EndUpdate();
}

void ReadDynamicPara(const QString& fileName, DynamicParaStru& para)
{
    ReadDynamicPara(IniFile(ParaFilePath(fileName)), para);
}

void ReadDynamicPara(const IniFile& ini, DynamicParaStru& para)
{
    for (int set = 0; set < DynamicParaStru::SetCount; ++set)
        for (int param = 0; param < DynamicParaStru::ParamCount; ++param)
            para.Value[param][set] = ini.ReadFloat(DynamicSection, DynamicKey(param, set), QStringLiteral("0"));
    const qint32 trigger = ini.ReadInteger(DynamicSection, QStringLiteral("DynamicTrigger"), 0);
    // A trigger outside 0..2 reads as 0.
    para.DynamicTrigger = (trigger >= 0 && trigger <= 2) ? trigger : 0;
}

bool WriteDynamicPara(const QString& fileName, const DynamicParaStru& para)
{
    IniFile ini(ParaFilePath(fileName));
    ini.BeginUpdate();
    // New keys are appended in loop order, so a new section lists all parameters of the first
    // setting before those of the next.
    for (int set = 0; set < DynamicParaStru::SetCount; ++set)
        for (int param = 0; param < DynamicParaStru::ParamCount; ++param)
            ini.WriteFloat(DynamicSection, DynamicKey(param, set), para.Value[param][set]);
    // The trigger is written as held, without the 0..2 check the read applies.
    ini.WriteInteger(DynamicSection, QStringLiteral("DynamicTrigger"), para.DynamicTrigger);
    return ini.EndUpdate();
}

void ReadScanPara(const QString& fileName, ScanParaStru& para)
{
    ReadScanPara(IniFile(ParaFilePath(fileName)), para);
}

void ReadScanPara(const IniFile& ini, ScanParaStru& para)
{
    for (int slot = 0; slot < ParaModeCount; ++slot)
        for (const ScanKey& key : ScanKeys)
            para.Mode[slot].*(key.field) = ini.ReadFloat(ScanSection, ModeKeyPrefix(slot) + QLatin1String(key.name),
                                                         QLatin1String(key.defaultText));
}

bool WriteScanPara(const QString& fileName, const ScanParaStru& para)
{
    IniFile ini(ParaFilePath(fileName));
    ini.BeginUpdate();
    for (int slot = 0; slot < ParaModeCount; ++slot)
        for (const ScanKey& key : ScanKeys)
            ini.WriteFloat(ScanSection, ModeKeyPrefix(slot) + QLatin1String(key.name), para.Mode[slot].*(key.field));
    return ini.EndUpdate();
}
