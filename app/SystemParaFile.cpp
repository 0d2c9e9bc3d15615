/*
 * Moves the SystemPara section of the parameter file into and out of the global SystemPara record,
 * LoadStatus.Mode and the decimal-separator globals, and picks the interface language from the
 * same section. Each routine taking a file name opens IniFile on ParaFilePath and forwards to an
 * overload taking a parsed IniFile, so several sections can share one parse. The Modes table,
 * walked through member pointers, gives the reader and the writer the same per-mode keys in the
 * same order. After a read, SetCurveLineWidthHook passes the line width on.
 */
#include "app/SystemParaFile.h"

#include "app/DataStru.h"
#include "app/IniFile.h"

#include <algorithm>

// While empty, ReadSystemPara skips the call.
std::function<void(int lineWidth)> SetCurveLineWidthHook;

namespace {

const QString Section = QStringLiteral("SystemPara");

// One operation mode's keys: prefix joined to a knob name gives keys such as CV_MAX, knob points
// at that mode's member of SystemParaStru, and maxDefault is the text default of its MAX key.
struct ModeKeys {
    const char* prefix;
    ModeKnobPara SystemParaStru::*knob;
    const char* maxDefault;
};

// The modes in file order with the default of their MAX key.
constexpr ModeKeys Modes[] = {
    {"CV_", &SystemParaStru::CV, "120"},
    {"CC_", &SystemParaStru::CC, "30"},
    {"CR_", &SystemParaStru::CR, "300"},
    {"CW_", &SystemParaStru::CW, "150"},
};

// For prefix CC_ and name DirectKey this gives CC_DirectKey.
QString Key(const char* prefix, const char* name)
{
    return QLatin1String(prefix) + QLatin1String(name);
}

} // namespace

QString ParaFilePath(const QString& fileName)
{
    return fileName.isEmpty() ? IniPath : fileName;
}

bool IsUsableDecimalSeparator(const QString& text)
{
    // Example: "," passes, while ", " fails on its blank and "1," fails on its digit.
    if (text.isEmpty() || text.size() > 2)
        return false;
    for (QChar c : text) {
        if (c.isLetterOrNumber() || c.isSpace() || c.category() == QChar::Other_Control || c == QLatin1Char('+')
            || c == QLatin1Char('-'))
            return false;
    }
    return true;
}

std::function<QString()> DefaultCommPortHook;

QString DefaultCommPortName()
{
    // An empty answer from the hook falls back to the same name as having no hook.
    const QString port = DefaultCommPortHook ? DefaultCommPortHook() : QString();
    return port.isEmpty() ? QStringLiteral("/dev/ttyUSB0") : port;
}

void ReadSystemPara(const QString& fileName)
{
    ReadSystemPara(IniFile(ParaFilePath(fileName)));
}

void ReadSystemPara(const IniFile& ini)
{
    SystemParaStru& para = SystemPara;

    // The port text is read whole: device paths are often longer than a text read allows.
    para.CommPort = ini.HasKey(Section, QStringLiteral("CommPort"))
        ? ini.ReadWholeString(Section, QStringLiteral("CommPort"), QString())
        : DefaultCommPortName();
    para.CommBaud = ini.ReadInteger(Section, QStringLiteral("CommBaud"), 9600);
    para.CommParity = quint8(ini.ReadInteger(Section, QStringLiteral("CommParity"), 0));
    para.LoadAddress = quint8(ini.ReadInteger(Section, QStringLiteral("LoadAddress"), 1));

    // Any other stored number, including a garbled one, makes the mode CC.
    const qint32 mode = ini.ReadInteger(Section, QStringLiteral("OperationMode"), ModeCC);
    LoadStatus.Mode = (mode == ModeCV || mode == ModeCR || mode == ModeCW) ? quint8(mode) : quint8(ModeCC);

    para.AutoDetectLanguage = ini.ReadBool(Section, QStringLiteral("AutoDetectLanguage"), true) ? 1 : 0;
    para.ManualLanguage = ini.ReadInteger(Section, QStringLiteral("ManualLanguage"), 0);
    // A rate below 0.02, zero or negative, is raised to 0.02; the line width is held to 1 … 100,
    // so 0 becomes 1 and 250 becomes 100.
    para.CurveTrackRate = std::max(0.02, ini.ReadFloat(Section, QStringLiteral("CurveTrackRate"), QStringLiteral("0.02")));
    para.CurveLineWidth = std::clamp(ini.ReadInteger(Section, QStringLiteral("CurveLineWidth"), 1), 1, 100);

    // The same four keys are read for each mode; only MAX has a per-mode default, while the step
    // sizes default to 0.01, 1 and 0.01.
    for (const ModeKeys& m : Modes) {
        ModeKnobPara& knob = para.*(m.knob);
        knob.DirectKey = ini.ReadFloat(Section, Key(m.prefix, "DirectKey"), QStringLiteral("0.01"));
        knob.PageUpDown = ini.ReadFloat(Section, Key(m.prefix, "PageUpDown"), QStringLiteral("1"));
        knob.MouseScroll = ini.ReadFloat(Section, Key(m.prefix, "MouseScroll"), QStringLiteral("0.01"));
        knob.MAX = ini.ReadFloat(Section, Key(m.prefix, "MAX"), QLatin1String(m.maxDefault));
    }

    // A freshly read file must not be overwritten by the program table on show.
    ProgramTableMode = 0;

    // The hook is called last, so it sees the width after clamping.
    if (SetCurveLineWidthHook)
        SetCurveLineWidthHook(para.CurveLineWidth);
}

