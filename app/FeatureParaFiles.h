#pragma once
// Reading and writing the feature sections of the parameter file. Every routine works on
// a record (the shared one unless another is given) and on a file (IniPath when the name
// is empty); none touches a window. Reads apply the defaults and limits of each key;
// writes return false when the file did not take the values (read-only file or folder).
//
// Each reader also takes a file already parsed, so that reading several sections parses
// the file once.
//
// Tables are cut to their sizes: 200 program steps per mode, 200 test steps, 200 battery
// steps; a larger stored count reads as the largest table, a smaller one as one row.

#include "app/FeatureParaStru.h"

#include <QString>

class IniFile;

void ReadHotKeyPara(const QString& fileName = QString(), HotKeyParaStru& para = HotKeyPara);
void ReadHotKeyPara(const IniFile& file, HotKeyParaStru& para = HotKeyPara);
bool WriteHotKeyPara(const QString& fileName = QString(), const HotKeyParaStru& para = HotKeyPara);

void ReadDynamicPara(const QString& fileName = QString(), DynamicParaStru& para = DynamicPara);
void ReadDynamicPara(const IniFile& file, DynamicParaStru& para = DynamicPara);
bool WriteDynamicPara(const QString& fileName = QString(), const DynamicParaStru& para = DynamicPara);

void ReadScanPara(const QString& fileName = QString(), ScanParaStru& para = ScanPara);
void ReadScanPara(const IniFile& file, ScanParaStru& para = ScanPara);
bool WriteScanPara(const QString& fileName = QString(), const ScanParaStru& para = ScanPara);

// All four modes' programs and the run options. Step texts pass through ToSysDecimal;
// steps beyond the stored count are emptied.
void ReadProgramPara(const QString& fileName = QString(), ProgramParaStru& para = ProgramPara);
void ReadProgramPara(const IniFile& file, ProgramParaStru& para = ProgramPara);
// Writes the run options and the program of mode ProgramTableMode only (the window first
// stores the grid on show into that mode's slot). With ProgramTableMode 0 (nothing shown
// since the file was read) it writes nothing, so a freshly read file is not overwritten.
// The other modes' keys stay as they are; keys of steps beyond the count stay in the file.
bool WriteProgramPara(const QString& fileName = QString(), const ProgramParaStru& para = ProgramPara);
// Writes the run options and the programs of all four modes from memory. Used when every
// number in the file must be rewritten with the running system's separator.
bool WriteProgramParaAllModes(const QString& fileName = QString(), const ProgramParaStru& para = ProgramPara);

// The test table: header values and the stored columns 1, 2, 3, 5, 6, 7 of each step
// (2, 5, 6, 7 through ToSysDecimal). The result columns 4 and 8 are never touched.
// Also the whole content of a *.Gng scheme file.
void ReadTestPara(const QString& fileName = QString(), TestParaStru& para = TestPara);
void ReadTestPara(const IniFile& file, TestParaStru& para = TestPara);
bool WriteTestPara(const QString& fileName = QString(), const TestParaStru& para = TestPara);

// The battery section. Both recompute RunTimeTotal; the write stores TestDBName trimmed.
void ReadBatteryTestPara(const QString& fileName = QString(), BatteryTestParaStru& para = BatteryTestPara);
void ReadBatteryTestPara(const IniFile& file, BatteryTestParaStru& para = BatteryTestPara);
bool WriteBatteryTestPara(const QString& fileName = QString(), BatteryTestParaStru& para = BatteryTestPara);
