#pragma once
// Whole configurations (*.Par, a byte copy of syscfg.ini) and the writes of the
// parameter file at shutdown. No dialogs and no windows here: the callers pick the file
// names, show what went wrong, and apply the values read to their windows.

#include <QString>

class IniFile;

// Copies source over target byte for byte (through a temporary file in the target's
// folder when possible, so the old target survives a failed copy). Copying a file onto
// itself changes nothing and succeeds. False when source cannot be read (or is larger
// than a parameter file can be) or target cannot be written.
bool CopyFileReplacing(const QString& source, const QString& target);

// When the separator of the running system differs from the one the file was written
// with, rewrites every section holding numbers (SystemPara, HotKeyPara, DynamicPara,
// ScanPara, the programs of all four modes, and BatteryTestPara when present) from memory
// so that they carry the current separator. True when nothing was needed or all writes
// succeeded.
bool RewriteAllOnSeparatorChange();

// Step 4 of the shutdown: the rewrite above, then WriteProgramPara, WriteTestPara and,
// when every number section now carries the current separator, WriteSysDecimalPara.
// False when any write failed (a read-only program folder).
bool WriteParaAtShutdown();

// Saves the whole configuration: writes the program table on show, the test table and
// the separator (after the rewrite above when the separators differ) and copies IniPath
// to target, replacing it. Returns whether the copy succeeded.
bool SaveConfiguration(const QString& target);

// Reads, in this order, SystemPara, HotKeyPara, DynamicPara, ScanPara, ProgramPara and
// TestPara from IniPath: the start-up reads and the re-read after opening a configuration.
void ReadAllParaSections();
// The same from a file already parsed: the whole configuration with one parse.
void ReadAllParaSections(const IniFile& file);

// Opens a whole configuration: copies source over IniPath and re-reads, in this order,
// the separator it was written with, SystemPara, HotKeyPara, DynamicPara, ScanPara,
// ProgramPara and TestPara. The caller then applies them to its windows (SetDynamicPara,
// SetLoadOperationMode with the mode read). When the copy fails nothing is re-read and
// false is returned, so that the caller can tell the operator.
bool OpenConfiguration(const QString& source);