bool WriteSystemParaChecked(const QString& fileName)
{
    IniFile ini(ParaFilePath(fileName));
    const SystemParaStru& para = SystemPara;
    // All writes are batched until EndUpdate, whose result is returned to tell the caller whether
    // the file took the values.
    ini.BeginUpdate();
    ini.WriteString(Section, QStringLiteral("CommPort"), para.CommPort);
    ini.WriteInteger(Section, QStringLiteral("CommBaud"), para.CommBaud);
    ini.WriteInteger(Section, QStringLiteral("CommParity"), para.CommParity);
    ini.WriteInteger(Section, QStringLiteral("LoadAddress"), para.LoadAddress);
    // The mode is written from LoadStatus, where ReadSystemPara puts it, not from SystemPara.
    ini.WriteInteger(Section, QStringLiteral("OperationMode"), LoadStatus.Mode);
    ini.WriteBool(Section, QStringLiteral("AutoDetectLanguage"), para.AutoDetectLanguage != 0);
    ini.WriteInteger(Section, QStringLiteral("ManualLanguage"), para.ManualLanguage);
    ini.WriteFloat(Section, QStringLiteral("CurveTrackRate"), para.CurveTrackRate);
    ini.WriteInteger(Section, QStringLiteral("CurveLineWidth"), para.CurveLineWidth);
    for (const ModeKeys& m : Modes) {
        const ModeKnobPara& knob = para.*(m.knob);
        ini.WriteFloat(Section, Key(m.prefix, "DirectKey"), knob.DirectKey);
        ini.WriteFloat(Section, Key(m.prefix, "PageUpDown"), knob.PageUpDown);
        ini.WriteFloat(Section, Key(m.prefix, "MouseScroll"), knob.MouseScroll);
        ini.WriteFloat(Section, Key(m.prefix, "MAX"), knob.MAX);
    }
    return ini.EndUpdate();
}

void WriteSystemPara(const QString& fileName)
{
    WriteSystemParaChecked(fileName);
}

void ReadPreSysDecimal(const QString& fileName)
{
    ReadPreSysDecimal(IniFile(ParaFilePath(fileName)));
}

void ReadPreSysDecimal(const IniFile& ini)
{
    // Falls back to "." both when the key is missing and when the stored text cannot serve as a
    // separator, such as a stored "1".
    const QString stored = ini.ReadString(Section, QStringLiteral("PreSysDecimal"), QStringLiteral("."));
    PreSysDecimal = IsUsableDecimalSeparator(stored) ? stored : QStringLiteral(".");
}

void ReadSysDecimalPara(const QString& fileName, const QLocale& systemLocale)
{
    ReadSysDecimalPara(IniFile(ParaFilePath(fileName)), systemLocale);
}

void ReadSysDecimalPara(const IniFile& ini, const QLocale& systemLocale)
{
    ReadPreSysDecimal(ini);

    // Only the first two characters of the locale's separator are checked and kept.
    const QString system = systemLocale.decimalPoint().left(2);
    SysDecimal = IsUsableDecimalSeparator(system) ? system : QStringLiteral(".");
}

bool WriteSysDecimalParaChecked(const QString& fileName)
{
    IniFile ini(ParaFilePath(fileName));
    if (!ini.WriteString(Section, QStringLiteral("PreSysDecimal"), SysDecimal))
        return false;   // the file still carries the old separator, and so must the reader
    // From here on the file and the program share one separator, so ToSysDecimal returns texts
    // unchanged.
    PreSysDecimal = SysDecimal;
    return true;
}

void WriteSysDecimalPara(const QString& fileName)
{
    WriteSysDecimalParaChecked(fileName);
}

quint8 GetSysLanguage(const QString& fileName, const QLocale& systemLocale)
{
    return GetSysLanguage(IniFile(ParaFilePath(fileName)), systemLocale);
}

quint8 GetSysLanguage(const IniFile& ini, const QLocale& systemLocale)
{
    // The default of 1 makes a file without the key auto-detect.
    const bool autoDetect = ini.ReadInteger(Section, QStringLiteral("AutoDetectLanguage"), 1) != 0;
    if (autoDetect) {
        const bool chineseChina =
            systemLocale.language() == QLocale::Chinese && systemLocale.territory() == QLocale::China;
        // A Chinese locale of another territory, such as Taiwan, gives 1.
        return chineseChina ? 0 : 1;
    }
    // Any nonzero ManualLanguage, 2 included, gives 1.
    return ini.ReadInteger(Section, QStringLiteral("ManualLanguage"), 0) != 0 ? 1 : 0;
}
