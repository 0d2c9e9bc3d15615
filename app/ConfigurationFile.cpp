#include "app/ConfigurationFile.h"

#include "app/DataStru.h"
#include "app/FeatureParaFiles.h"
#include "app/IniFile.h"
#include "app/SystemParaFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

bool SeparatorsDiffer()
{
    return PreSysDecimal != SysDecimal;
}

// Battery values live in the battery window's record only while it is open; at other
// times the file is their only copy, so the section is converted through a scratch record.
bool RewriteBatteryTestSection()
{
    if (!IniFile(IniPath).HasSection(QStringLiteral("BatteryTestPara")))
        return true;
    BatteryTestParaStru converted;
    ReadBatteryTestPara(IniPath, converted);
    return WriteBatteryTestPara(IniPath, converted);
}

} // namespace

bool CopyFileReplacing(const QString& source, const QString& target)
{
    const QFileInfo sourceInfo(source);
    if (!sourceInfo.isFile() || sourceInfo.size() > IniFile::MaxFileBytes)
        return false;
    const QFileInfo targetInfo(target);
    if (targetInfo.exists() && sourceInfo.canonicalFilePath() == targetInfo.canonicalFilePath())
        return true;

    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = in.read(IniFile::MaxFileBytes + 1);
    if (in.error() != QFileDevice::NoError || bytes.size() > IniFile::MaxFileBytes)
        return false;

    QSaveFile out(target);
    out.setDirectWriteFallback(true);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    if (out.write(bytes) != bytes.size()) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

bool RewriteAllOnSeparatorChange()
{
    if (!SeparatorsDiffer())
        return true;
    bool ok = WriteSystemParaChecked();
    ok = WriteHotKeyPara() && ok;
    ok = WriteDynamicPara() && ok;
    ok = WriteScanPara() && ok;
    // Only the table on show is written otherwise; the other modes' steps and batch values
    // would keep the old separator and read as 0 once the file claims the new one.
    ok = WriteProgramParaAllModes() && ok;
    ok = RewriteBatteryTestSection() && ok;
    return ok;
}

bool WriteParaAtShutdown()
{
    const bool converted = RewriteAllOnSeparatorChange();
    bool ok = WriteProgramPara();
    ok = WriteTestPara() && ok;
    // Claim the new separator only when every number in the file carries it.
    if (converted)
        ok = WriteSysDecimalParaChecked() && ok;
    return converted && ok;
}

bool SaveConfiguration(const QString& target)
{
    // The copy must be readable on its own: its numbers and PreSysDecimal must agree.
    WriteParaAtShutdown();
    return CopyFileReplacing(IniPath, target);
}

bool OpenConfiguration(const QString& source)
{
    if (!CopyFileReplacing(source, IniPath))
        return false;
    // The copy may come from a machine with another separator: read the one it names.
    const IniFile file(IniPath);
    ReadPreSysDecimal(file);
    ReadAllParaSections(file);
    return true;
}

void ReadAllParaSections()
{
    ReadAllParaSections(IniFile(IniPath));
}

void ReadAllParaSections(const IniFile& file)
{
    ReadSystemPara(file);
    ReadHotKeyPara(file);
    ReadDynamicPara(file);
    ReadScanPara(file);
    ReadProgramPara(file);
    ReadTestPara(file);
}
