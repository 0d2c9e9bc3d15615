// Confirming the settings without the dialog: what is stored in memory and in the file,
// what the main window is asked to do and in which order, when the limits are marked
// for the load, and what a refused baud text leaves behind.

#include "SettingsTestSupport.h"

#include "console/settings/SysConfigApply.h"
#include "link/LoadLink.h"

namespace {

// Adds nothing to SettingsTest, so each test here gets the fixture's fresh shared state, an ini
// file path in an empty temporary folder and message boxes that are recorded and answered Ok. The
// parameterized suites below derive from this one name.
class SysConfigApplyTest : public SettingsTest {};

TEST_F(SysConfigApplyTest, ConfirmStoresAppliesClosesAndThenReconnects)
{
    // A real LoadLink is handed to the host, so the test can watch TimerSetCommPara, the timer the
    // confirmation starts to reconnect.
    LoadLink link;
    Host.Link = &link;
    // The current mode is what the main window is asked to reapply; with ModeCR it shows up as
    // SetLoadOperationMode(3) in the expected calls.
    LoadStatus.Mode = ModeCR;

    // Starting from the stored settings means only the fields set next differ from them.
    SysConfigValues values = SysConfigValuesFromSystemPara();
    values.CommPortText = QStringLiteral("/dev/ttyUSB1 (USB)");
    values.CommBaudText = QStringLiteral("19200");
    values.CommParityIndex = 2;
    values.LoadAddress = 7;
    // Manual setting with ManualChinese false chooses English, language 1. That is why the calls
    // show ChangeLanguage(1), UILanguage becomes 1 and the file holds ManualLanguage "1".
    values.AutoDetectLanguage = false;
    values.ManualChinese = false;
    values.CurveTrackRate = 0.5;
    values.CurveLineWidth = 3;
    // A change of the power limit, so the confirmation marks the limits for the load.
    values.CW.MAX = 140;

    // Starts true, so a close callback that never runs fails the check below instead of passing
    // it.
    bool timerRunningAtClose = true;
    // The third argument is the close callback. It writes "close" into the host's call list, so
    // its place among the host calls is checked, and it samples the timer at that moment.
    const bool stored = ApplySysConfig(values, Host, [&] {
        Host.Calls << QStringLiteral("close");
        timerRunningAtClose = link.TimerSetCommPara.isActive();
    });

    ASSERT_TRUE(stored);
    // Line width first, then the file is written, the language is read back from it and applied,
    // the mode is reapplied, and only then does the dialog close.
    EXPECT_EQ(Host.Calls, (QStringList{"SetCurveLineWidth", "WriteSystemPara", "GetSysLanguage", "ChangeLanguage(1)",
                                       "SetLoadOperationMode(3)", "close"}));
    EXPECT_FALSE(timerRunningAtClose) << "the reconnection is started after the dialog is closed";
    EXPECT_TRUE(link.TimerSetCommPara.isActive());
    // The reconnection is only started here, with a 100 ms interval.
    EXPECT_EQ(link.TimerSetCommPara.interval(), 100);
    EXPECT_TRUE(WriteLimitsOnConnect);
    EXPECT_EQ(UILanguage, 1);

    // The file holds what was confirmed.
    EXPECT_EQ(StoredText("CommPort"), "/dev/ttyUSB1 (USB)");
    EXPECT_EQ(StoredText("CommBaud"), "19200");
    EXPECT_EQ(StoredText("CommParity"), "2");
    EXPECT_EQ(StoredText("LoadAddress"), "7");
    EXPECT_EQ(StoredText("AutoDetectLanguage"), "0");
    EXPECT_EQ(StoredText("ManualLanguage"), "1");
    EXPECT_EQ(StoredText("CurveTrackRate"), "0.5");
    EXPECT_EQ(StoredText("CurveLineWidth"), "3");
    EXPECT_EQ(StoredText("CW_MAX"), "140");
}

// With no link and no close callback, five host calls remain: line width, write, get language,
// change language and mode.
TEST_F(SysConfigApplyTest, WithoutLinkEverythingButTheReconnectionHappens)
{
    ASSERT_TRUE(ApplySysConfig(SysConfigValuesFromSystemPara(), Host));
    EXPECT_EQ(Host.Calls.size(), 5);
    EXPECT_TRUE(FileExists());
}

// Values are stored rounded on their decimal digits, ties to even, and the file holds
// the rounded text without binary noise.
struct RoundingCase {
    const char* Key;
    double Entered;
    const char* StoredText;
};
// Makes gtest print each case by its key rather than as raw bytes.
void PrintTo(const RoundingCase& c, std::ostream* os) { *os << c.Key; }

class StoredRoundingTest : public SysConfigApplyTest, public ::testing::WithParamInterface<RoundingCase> {};

TEST_P(StoredRoundingTest, KeyReadsBackRounded)
{
    const RoundingCase& c = GetParam();
    SysConfigValues values = SysConfigValuesFromSystemPara();
    const QString key = QString::fromLatin1(c.Key);
    // CurveTrackRate is the only key here that is not a knob field.
    if (key == "CurveTrackRate") {
        values.CurveTrackRate = c.Entered;
    } else {
        // The key prefix selects the mode through its index plus one. For example "CR_MouseScroll"
        // gives left(3) "CR_", index 2, mode 3. Every case uses one of the four prefixes.
        static const QStringList prefixes{"CV_", "CC_", "CR_", "CW_"};
        const int mode = int(prefixes.indexOf(key.left(3))) + 1;
        ModeKnobPara& knob = values.knob(mode);
        const QString field = key.mid(3);
        // The text after the three-letter prefix picks the member; any other text falls through to
        // MAX.
        double& target = field == "DirectKey" ? knob.DirectKey
                       : field == "PageUpDown" ? knob.PageUpDown
                       : field == "MouseScroll" ? knob.MouseScroll : knob.MAX;
        target = c.Entered;
    }
    ASSERT_TRUE(ApplySysConfig(values, Host));
    EXPECT_EQ(StoredText(key), QString::fromLatin1(c.StoredText)) << c.Key;
}

// The track rate keeps two decimals and the knob fields keep three. For example 29.9995 is a tie
// at the third decimal whose last kept digit 9 is odd, so it rounds up to 30.000 and is stored as
// "30".
INSTANTIATE_TEST_SUITE_P(Cases, StoredRoundingTest, ::testing::Values(
    RoundingCase{"CurveTrackRate", 0.126, "0.13"},
    RoundingCase{"CurveTrackRate", 0.125, "0.12"},
    RoundingCase{"CurveTrackRate", 0.135, "0.14"},
    RoundingCase{"CurveTrackRate", 0.014, "0.02"},
    RoundingCase{"CV_DirectKey", 0.0124, "0.012"},
    RoundingCase{"CC_PageUpDown", 0.0125, "0.012"},
    RoundingCase{"CR_MouseScroll", 0.0135, "0.014"},
    RoundingCase{"CW_MouseScroll", 0.1 + 0.2, "0.3"},
    RoundingCase{"CC_MAX", 29.9995, "30"},
    RoundingCase{"CV_MAX", 119.99951, "120"}));

// Only a change of the voltage, current or power limit by 0.001 or more marks the
// limits to be written to the load on the next connection.
struct LimitCase {
    const char* Name;
    int Mode;
    int Field;   // 0 DirectKey, 1 PageUpDown, 2 MouseScroll, 3 MAX
    double Entered;
    bool Marked;
};
void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.Name; }

