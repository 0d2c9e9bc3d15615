/*
 * Gives each parameter-file test a fresh temporary folder with IniPath pointing at syscfg.ini
 * inside it, and resets the shared parameter state and SetCurveLineWidthHook both before and after
 * each test so no test sees another's values. ReadBytes, WriteBytes and Lines let tests look at
 * files byte by byte. MakeTestTable and MakeBatteryTable build tables whose values differ from the
 * defaults, and ExpectSameTestHeader and ExpectSameBattery compare two tables field by field.
 */
#pragma once
// Shared pieces of the parameter-file tests: a fresh folder with IniPath in it, shared
// state reset around every test, and small file helpers.

#include "app/DataStru.h"
#include "app/FeatureParaStru.h"
#include "app/SystemParaFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>

#include <unistd.h>

// Readable failure messages for texts.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

inline QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    // An empty array if the file cannot be opened, the same as for an empty file.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

inline void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // ASSERT in a void helper leaves only this helper on failure; the calling test goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The lines of a file without their line ends.
inline QList<QByteArray> Lines(const QByteArray& bytes)
{
    // For a\r\nb\n the split gives "a\r", "b" and an empty last piece, which is dropped; then the
    // \r is chopped, leaving "a" and "b".
    QList<QByteArray> lines = bytes.split('\n');
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    for (QByteArray& line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    return lines;
}

// Permission bits do not stop the super-user, so tests of a read-only folder can only run
// for an ordinary user.
inline bool RunningAsSuperUser()
{
    return ::geteuid() == 0;
}

// A test table and a battery table with no default anywhere, and their comparisons.
inline TestParaStru MakeTestTable()
{
    // TestStepTotalIndex 2 is the index of the last of three rows; every Check flag is false
    // except CheckAutoTestRepeat.
    TestParaStru t;
    t.TestStepTotalIndex = 2;
    t.EditStepFromIndex = 1;
    t.EditStepToIndex = 2;
    t.CheckTestMode = false;
    t.TestModeIndex = 4;
    t.CheckSet = false;
    t.SetFrom = 2.5;
    t.SetTo = 7.25;
    t.CheckMAX = false;
    t.MAXFrom = 12;
    t.MAXTo = 13;
    t.CheckMIN = false;
    t.MINFrom = 0.5;
    t.MINTo = 0.75;
    t.CheckTestType = false;
    t.TestTypeIndex = 3;
    t.CheckDelay = false;
    t.DelayTime = 0.2;
    t.TestDBName = QStringLiteral("Line4");
    t.CheckAutoTestRepeat = true;
    // Nine texts per row; the SHORT row leaves its third cell empty.
    const char* rows[3][9] = {
        {"1", "CV", "12.000", "C", "1.0010", "1.100", "0.900", "0.500", "Pass"},
        {"2", "SHORT", "", "C", "9.9000", "10.000", "0.000", "1.000", "Fail"},
        {"3", "OFF", "0.000", "V", "0.0000", "0.100", "0.000", "2.000", "Pass"},
    };
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < TestGridColumns; ++c)
            t.Rows[r].Cell[c] = QString::fromUtf8(rows[r][c]);
    return t;
}

inline BatteryTestParaStru MakeBatteryTable()
{
    // RunTimeTotal is left to the code under test; the step count 3 matches the three rows filled
    // below.
    BatteryTestParaStru b;
    b.SafeVoltage = 10.5;
    b.RunTimeH = 2;
    b.RunTimeM = 30;
    b.RunTimeS = 15;
    b.RunCapacity = 1.25;
    b.CheckSafeVoltage = false;
    b.CheckRunTime = true;
    b.CheckRunCapacity = true;
    b.CheckSaveTime = false;
    b.CheckSaveStartVoltage = true;
    b.SaveTimeRate = 60;
    b.TestDBName = QStringLiteral("Cell7");
    b.TestStepTotal = 3;
    b.CheckTestRepeat = false;
    b.CheckCapacitor = true;
    b.CapVoltageStart = 40.5;
    b.CapVoltageStop = 12;
    b.Rows[0] = {QStringLiteral("1.000"), QStringLiteral("60.000")};
    b.Rows[1] = {QStringLiteral("2.500"), QStringLiteral("30.000")};
    b.Rows[2] = {QStringLiteral("0.500"), QStringLiteral("600.000")};
    return b;
}

