// The feature sections: defaults, limits, round trips through the file, the rules of
// WriteProgramPara, and test schemes (*.Gng).
#include "app/FeatureParaFiles.h"
#include "app/IniFile.h"
#include "ParaTestSupport.h"

#include <functional>

namespace {

// Adds to the folder fixture a way to fill every feature section with non-default values and to
// read a single key back from IniPath.
class FeatureParaTest : public ParaFileTest {
protected:
    // Values that no default has, so that a key that is not read shows up.
    static void Scribble()
    {
        // 99 and "junk" appear in no default, so any key a reader fails to restore leaves a value
        // the checks catch.
        for (auto& mode : HotKeyPara.HotKey)
            mode.fill(99);
        for (auto& param : DynamicPara.Value)
            param.fill(99);
        DynamicPara.DynamicTrigger = 2;
        ScanPara.Mode.fill(ScanModeParaStru{99, 99, 99, 99});
        for (ProgramModeParaStru& mode : ProgramPara.Mode) {
            // A step index of 9 claims ten filled rows, so the read must also empty rows it no
            // longer counts.
            mode.ProgramStepTotalIndex = 9;
            mode.EditStepFromIndex = mode.EditStepToIndex = 3;
            mode.CheckSet = false;
            mode.SetFrom = mode.SetTo = 99;
            mode.GrdSet.fill(QStringLiteral("junk"));
            mode.GrdDelay.fill(QStringLiteral("junk"));
        }
        ProgramPara.CheckDelay = false;
        ProgramPara.DelayTime = 99;
        ProgramPara.RunListModeIndex = 2;
        TestPara = MakeTestTable();
        BatteryTestPara = MakeBatteryTable();
    }

