/*
 * Reads and writes test scheme files, working out which decimal separator a scheme's numbers were
 * written with. TestSchemeDecimal gathers the number texts of the TestPara section and votes
 * between comma and point. ReadTestScheme lends that separator to PreSysDecimal only while
 * ReadTestPara runs, then puts the old one back.
 */
#include "autotest/TestSchemeFile.h"

#include "app/DataStru.h"
#include "app/FeatureParaFiles.h"
#include "app/IniFile.h"

#include <QRegularExpression>

#include <algorithm>

QString TestSchemeDecimal(const QString& path)
{
    return TestSchemeDecimal(IniFile(path));
}

QString TestSchemeDecimal(const IniFile& ini)
{
    const QString section = QStringLiteral("TestPara");
    QStringList numbers;
    for (const char* key : {"SetFrom", "SetTo", "MAXFrom", "MAXTo", "MINFrom", "MINTo", "DelayTime"})
        numbers << ini.ReadString(section, QString::fromLatin1(key), QString());
    // The stored last-step index becomes a step count within 1 … MaxTestSteps: an index of 4 reads
    // keys Grd2_1 … Grd7_5, the set, max, min and delay cells of steps 1 to 5.
    const int steps = std::clamp(ini.ReadInteger(section, QStringLiteral("TestStepTotalIndex"), 0), 0, MaxTestSteps - 1) + 1;
    for (int n = 1; n <= steps; ++n)
        for (int column : {2, 5, 6, 7})
            numbers << ini.ReadString(section, QStringLiteral("Grd%1_%2").arg(column).arg(n), QString());

    static const QRegularExpression withComma(QStringLiteral("^\\s*[-+]?\\d*,\\d+"));
    static const QRegularExpression withPoint(QStringLiteral("^\\s*[-+]?\\d*\\.\\d+"));
    bool commas = false;
    bool points = false;
    for (const QString& text : numbers) {
        commas = commas || withComma.match(text).hasMatch();
        points = points || withPoint.match(text).hasMatch();
    }
    // Only an unmixed vote decides: "1,5" beside "2" gives ","; "1,5" beside "2.5" falls back to
    // PreSysDecimal.
    if (commas && !points)
        return QStringLiteral(",");
    if (points && !commas)
        return QStringLiteral(".");
    return PreSysDecimal;
}

bool ReadTestScheme(const QString& path, TestParaStru& para)
{
    const IniFile ini(path);
    if (!ini.Loaded())
        return false;
    const QString fileDecimal = TestSchemeDecimal(ini);
    const QString saved = PreSysDecimal;
    // ReadTestPara parses with the file's separator; restoring the global afterwards keeps other
    // reads of the parameter file on their own.
    PreSysDecimal = fileDecimal;
    ReadTestPara(ini, para);
    PreSysDecimal = saved;
    return true;
}

bool WriteTestScheme(const QString& path, const TestParaStru& para)
{
    return WriteTestPara(path, para);
}
