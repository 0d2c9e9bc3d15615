#pragma once
// Test schemes (*.Gng): files holding only the TestPara section.
//
// A scheme carries no note of the decimal separator it was written with, and schemes
// travel between machines: one written on a system with "," holds "1,5" and "1,500". The
// numbers of the file tell which separator it uses, and the scheme is read as written
// with that one, so its values survive the move.

#include <QString>

class IniFile;
struct TestParaStru;

// The separator the scheme's numbers use: "," when they show commas and no points, "."
// when they show points and no commas, otherwise (no decimals, or both) the separator
// the parameter file was written with (PreSysDecimal).
QString TestSchemeDecimal(const QString& path);
QString TestSchemeDecimal(const IniFile& file);
// Reads the scheme into `para` (as ReadTestPara, with the scheme's own separator). False,
// with `para` untouched, when the file could not be read (missing, not a regular file,
// over the size of a parameter file, no permission).
bool ReadTestScheme(const QString& path, TestParaStru& para);
// Writes the section into the scheme; the previous file stays whole until the new one is
// complete (IniFile saves through a temporary file). False when the file was not written.
bool WriteTestScheme(const QString& path, const TestParaStru& para);