    static QString Key(const QString& section, const QString& key)
    {
        // Returns <missing> when the key is absent, so a test can tell an absent key from an empty
        // value.
        return IniFile(IniPath).ReadWholeString(section, key, QStringLiteral("<missing>"));
    }
};

TEST_F(FeatureParaTest, EmptyFileGivesEveryDefault)
{
    // A file with one empty section: every key of every section is absent, so each reader falls
    // back to its default.
    WriteBytes(IniPath, "[ProgramPara]\n");
    Scribble();
    ReadHotKeyPara();
    ReadDynamicPara();
    ReadScanPara();
    ReadProgramPara();
    ReadTestPara();
    ReadBatteryTestPara();

    for (const auto& mode : HotKeyPara.HotKey)
        for (double value : mode)
            EXPECT_EQ(value, 0);
    for (const auto& param : DynamicPara.Value)
        for (double value : param)
            EXPECT_EQ(value, 0);
    EXPECT_EQ(DynamicPara.DynamicTrigger, 0);
    for (const ScanModeParaStru& scan : ScanPara.Mode) {
        EXPECT_DOUBLE_EQ(scan.Start, 0);
        EXPECT_DOUBLE_EQ(scan.Stop, 1);
        EXPECT_DOUBLE_EQ(scan.Step, 0.1);
        EXPECT_DOUBLE_EQ(scan.Delay, 1);
    }
    // One empty step per mode, delay ticked with 1 s, single-step run option.
    for (const ProgramModeParaStru& mode : ProgramPara.Mode) {
        EXPECT_EQ(mode.ProgramStepTotalIndex, 0);
        EXPECT_EQ(mode.EditStepFromIndex, 0);
        EXPECT_EQ(mode.EditStepToIndex, 0);
        EXPECT_TRUE(mode.CheckSet);
        EXPECT_DOUBLE_EQ(mode.SetFrom, 5);
        EXPECT_DOUBLE_EQ(mode.SetTo, 5);
        EXPECT_TRUE(mode.GrdSet[0].isEmpty());
        EXPECT_TRUE(mode.GrdDelay[0].isEmpty());
        // Scribble put "junk" in every row and claimed ten; the read resets the count to 0 and
        // clears the rows behind it.
        EXPECT_TRUE(mode.GrdSet[9].isEmpty()) << "steps beyond the count are emptied";
    }
    EXPECT_TRUE(ProgramPara.CheckDelay);
    EXPECT_DOUBLE_EQ(ProgramPara.DelayTime, 1);
    EXPECT_EQ(ProgramPara.RunListModeIndex, 0);

    TestParaStru defaults;
    ExpectSameTestHeader(TestPara, defaults);
    for (int column : StoredTestColumns)
        EXPECT_TRUE(TestPara.Rows[0].Cell[column].isEmpty());

    BatteryTestParaStru batteryDefaults;
    // The expected battery table has its first step with two empty cells, as the read leaves it.
    batteryDefaults.Rows[0] = {QString(), QString()};
    ExpectSameBattery(BatteryTestPara, batteryDefaults);
}

TEST_F(FeatureParaTest, StoredValuesAreLimitedWhenRead)
{
    struct Case {
        const char* section;
        const char* lines;
        std::function<double()> field;
        double expected;
    };
    // Values out of range are either clamped or dropped to the default: DynamicTrigger=3 becomes
    // 0, not 2, while step indexes are clamped to 199, an edit index to the step index, and the
    // battery count to between 1 and 200. A leading number such as 2.5A reads as 2.5 and abc as 0.
    // For RunTimeM=75 the minutes are cut to 59, so the total is 3600 + 3540 + 5 = 7145 s.
    const Case cases[] = {
        {"DynamicPara", "DynamicTrigger=3", [] { return DynamicPara.DynamicTrigger; }, 0},
        {"DynamicPara", "DynamicTrigger=-1", [] { return DynamicPara.DynamicTrigger; }, 0},
        {"DynamicPara", "DynamicTrigger=2", [] { return DynamicPara.DynamicTrigger; }, 2},
        {"DynamicPara", "LevelB2=2.5A", [] { return DynamicPara.Value[DynamicLevelB][1]; }, 2.5},
        {"HotKeyPara", "CR_HotKey8=abc", [] { return HotKeyPara.HotKey[2][7]; }, 0},
        {"ScanPara", "CW_Step=0.25", [] { return ScanPara.Mode[3].Step; }, 0.25},
        {"ProgramPara", "CC_ProgramStepTotalIndex=1000000", [] { return ProgramPara.Mode[1].ProgramStepTotalIndex; }, 199},
        {"ProgramPara", "CC_ProgramStepTotalIndex=-3", [] { return ProgramPara.Mode[1].ProgramStepTotalIndex; }, 0},
        {"ProgramPara", "CV_ProgramStepTotalIndex=4\nCV_EditStepToIndex=500", [] { return ProgramPara.Mode[0].EditStepToIndex; }, 4},
        {"ProgramPara", "RunListModeIndex=7", [] { return ProgramPara.RunListModeIndex; }, 0},
        {"ProgramPara", "RunListModeIndex=2", [] { return ProgramPara.RunListModeIndex; }, 2},
        {"TestPara", "TestStepTotalIndex=1000000", [] { return TestPara.TestStepTotalIndex; }, 199},
        {"TestPara", "TestStepTotalIndex=2\nEditStepFromIndex=-4", [] { return TestPara.EditStepFromIndex; }, 0},
        {"TestPara", "TestModeIndex=9", [] { return TestPara.TestModeIndex; }, 0},
        {"TestPara", "TestTypeIndex=-1", [] { return TestPara.TestTypeIndex; }, 0},
        {"BatteryTestPara", "TestStepTotal=0", [] { return BatteryTestPara.TestStepTotal; }, 1},
        {"BatteryTestPara", "TestStepTotal=1000000", [] { return BatteryTestPara.TestStepTotal; }, 200},
        {"BatteryTestPara", "SaveTimeRate=0", [] { return BatteryTestPara.SaveTimeRate; }, 1},
        {"BatteryTestPara", "RunTimeH=1\nRunTimeM=75\nRunTimeS=5", [] { return BatteryTestPara.RunTimeTotal; }, 3600 + 59 * 60 + 5},
    };
    for (const Case& c : cases) {
        // Reset per case, so a value left by an earlier case cannot satisfy a later one.
        ResetFeatureParaState();
        // E.g. the first case writes [DynamicPara], then DynamicTrigger=3.
        WriteBytes(IniPath, QByteArray("[") + c.section + "]\n" + c.lines + "\n");
        // All readers run for every case; field picks out the one value under test.
        ReadHotKeyPara();
        ReadDynamicPara();
        ReadScanPara();
        ReadProgramPara();
        ReadTestPara();
        ReadBatteryTestPara();
        EXPECT_DOUBLE_EQ(c.field(), c.expected) << c.section << ": " << c.lines;
    }
}

TEST_F(FeatureParaTest, HugeStepCountReadsTheLargestTable)
{
    // Keys are numbered from 1, so CV_GrdSet200, Grd7_200 and Grd0_200 are row 200, the last the
    // tables hold, and CV_GrdSet201 lies beyond it.
    QByteArray content = "[ProgramPara]\nCV_ProgramStepTotalIndex=1000000\nCV_GrdSet200=2.5\nCV_GrdSet201=9\n"
                         "[TestPara]\nTestStepTotalIndex=1000000\nGrd7_200=3\n"
                         "[BatteryTestPara]\nTestStepTotal=1000000\nGrd0_200=4\n";
    WriteBytes(IniPath, content);
    ReadProgramPara();
    ReadTestPara();
    ReadBatteryTestPara();
    EXPECT_EQ(ProgramPara.Mode[0].GrdSet[MaxProgramSteps - 1], QStringLiteral("2.5"));
    EXPECT_EQ(TestPara.Rows[MaxTestSteps - 1].Cell[7], QStringLiteral("3"));
    EXPECT_EQ(BatteryTestPara.Rows[MaxBatterySteps - 1][0], QStringLiteral("4"));

    // Writing back stores the cut counts, never more rows than the tables hold.
    ProgramTableMode = ModeCV;
    ASSERT_TRUE(WriteProgramPara());
    ASSERT_TRUE(WriteTestPara());
    ASSERT_TRUE(WriteBatteryTestPara());
    EXPECT_EQ(Key("ProgramPara", "CV_ProgramStepTotalIndex"), QStringLiteral("199"));
    EXPECT_EQ(Key("TestPara", "TestStepTotalIndex"), QStringLiteral("199"));
    EXPECT_EQ(Key("BatteryTestPara", "TestStepTotal"), QStringLiteral("200"));
    // A row beyond the stored count is neither read nor removed.
    EXPECT_EQ(Key("ProgramPara", "CV_GrdSet201"), QStringLiteral("9")) << "left as it was";
}

TEST_F(FeatureParaTest, SectionsRoundTripThroughTheFile)
{
    // "," is both running and claimed by the file, so every number is written with a comma.
    SysDecimal = PreSysDecimal = QStringLiteral(",");
    for (int slot = 0; slot < ParaModeCount; ++slot) {
        for (int k = 0; k < HotKeyParaStru::KeysPerMode; ++k)
            HotKeyPara.HotKey[slot][k] = slot * 10 + k + 0.125;
        ScanPara.Mode[slot] = ScanModeParaStru{slot + 0.5, slot + 10.0, 0.05, 2.5};
    }
    for (int param = 0; param < DynamicParaStru::ParamCount; ++param)
        for (int set = 0; set < DynamicParaStru::SetCount; ++set)
            DynamicPara.Value[param][set] = param * 100 + set + 0.001;
    DynamicPara.DynamicTrigger = 1;
    TestPara = MakeTestTable();
    BatteryTestPara = MakeBatteryTable();
    const HotKeyParaStru hotKeys = HotKeyPara;
    const DynamicParaStru dynamic = DynamicPara;
    const ScanParaStru scan = ScanPara;
    const TestParaStru test = TestPara;

    ASSERT_TRUE(WriteHotKeyPara());
    ASSERT_TRUE(WriteDynamicPara());
    ASSERT_TRUE(WriteScanPara());
    ASSERT_TRUE(WriteTestPara());
    ASSERT_TRUE(WriteBatteryTestPara());
    // Copied after the write, which sets RunTimeTotal from the hours, minutes and seconds: 2*3600
    // + 30*60 + 15 = 9015.
    const BatteryTestParaStru battery = BatteryTestPara;   // as the write left it
    EXPECT_EQ(battery.RunTimeTotal, 2 * 3600 + 30 * 60 + 15);
    EXPECT_EQ(Key("HotKeyPara", "CW_HotKey8"), QStringLiteral("37,125"));
    EXPECT_EQ(Key("DynamicPara", "Falling3"), QStringLiteral("502,001"));

    // Scribble first, so each value checked below must have come from the file.
    Scribble();
    ReadHotKeyPara();
    ReadDynamicPara();
    ReadScanPara();
    ReadTestPara();
    ReadBatteryTestPara();
    EXPECT_EQ(HotKeyPara.HotKey, hotKeys.HotKey);
    EXPECT_EQ(DynamicPara.Value, dynamic.Value);
    EXPECT_EQ(DynamicPara.DynamicTrigger, 1);
    for (int slot = 0; slot < ParaModeCount; ++slot) {
        EXPECT_DOUBLE_EQ(ScanPara.Mode[slot].Start, scan.Mode[slot].Start);
        EXPECT_DOUBLE_EQ(ScanPara.Mode[slot].Stop, scan.Mode[slot].Stop);
        EXPECT_DOUBLE_EQ(ScanPara.Mode[slot].Step, scan.Mode[slot].Step);
        EXPECT_DOUBLE_EQ(ScanPara.Mode[slot].Delay, scan.Mode[slot].Delay);
    }
    ExpectSameTestHeader(TestPara, test);
    ExpectSameBattery(BatteryTestPara, battery);
}

TEST_F(FeatureParaTest, ProgramTableModeZeroWritesNothing)
{
    const QByteArray before = "[ProgramPara]\nCV_ProgramStepTotalIndex=3\nCV_GrdSet1=1.000\n";
    WriteBytes(IniPath, before);
    ProgramTableMode = ModeCV;
    // ReadSystemPara leaves ProgramTableMode at 0, so the changed cell is not written and the file
    // keeps its bytes, while the call still reports success.
    ReadSystemPara();   // a freshly read file: no table on show
    ProgramPara.Mode[0].GrdSet[0] = QStringLiteral("changed");
    EXPECT_TRUE(WriteProgramPara());
    EXPECT_EQ(IniBytes(), before);
}

TEST_F(FeatureParaTest, WriteProgramParaStoresOnlyTheModeOnShow)
{
    // CC keys already in the file, with values unlike those in memory.
    WriteBytes(IniPath, "[ProgramPara]\nCC_ProgramStepTotalIndex=1\nCC_GrdSet1=7.000\nCC_GrdSet2=8.000\nCC_SetFrom=3\n");
    for (ProgramModeParaStru& mode : ProgramPara.Mode) {
        mode.ProgramStepTotalIndex = 0;
        mode.GrdSet[0] = QStringLiteral("1.500");
        mode.GrdDelay[0] = QStringLiteral("2.000");
        mode.SetFrom = 0.5;
    }
    ProgramPara.RunListModeIndex = 1;
    ProgramPara.DelayTime = 0.25;
    ProgramTableMode = ModeCR;
    // Only CR, the mode on show, is written: the CC lines keep the file's values, the shared keys
    // follow, then the CR keys, where step index 0 gives a single GrdSet1 and GrdDelay1 pair.
    ASSERT_TRUE(WriteProgramPara());

    const QList<QByteArray> expected = {
        "[ProgramPara]",   "CC_ProgramStepTotalIndex=1", "CC_GrdSet1=7.000", "CC_GrdSet2=8.000", "CC_SetFrom=3",
        "CheckDelay=1",    "DelayTime=0.25",             "RunListModeIndex=1",
        "CR_ProgramStepTotalIndex=0", "CR_EditStepFromIndex=0", "CR_EditStepToIndex=0", "CR_CheckSet=1",
        "CR_SetFrom=0.5",  "CR_SetTo=5",                 "CR_GrdSet1=1.500", "CR_GrdDelay1=2.000",
    };
    EXPECT_EQ(Lines(IniBytes()), expected);
}

TEST_F(FeatureParaTest, ShorterProgramLeavesOldRowsInTheFileUnread)
{
    ProgramTableMode = ModeCV;
    ProgramModeParaStru& cv = ProgramPara.Mode[0];
    // Ten steps written first, then five; the write of five leaves keys 6 to 10 in the file.
    cv.ProgramStepTotalIndex = 9;
    for (int n = 0; n < 10; ++n) {
        cv.GrdSet[n] = QStringLiteral("%1.000").arg(n + 1);
        cv.GrdDelay[n] = QStringLiteral("0.500");
    }
    ASSERT_TRUE(WriteProgramPara());
    cv.ProgramStepTotalIndex = 4;
    // Rows 1 to 5 get new values ending in .500.
    for (int n = 0; n < 5; ++n)
        cv.GrdSet[n] = QStringLiteral("%1.500").arg(n + 1);
    ASSERT_TRUE(WriteProgramPara());

    EXPECT_EQ(Key("ProgramPara", "CV_ProgramStepTotalIndex"), QStringLiteral("4"));
    EXPECT_EQ(Key("ProgramPara", "CV_GrdSet5"), QStringLiteral("5.500"));
    for (int n = 6; n <= 10; ++n) {
        EXPECT_EQ(Key("ProgramPara", QStringLiteral("CV_GrdSet%1").arg(n)), QStringLiteral("%1.000").arg(n));
        EXPECT_EQ(Key("ProgramPara", QStringLiteral("CV_GrdDelay%1").arg(n)), QStringLiteral("0.500"));
    }
    // Memory reset first, so a filled GrdSet[5] could only come from reading row 6 out of the
    // file.
    ProgramPara = ProgramParaStru{};
    ReadProgramPara();
    EXPECT_EQ(ProgramPara.Mode[0].ProgramStepTotalIndex, 4);
    // Row 5 holds the value of the second write.
    EXPECT_EQ(ProgramPara.Mode[0].GrdSet[4], QStringLiteral("5.500"));
    EXPECT_TRUE(ProgramPara.Mode[0].GrdSet[5].isEmpty());
}

TEST_F(FeatureParaTest, TestSchemeRoundTripKeepsResultColumns)
{
    const QString scheme = Path(QStringLiteral("line4.Gng"));
    TestPara = MakeTestTable();
    // Leading and trailing spaces are cut on writing, as TestDBName=Line4 below shows.
    TestPara.TestDBName = QStringLiteral("  Line4 ");
    // With a path, WriteTestPara writes a scheme file there and leaves IniPath alone.
    ASSERT_TRUE(WriteTestPara(scheme));

    const QByteArray bytes = ReadBytes(scheme);
    EXPECT_TRUE(bytes.startsWith("[TestPara]\n"));
    EXPECT_EQ(bytes.count('['), 1) << "a scheme holds only the TestPara section";
    // Keys are Grd<column>_<row>; columns 4 and 8 hold results.
    EXPECT_FALSE(bytes.contains("Grd4_")) << "results are never stored";
    EXPECT_FALSE(bytes.contains("Grd8_"));
    EXPECT_TRUE(bytes.contains("TestDBName=Line4\n"));
    EXPECT_FALSE(QFile::exists(IniPath)) << "the main file is not touched";

    // Another table is on screen, with results of its own; opening the scheme brings back
    // the header and the six stored columns and leaves the results as they are.
    TestParaStru onScreen = TestParaStru{};
    // Every cell on screen, results included, gets a text of its own so any column the read
    // overwrites shows.
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < TestGridColumns; ++c)
            onScreen.Rows[r].Cell[c] = QStringLiteral("screen%1%2").arg(r).arg(c);
    }
    // The overload reads into the given table instead of TestPara.
    ReadTestPara(scheme, onScreen);
    const TestParaStru saved = MakeTestTable();
    ExpectSameTestHeader(onScreen, saved);
    for (int r = 0; r < 3; ++r) {
        for (int c : StoredTestColumns)
            EXPECT_EQ(onScreen.Rows[r].Cell[c], saved.Rows[r].Cell[c]) << "row " << r + 1 << " column " << c;
        // Columns 4 and 8 are not in the scheme, so they keep the text that was on screen.
        EXPECT_EQ(onScreen.Rows[r].Cell[4], QStringLiteral("screen%1%2").arg(r).arg(4));
        EXPECT_EQ(onScreen.Rows[r].Cell[8], QStringLiteral("screen%1%2").arg(r).arg(8));
    }
}