inline void ExpectSameTestHeader(const TestParaStru& a, const TestParaStru& b)
{
    EXPECT_EQ(a.TestStepTotalIndex, b.TestStepTotalIndex);
    EXPECT_EQ(a.EditStepFromIndex, b.EditStepFromIndex);
    EXPECT_EQ(a.EditStepToIndex, b.EditStepToIndex);
    EXPECT_EQ(a.CheckTestMode, b.CheckTestMode);
    EXPECT_EQ(a.TestModeIndex, b.TestModeIndex);
    EXPECT_EQ(a.CheckSet, b.CheckSet);
    EXPECT_DOUBLE_EQ(a.SetFrom, b.SetFrom);
    EXPECT_DOUBLE_EQ(a.SetTo, b.SetTo);
    EXPECT_EQ(a.CheckMAX, b.CheckMAX);
    EXPECT_DOUBLE_EQ(a.MAXFrom, b.MAXFrom);
    EXPECT_DOUBLE_EQ(a.MAXTo, b.MAXTo);
    EXPECT_EQ(a.CheckMIN, b.CheckMIN);
    EXPECT_DOUBLE_EQ(a.MINFrom, b.MINFrom);
    EXPECT_DOUBLE_EQ(a.MINTo, b.MINTo);
    EXPECT_EQ(a.CheckTestType, b.CheckTestType);
    EXPECT_EQ(a.TestTypeIndex, b.TestTypeIndex);
    EXPECT_EQ(a.CheckDelay, b.CheckDelay);
    EXPECT_DOUBLE_EQ(a.DelayTime, b.DelayTime);
    EXPECT_EQ(a.TestDBName, b.TestDBName);
    EXPECT_EQ(a.CheckAutoTestRepeat, b.CheckAutoTestRepeat);
}

inline void ExpectSameBattery(const BatteryTestParaStru& a, const BatteryTestParaStru& b)
{
    EXPECT_DOUBLE_EQ(a.SafeVoltage, b.SafeVoltage);
    EXPECT_EQ(a.RunTimeH, b.RunTimeH);
    EXPECT_EQ(a.RunTimeM, b.RunTimeM);
    EXPECT_EQ(a.RunTimeS, b.RunTimeS);
    // Includes RunTimeTotal, which MakeBatteryTable does not set.
    EXPECT_EQ(a.RunTimeTotal, b.RunTimeTotal);
    EXPECT_DOUBLE_EQ(a.RunCapacity, b.RunCapacity);
    EXPECT_EQ(a.CheckSafeVoltage, b.CheckSafeVoltage);
    EXPECT_EQ(a.CheckRunTime, b.CheckRunTime);
    EXPECT_EQ(a.CheckRunCapacity, b.CheckRunCapacity);
    EXPECT_EQ(a.CheckSaveTime, b.CheckSaveTime);
    EXPECT_EQ(a.CheckSaveStartVoltage, b.CheckSaveStartVoltage);
    EXPECT_EQ(a.SaveTimeRate, b.SaveTimeRate);
    EXPECT_EQ(a.TestDBName, b.TestDBName);
    EXPECT_EQ(a.TestStepTotal, b.TestStepTotal);
    EXPECT_EQ(a.CheckTestRepeat, b.CheckTestRepeat);
    EXPECT_EQ(a.CheckCapacitor, b.CheckCapacitor);
    EXPECT_DOUBLE_EQ(a.CapVoltageStart, b.CapVoltageStart);
    EXPECT_DOUBLE_EQ(a.CapVoltageStop, b.CapVoltageStop);
    // Rows are compared only up to a's step count; later rows are ignored.
    for (int k = 0; k < a.TestStepTotal; ++k)
        EXPECT_EQ(a.Rows[k], b.Rows[k]) << "step " << k + 1;
}


class ParaFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A folder that could not be made stops the test before anything is written.
        ASSERT_TRUE(dir.isValid());
        ResetSharedState();
        ResetFeatureParaState();
        SetCurveLineWidthHook = nullptr;
        // Set after the resets, so every read and write of the test goes to the fresh folder.
        IniPath = dir.filePath(QStringLiteral("syscfg.ini"));
    }
    void TearDown() override
    {
        // Give the folder back its rights so that it can be removed.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The resets run again after the test so shared state does not leak into the next one.
        ResetSharedState();
        ResetFeatureParaState();
        SetCurveLineWidthHook = nullptr;
    }

    // Path inside the test folder; IniBytes is the current content of IniPath, empty when absent.
    QString Path(const QString& name) const { return dir.filePath(name); }
    QByteArray IniBytes() const { return ReadBytes(IniPath); }

    QTemporaryDir dir;
};
