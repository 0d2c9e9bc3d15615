#pragma once
// Reading and writing the SystemPara section of the parameter file, the decimal
// separator bookkeeping, and the choice of the interface language.
// An empty file name means IniPath.

#include <QLocale>
#include <QString>

#include <functional>

class IniFile;

void ReadSystemPara(const QString& fileName = QString());
// The same reads from a file already parsed (several sections, one parse).
void ReadSystemPara(const IniFile& file);
void ReadSysDecimalPara(const IniFile& file, const QLocale& systemLocale = QLocale::system());
quint8 GetSysLanguage(const IniFile& file, const QLocale& systemLocale = QLocale::system());
void ReadPreSysDecimal(const IniFile& file);
void WriteSystemPara(const QString& fileName = QString());
void ReadSysDecimalPara(const QString& fileName = QString(), const QLocale& systemLocale = QLocale::system());
void WriteSysDecimalPara(const QString& fileName = QString());
// 0 Chinese, 1 English: from AutoDetectLanguage/ManualLanguage in the file, and when
// auto-detecting, Chinese only for a Chinese (China) system locale.
quint8 GetSysLanguage(const QString& fileName = QString(), const QLocale& systemLocale = QLocale::system());

// Reads only PreSysDecimal from the file ("." when missing, empty or unusable); the
// running system's SysDecimal stays as it is. Used when another file is opened.
void ReadPreSysDecimal(const QString& fileName = QString());

// Variants that report whether the file took the values (false for a read-only file or
// folder). The plain routines above ignore the result, as their callers do.
bool WriteSystemParaChecked(const QString& fileName = QString());
bool WriteSysDecimalParaChecked(const QString& fileName = QString());

// Called by ReadSystemPara with the CurveLineWidth just read, so that the main window
// can apply it to the monitor curves (SetCurveLineWidth). Empty by default.
extern std::function<void(int lineWidth)> SetCurveLineWidthHook;

// Gives the port to use when the file names none (a first start). Without one the
// first USB serial adapter's usual name, /dev/ttyUSB0, is used.
extern std::function<QString()> DefaultCommPortHook;
QString DefaultCommPortName();

// The file that a routine works on: fileName, or IniPath when it is empty.
QString ParaFilePath(const QString& fileName);

// True when text can serve as a decimal separator: one or two characters, none of them a
// digit, letter, sign, blank or control character. Anything else would corrupt every
// number it is substituted into.
bool IsUsableDecimalSeparator(const QString& text);