TEST_F(FeatureParaTest, NumericCellsTakeTheRunningSeparator)
{
    // Columns 1 and 3 hold names and keep their dots; columns 2, 5, 6 and 7 are numbers.
    WriteBytes(IniPath, "[TestPara]\nGrd1_1=C.V\nGrd2_1=1.5\nGrd3_1=V.x\nGrd5_1=2.5\nGrd6_1=0.5\nGrd7_1=1.25\n"
                        "[ProgramPara]\nCC_GrdSet1=3.5\nCC_GrdDelay1=0.5\nCC_SetFrom=2.5\n"
                        "[BatteryTestPara]\nGrd0_1=1.5\nGrd1_1=60.5\nSafeVoltage=10.5\n");
    // The file claims "." and the program runs with ",": numeric cells are converted, while
    // SetFrom and SafeVoltage become doubles.
    PreSysDecimal = QStringLiteral(".");
    SysDecimal = QStringLiteral(",");
    ReadTestPara();
    ReadProgramPara();
    ReadBatteryTestPara();
    const std::array<QString, TestGridColumns>& cells = TestPara.Rows[0].Cell;
    EXPECT_EQ(cells[1], QStringLiteral("C.V")) << "names are taken as they are";
    EXPECT_EQ(cells[3], QStringLiteral("V.x"));
    EXPECT_EQ(cells[2], QStringLiteral("1,5"));
    EXPECT_EQ(cells[5], QStringLiteral("2,5"));
    EXPECT_EQ(cells[6], QStringLiteral("0,5"));
    EXPECT_EQ(cells[7], QStringLiteral("1,25"));
    EXPECT_EQ(ProgramPara.Mode[1].GrdSet[0], QStringLiteral("3,5"));
    EXPECT_EQ(ProgramPara.Mode[1].GrdDelay[0], QStringLiteral("0,5"));
    EXPECT_DOUBLE_EQ(ProgramPara.Mode[1].SetFrom, 2.5);
    EXPECT_EQ(BatteryTestPara.Rows[0][0], QStringLiteral("1,5"));
    EXPECT_EQ(BatteryTestPara.Rows[0][1], QStringLiteral("60,5"));
    EXPECT_DOUBLE_EQ(BatteryTestPara.SafeVoltage, 10.5);
}

} // namespace