class LimitChangeTest : public SysConfigApplyTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(LimitChangeTest, MarksLimitsForTheLoad)
{
    const LimitCase& c = GetParam();
    // Presetting the flag to the opposite of the expected result means the test only passes if the
    // confirmation writes the flag.
    WriteLimitsOnConnect = !c.Marked;   // the confirmation decides it afresh
    SysConfigValues values = SysConfigValuesFromSystemPara();
    ModeKnobPara& knob = values.knob(c.Mode);
    // The order of the array matches the Field codes 0 to 3.
    double* fields[] = {&knob.DirectKey, &knob.PageUpDown, &knob.MouseScroll, &knob.MAX};
    *fields[c.Field] = c.Entered;

    ASSERT_TRUE(ApplySysConfig(values, Host));
    EXPECT_EQ(WriteLimitsOnConnect, c.Marked) << c.Name;
}

// The stored current limit is 30 and the voltage limit 120. Both 30.0005 and 29.9995 round to
// 30.000 on three decimals, ties to even, so they count as unchanged. A change of 29.999 differs
// by 0.001 and is marked. Step fields and the resistance limit never mark.
INSTANTIATE_TEST_SUITE_P(Cases, LimitChangeTest, ::testing::Values(
    LimitCase{"nothing changed", ModeCC, 3, 30, false},
    LimitCase{"only a step", ModeCC, 0, 0.5, false},
    LimitCase{"current up 0.0005", ModeCC, 3, 30.0005, false},
    LimitCase{"current down 0.0005", ModeCC, 3, 29.9995, false},
    LimitCase{"current down 0.001", ModeCC, 3, 29.999, true},
    LimitCase{"current 30 to 29.5", ModeCC, 3, 29.5, true},
    LimitCase{"voltage up 0.001", ModeCV, 3, 120.001, true},
    LimitCase{"power down", ModeCW, 3, 149, true},
    LimitCase{"resistance limit is not the load's", ModeCR, 3, 250, false}),
    [](const auto& info) {
        // gtest parameter names may only hold letters, digits and underscores, so "current up
        // 0.0005" becomes "current_up_0_0005".
        std::string name = info.param.Name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

// Surrounding spaces are trimmed, and any whole number below 1200, negative ones included, is
// raised to 1200.
TEST_F(SysConfigApplyTest, BaudTextIsAWholeNumberOfAtLeast1200)
{
    const std::vector<std::pair<const char*, qint32>> accepted{
        {"115200", 115200}, {" 19200 ", 19200}, {"300", 1200}, {"-5", 1200}, {"1200", 1200}};
    for (const auto& [text, baud] : accepted) {
        // The baud is reset in every round, so the expected value can never be left over from the
        // round before.
        SystemPara.CommBaud = 9600;
        SysConfigValues values = SysConfigValuesFromSystemPara();
        values.CommBaudText = QString::fromLatin1(text);
        ASSERT_TRUE(ApplySysConfig(values, Host)) << text;
        EXPECT_EQ(SystemPara.CommBaud, baud) << text;
        EXPECT_EQ(StoredText("CommBaud"), QString::number(baud)) << text;
    }
    EXPECT_TRUE(Messages.empty());
}

// The refused texts are letters, a letter O standing in for a zero, an empty text, a fraction and
// a number beyond the qint32 range. The language alternates between rounds so that both message
// texts are checked.
TEST_F(SysConfigApplyTest, RefusedBaudTextStoresAndAppliesNothing)
{
    LoadLink link;
    Host.Link = &link;
    const std::vector<std::pair<const char*, quint8>> refused{
        {"fast", 1}, {"96OO", 0}, {"", 1}, {"9600.5", 1}, {"99999999999", 0}};
    for (const auto& [text, language] : refused) {
        UILanguage = language;
        Messages.clear();
        Host.Calls.clear();
        // Cleared so that a refusal which still marked the limits would show.
        WriteLimitsOnConnect = false;
        const QStringList before = SettingsSnapshot(SystemPara);
        const quint8 languageBefore = UILanguage;

        SysConfigValues values = SysConfigValuesFromSystemPara();
        // The port, the current limit and the language are all changed. A partial store would
        // therefore show in the snapshot, the flag or UILanguage.
        values.CommPortText = QStringLiteral("/dev/ttyUSB7");
        values.CommBaudText = QString::fromLatin1(text);
        values.CC.MAX = 12;
        values.AutoDetectLanguage = false;
        values.ManualChinese = false;
        bool closed = false;

        EXPECT_FALSE(ApplySysConfig(values, Host, [&] { closed = true; })) << text;
        EXPECT_FALSE(closed) << text;
        EXPECT_EQ(SettingsSnapshot(SystemPara), before) << text;
        EXPECT_FALSE(WriteLimitsOnConnect) << text;
        EXPECT_EQ(UILanguage, languageBefore) << text;
        EXPECT_TRUE(Host.Calls.isEmpty()) << text;
        // No round stores anything, so the temporary folder never gets the file.
        EXPECT_FALSE(FileExists()) << text;
        EXPECT_FALSE(link.TimerSetCommPara.isActive()) << text;
        ASSERT_EQ(Messages.size(), 1u) << text;
        EXPECT_EQ(Messages[0].Caption, "Error");
        const QString expected = language == 0 ? QStringLiteral("波特率“%1”不是整数。")
                                               : QStringLiteral("The baud rate \"%1\" is not a whole number.");
        EXPECT_EQ(Messages[0].Text, expected.arg(QString::fromLatin1(text)));
    }
}

// The language is decided from the keys just written and handed to the main window at
// once; the main window applies it only when it differs from what it shows.
struct LanguageCase {
    // StoredAuto and StoredManual are what SystemPara holds beforehand. Applied is what the main
    // window shows. EnteredAuto and EnteredChinese come from the dialog. Expected is the resulting
    // language, and Applications counts how often RecordingHost really applied one.
    const char* Name;
    bool StoredAuto;
    int StoredManual;
    quint8 Applied;
    bool EnteredAuto;
    bool EnteredChinese;
    quint8 Expected;
    int Applications;
};
void PrintTo(const LanguageCase& c, std::ostream* os) { *os << c.Name; }

class LanguageChoiceTest : public SysConfigApplyTest, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(LanguageChoiceTest, MainWindowGetsTheChosenLanguage)
{
    const LanguageCase& c = GetParam();
    SystemPara.AutoDetectLanguage = c.StoredAuto ? 1 : 0;
    SystemPara.ManualLanguage = c.StoredManual;
    // Setting both values makes the host treat the current interface language as already applied.
    AppliedLanguage = UILanguage = c.Applied;
    SysConfigValues values = SysConfigValuesFromSystemPara();
    values.AutoDetectLanguage = c.EnteredAuto;
    values.ManualChinese = c.EnteredChinese;

    ASSERT_TRUE(ApplySysConfig(values, Host));
    EXPECT_EQ(UILanguage, c.Expected);
    // ChangeLanguage is called with the chosen language even when it is unchanged; RecordingHost
    // then skips applying it, which LanguagesApplied shows.
    EXPECT_TRUE(Host.Calls.contains(QStringLiteral("ChangeLanguage(%1)").arg(c.Expected))) << Host.Calls.join(", ").toStdString();
    EXPECT_EQ(Host.LanguagesApplied, c.Applications);
    EXPECT_EQ(AppliedLanguage, c.Expected);
}

// Language 0 is Chinese and 1 is English. The unchanged cases pick what is already shown, so no
// language is applied.
INSTANTIATE_TEST_SUITE_P(Cases, LanguageChoiceTest, ::testing::Values(
    LanguageCase{"EnglishChosenManually", true, 0, 0, false, false, 1, 1},
    LanguageCase{"ChineseChosenManually", false, 1, 1, false, true, 0, 1},
    LanguageCase{"UnchangedEnglish", false, 1, 1, false, false, 1, 0},
    LanguageCase{"UnchangedChinese", false, 0, 0, false, true, 0, 0}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
