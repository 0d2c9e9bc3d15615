// The SystemPara section: defaults of a fresh start, limits, the keys written and their
// order, the decimal separator bookkeeping and the language choice.
#include "app/IniFile.h"
#include "ParaTestSupport.h"

#include <functional>

namespace {

class SystemParaTest : public ParaFileTest {};

// ProgramTableMode is set to 3 first so that the check below shows a read with no stored file puts
// it back to 0. The hook stands in for whatever applies the curve line width; the read must call
// it with the width it settled on, 1 here.
TEST_F(SystemParaTest, FreshStartRunsWithDefaultsAndCreatesNoFile)
{
    ProgramTableMode = 3;
    int appliedWidth = 0;
    SetCurveLineWidthHook = [&](int width) { appliedWidth = width; };
    ReadSystemPara();

    EXPECT_EQ(SystemPara.CommPort, QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(SystemPara.CommBaud, 9600);
    EXPECT_EQ(SystemPara.CommParity, 0);
    EXPECT_EQ(SystemPara.LoadAddress, 1);
    EXPECT_EQ(LoadStatus.Mode, ModeCC);
    EXPECT_EQ(SystemPara.AutoDetectLanguage, 1);
    EXPECT_EQ(SystemPara.ManualLanguage, 0);
    EXPECT_DOUBLE_EQ(SystemPara.CurveTrackRate, 0.02);
    EXPECT_EQ(SystemPara.CurveLineWidth, 1);
    // Indexing by mode - 1 relies on ModeCV being 1 and the four modes running CV, CC, CR, CW. The
    // write test's key order and its maxima of 120, 30, 300 and 150 agree with this.
    const double maxima[] = {120, 30, 300, 150};
    for (int mode = ModeCV; mode <= ModeCW; ++mode) {
        const ModeKnobPara& knob = SystemPara.knob(mode);
        EXPECT_DOUBLE_EQ(knob.DirectKey, 0.01);
        EXPECT_DOUBLE_EQ(knob.PageUpDown, 1);
        EXPECT_DOUBLE_EQ(knob.MouseScroll, 0.01);
        EXPECT_DOUBLE_EQ(knob.MAX, maxima[mode - 1]);
    }
    EXPECT_EQ(ProgramTableMode, 0);
    EXPECT_EQ(appliedWidth, 1);
    // Reading alone must not create the file; only the write functions do.
    EXPECT_FALSE(QFile::exists(IniPath));
}

TEST_F(SystemParaTest, StoredValuesAreLimitedWhenRead)
{
    struct Case {
        const char* key;
        const char* stored;
        std::function<double()> field;
        double expected;
    };
    auto mode = [] { return double(LoadStatus.Mode); };
    auto rate = [] { return SystemPara.CurveTrackRate; };
    auto width = [] { return double(SystemPara.CurveLineWidth); };
    // An OperationMode outside 1..4 ("7", "0", "-1") falls back to 2, the fresh-start ModeCC. A
    // CurveTrackRate of "0.001" or "abc" falls back to 0.02. CurveLineWidth is held to 1..100, so
    // 250 reads as 100 and 0 or -5 as 1. Unlike those, a knob value that does not parse reads as 0
    // rather than its default of 30. A trailing unit, as in "0.5W", is ignored.
    const Case cases[] = {
        {"OperationMode", "7", mode, 2},        {"OperationMode", "0", mode, 2},
        {"OperationMode", "-1", mode, 2},       {"OperationMode", "1", mode, 1},
        {"OperationMode", "3", mode, 3},        {"OperationMode", "4", mode, 4},
        {"CurveTrackRate", "0.001", rate, 0.02}, {"CurveTrackRate", "abc", rate, 0.02},
        {"CurveTrackRate", "0.5", rate, 0.5},   {"CurveLineWidth", "250", width, 100},
        {"CurveLineWidth", "0", width, 1},      {"CurveLineWidth", "-5", width, 1},
        {"CurveLineWidth", "50", width, 50},    {"CC_MAX", "not a number", [] { return SystemPara.CC.MAX; }, 0},
        {"CW_MouseScroll", "0.5W", [] { return SystemPara.CW.MouseScroll; }, 0.5},
        {"CommBaud", "115200", [] { return double(SystemPara.CommBaud); }, 115200},
    };
    for (const Case& c : cases) {
        // Each case starts from reset state so a value read in the previous case cannot pass for
        // this one. IniPath is set again after the reset so the read finds this case's file.
        ResetSharedState();
        IniPath = dir.filePath(QStringLiteral("syscfg.ini"));
        // The file holds only the key under test; every other field keeps its default.
        WriteBytes(IniPath, QByteArray("[SystemPara]\n") + c.key + "=" + c.stored + "\n");
        ReadSystemPara();
        EXPECT_DOUBLE_EQ(c.field(), c.expected) << c.key << "=" << c.stored;
    }
}

TEST_F(SystemParaTest, LongPortPathIsReadWhole)
{
    // The path is long and holds spaces and parentheses, and it must come back untruncated.
    const QString port = QStringLiteral("/dev/serial/by-id/usb-Prolific_Technology_Inc._USB-Serial_Controller-if00-port0 (USB)");
    SystemPara.CommPort = port;
    WriteSystemPara();
    // The struct is cleared before the read, so a matching port can only have come from the file.
    SystemPara = SystemParaStru{};
    ReadSystemPara();
    EXPECT_EQ(SystemPara.CommPort, port);
}

TEST_F(SystemParaTest, WriteStoresEveryKeyButSeparatorInOrder)
{
    // With both separators ",", every number is written with a comma ("CurveTrackRate=0,02").
    // PreSysDecimal itself is not among the written keys.
    SysDecimal = QStringLiteral(",");
    PreSysDecimal = QStringLiteral(",");
    ASSERT_TRUE(WriteSystemParaChecked());
    const QList<QByteArray> expected = {
        "[SystemPara]",      "CommPort=/dev/ttyUSB0",    "CommBaud=9600",     "CommParity=0",        "LoadAddress=1",
        "OperationMode=2",   "AutoDetectLanguage=1", "ManualLanguage=0", "CurveTrackRate=0,02", "CurveLineWidth=1",
        "CV_DirectKey=0,01", "CV_PageUpDown=1",  "CV_MouseScroll=0,01", "CV_MAX=120",
        "CC_DirectKey=0,01", "CC_PageUpDown=1",  "CC_MouseScroll=0,01", "CC_MAX=30",
        "CR_DirectKey=0,01", "CR_PageUpDown=1",  "CR_MouseScroll=0,01", "CR_MAX=300",
        "CW_DirectKey=0,01", "CW_PageUpDown=1",  "CW_MouseScroll=0,01", "CW_MAX=150",
    };
    EXPECT_EQ(Lines(IniBytes()), expected);
}

TEST_F(SystemParaTest, WrittenValuesReadBack)
{
    SystemPara.CommPort = QStringLiteral("ttyUSB0 (USB)");
    SystemPara.CommBaud = 38400;
    SystemPara.CommParity = 2;
    SystemPara.LoadAddress = 17;
    LoadStatus.Mode = ModeCW;
    SystemPara.AutoDetectLanguage = 0;
    SystemPara.ManualLanguage = 1;
    SystemPara.CurveTrackRate = 0.25;
    SystemPara.CurveLineWidth = 3;
    // The fields run DirectKey, PageUpDown, MouseScroll, MAX, as the checks at the end show. A MAX
    // of 7500, far above the default 300, comes back unchanged.
    SystemPara.CR = ModeKnobPara{0.001, 10, 0.5, 7500};
    const SystemParaStru written = SystemPara;
    ASSERT_TRUE(WriteSystemParaChecked());

    ResetSharedState();
    IniPath = dir.filePath(QStringLiteral("syscfg.ini"));
    ReadSystemPara();
    EXPECT_EQ(SystemPara.CommPort, written.CommPort);
    EXPECT_EQ(SystemPara.CommBaud, 38400);
    EXPECT_EQ(SystemPara.CommParity, 2);
    EXPECT_EQ(SystemPara.LoadAddress, 17);
    EXPECT_EQ(LoadStatus.Mode, ModeCW);
    EXPECT_EQ(SystemPara.AutoDetectLanguage, 0);
    EXPECT_EQ(SystemPara.ManualLanguage, 1);
    EXPECT_DOUBLE_EQ(SystemPara.CurveTrackRate, 0.25);
    EXPECT_EQ(SystemPara.CurveLineWidth, 3);
    EXPECT_DOUBLE_EQ(SystemPara.CR.DirectKey, 0.001);
    EXPECT_DOUBLE_EQ(SystemPara.CR.PageUpDown, 10);
    EXPECT_DOUBLE_EQ(SystemPara.CR.MouseScroll, 0.5);
    EXPECT_DOUBLE_EQ(SystemPara.CR.MAX, 7500);
}

TEST_F(SystemParaTest, SeparatorsComeFromFileAndLocale)
{
    struct Case {
        const char* stored;   // nullptr: no key
        const char* locale;
        const char* pre;
        const char* sys;
    };
    // PreSysDecimal comes from the file and SysDecimal from the locale. A missing, empty, digit or
    // non-separator value gives ".".
    const Case cases[] = {
        {nullptr, "en_US", ".", "."},
        {",", "en_US", ",", "."},
        {".", "de_DE", ".", ","},
        {"", "de_DE", ".", ","},        // an empty value counts as "."
        {"5", "en_US", ".", "."},       // a digit would corrupt every number it replaced
        {"abc", "en_US", ".", "."},
    };
    for (const Case& c : cases) {
        QFile::remove(IniPath);
        if (c.stored)
            WriteBytes(IniPath, QByteArray("[SystemPara]\nPreSysDecimal=") + c.stored + "\n");
        ReadSysDecimalPara(QString(), QLocale(QString::fromUtf8(c.locale)));
        EXPECT_EQ(PreSysDecimal, QString::fromUtf8(c.pre)) << (c.stored ? c.stored : "(none)");
        EXPECT_EQ(SysDecimal, QString::fromUtf8(c.sys)) << c.locale;
    }
}

TEST_F(SystemParaTest, WriteSysDecimalParaRecordsTheRunningSeparator)
{
    PreSysDecimal = QStringLiteral(",");
    SysDecimal = QStringLiteral(".");
    // On success PreSysDecimal takes the running separator, and the file ends up holding that
    // single key.
    ASSERT_TRUE(WriteSysDecimalParaChecked());
    EXPECT_EQ(PreSysDecimal, QStringLiteral("."));
    EXPECT_EQ(Lines(IniBytes()), (QList<QByteArray>{"[SystemPara]", "PreSysDecimal=."}));

    // When the file cannot take it, the reader must keep converting from the old separator.
    const QString blocked = Path(QStringLiteral("blocker"));
    // "blocker" is a plain file, so "blocker/syscfg.ini" cannot be created and the write reports
    // failure. PreSysDecimal must then stay ",".
    WriteBytes(blocked, "file");
    PreSysDecimal = QStringLiteral(",");
    EXPECT_FALSE(WriteSysDecimalParaChecked(blocked + QStringLiteral("/syscfg.ini")));
    EXPECT_EQ(PreSysDecimal, QStringLiteral(","));
}

TEST_F(SystemParaTest, LanguageIsChineseOnlyForChineseChinaOrManualChoice)
{
    struct Case {
        const char* keys;     // SystemPara lines
        const char* locale;
        quint8 language;      // 0 Chinese, 1 English
    };
    // With detection on, as by default, only zh_CN gives Chinese; zh_TW, zh_HK and zh_SG do not.
    // With detection off, only ManualLanguage 0 gives Chinese, so 1 and 5 both give English.
    const Case cases[] = {
        {"", "zh_CN", 0},
        {"", "zh_TW", 1},
        {"", "zh_HK", 1},
        {"", "zh_SG", 1},
        {"", "en_US", 1},
        {"AutoDetectLanguage=1\nManualLanguage=0\n", "de_DE", 1},
        {"AutoDetectLanguage=0\nManualLanguage=0\n", "en_US", 0},
        {"AutoDetectLanguage=0\nManualLanguage=1\n", "zh_CN", 1},
        {"AutoDetectLanguage=0\nManualLanguage=5\n", "zh_CN", 1},
    };
    for (const Case& c : cases) {
        // Each case overwrites the whole file, so keys from an earlier case never remain.
        WriteBytes(IniPath, QByteArray("[SystemPara]\n") + c.keys);
        EXPECT_EQ(GetSysLanguage(QString(), QLocale(QString::fromUtf8(c.locale))), c.language) << c.keys << c.locale;
    }
}

} // namespace
