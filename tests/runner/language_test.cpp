// The language of taurex-run: --lang, else the settings file's language setting, else the
// environment's locale; every text for people in that language, every key and value a
// script reads unchanged, and the same frames on the wire whatever the language.
#include "runner/RunnerCommandLine.h"
#include "runner/RunnerLanguage.h"
#include "tests/runner/RunnerTestSupport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <algorithm>

namespace {

using namespace runnertest;

// The language group of the settings file as the settings dialog writes it.
enum class Settings { NoFile, NoLanguageKeys, FollowSystem, SetChinese, SetEnglish };

// Writes a settings file the way the settings dialog leaves it: the SystemPara group always gets a
// CommPort, and the two language keys depend on the case. NoFile and NoLanguageKeys write only
// CommPort; callers skip the call for NoFile, so that for those rows no file exists at all.
void WriteSettingsLanguage(const QString& path, Settings settings)
{
    const QString section = QStringLiteral("SystemPara");
    IniFile file(path);
    file.WriteString(section, QStringLiteral("CommPort"), QStringLiteral("/dev/ttyUSB0"));
    switch (settings) {
    case Settings::NoFile:
    case Settings::NoLanguageKeys:
        break;
    case Settings::FollowSystem:
        // With AutoDetectLanguage 1 the environment decides. ManualLanguage is set to the English
        // value here, so the "detect on" row under a Chinese LANG shows that it is ignored: the
        // result is still Chinese.
        file.WriteInteger(section, QStringLiteral("AutoDetectLanguage"), 1);
        file.WriteInteger(section, QStringLiteral("ManualLanguage"), 1);
        break;
    case Settings::SetChinese:
    case Settings::SetEnglish:
        file.WriteInteger(section, QStringLiteral("AutoDetectLanguage"), 0);
        // ManualLanguage 1 means English and 0 Chinese, the same mapping SetLanguage in the
        // fixture below writes.
        file.WriteInteger(section, QStringLiteral("ManualLanguage"), settings == Settings::SetEnglish ? 1 : 0);
        break;
    }
}

// Short names for the two language codes in the case tables below.
constexpr quint8 En = RunnerLanguage::English;
constexpr quint8 Zh = RunnerLanguage::Chinese;

TEST(RunnerLanguageChoice, OptionThenSettingsFileThenEnvironment)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Each row is one choice: the --lang value if any, the settings file's state, and the three
    // locale variables, where nullptr leaves a variable out. Then come the expected language and
    // the text printed when the row fails. The rows go from plain environment lookups, through the
    // settings file, to --lang, which beats both.
    const struct {
        std::optional<quint8> option;
        Settings settings;
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        quint8 expected;
        const char* why;
    } cases[] = {
        {{}, Settings::NoFile, nullptr, nullptr, nullptr, En, "nothing set at all"},
        {{}, Settings::NoFile, nullptr, nullptr, "zh_CN.UTF-8", Zh, "LANG Chinese"},
        {{}, Settings::NoFile, nullptr, nullptr, "zh_TW.UTF-8", Zh, "any zh locale"},
        {{}, Settings::NoFile, nullptr, nullptr, "en_US.UTF-8", En, "LANG English"},
        {{}, Settings::NoFile, nullptr, nullptr, "de_DE.UTF-8", En, "a third language gives English"},
        {{}, Settings::NoFile, nullptr, nullptr, "C", En, "C locale"},
        {{}, Settings::NoFile, "C", nullptr, "zh_CN.UTF-8", En, "LC_ALL overrides LANG"},
        {{}, Settings::NoFile, "zh_CN.UTF-8", "en_US.UTF-8", "en_US.UTF-8", Zh, "LC_ALL overrides everything"},
        {{}, Settings::NoFile, nullptr, "zh_CN.UTF-8", "en_US.UTF-8", Zh, "LC_MESSAGES overrides LANG"},
        {{}, Settings::NoFile, nullptr, "C", "zh_CN.UTF-8", En, "LC_MESSAGES C overrides LANG"},
        {{}, Settings::NoFile, "", "", "zh_CN.UTF-8", Zh, "empty variables count as unset"},
        {{}, Settings::NoLanguageKeys, nullptr, nullptr, "zh_CN.UTF-8", Zh, "an older file follows the system"},
        {{}, Settings::FollowSystem, nullptr, nullptr, "zh_CN.UTF-8", Zh, "detect on: environment, not ManualLanguage"},
        {{}, Settings::FollowSystem, nullptr, nullptr, "en_US.UTF-8", En, "detect on, English environment"},
        {{}, Settings::SetEnglish, nullptr, nullptr, "zh_CN.UTF-8", En, "the file's English beats the environment"},
        {{}, Settings::SetChinese, "C", nullptr, "C", Zh, "the file's Chinese beats the environment"},
        {En, Settings::SetChinese, nullptr, nullptr, "zh_CN.UTF-8", En, "--lang en beats all"},
        {Zh, Settings::SetEnglish, "C", nullptr, "C", Zh, "--lang zh beats all"},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Every row gets its own file name (s0.ini, s1.ini and so on), so a file written for one
        // row is never read by the next. A NoFile row passes a path where nothing was written.
        const QString path = dir.filePath(QStringLiteral("s%1.ini").arg(n++));
        if (c.settings != Settings::NoFile)
            WriteSettingsLanguage(path, c.settings);
        // The environment starts empty, so the test process's own LANG or LC_ALL cannot change a
        // row's result; only the variables the row names are set.
        QProcessEnvironment environment;
        if (c.lcAll) environment.insert(QStringLiteral("LC_ALL"), QLatin1String(c.lcAll));
        if (c.lcMessages) environment.insert(QStringLiteral("LC_MESSAGES"), QLatin1String(c.lcMessages));
        if (c.lang) environment.insert(QStringLiteral("LANG"), QLatin1String(c.lang));
        // The rows pin the order LC_ALL, then LC_MESSAGES, then LANG, with an empty value counting
        // as unset. For example, LC_ALL "C" with LANG "zh_CN.UTF-8" gives English: LC_ALL is the
        // first variable that is set, and "C" is not a Chinese locale.
        EXPECT_EQ(ChooseRunnerLanguage(c.option, path, environment), c.expected) << c.why;
    }
}

// The hints come from lines the full parser would refuse, such as mode XX or a bare --lang. This
// lets even the error for such a line come out in the chosen language.
TEST(RunnerLanguageChoice, HintsComeFromALineThatIsOtherwiseBad)
{
    QTemporaryDir withSettings;
    QTemporaryDir without;
    ASSERT_TRUE(withSettings.isValid() && without.isValid());
    const QString beside = withSettings.filePath(QStringLiteral("syscfg.ini"));
    WriteSettingsLanguage(beside, Settings::SetChinese);
    // The rows show --lang in both forms, its value matched without regard to case ("ZH"), and an
    // unknown or missing value giving no option. They also show --config taken as written, and,
    // without --config, the folder's syscfg.ini used only where that file exists.
    const struct {
        const char* line;
        bool settingsBeside;
        std::optional<quint8> option;
        QString settingsFile;   // "beside": the folder's syscfg.ini
    } cases[] = {
        {"fly a.Par --lang zh", false, Zh, ""},
        {"list --mode XX --lang=en", false, En, ""},
        {"list a.Par --lang ZH", false, Zh, ""},
        {"list a.Par --lang de", false, {}, ""},
        {"list a.Par --lang", false, {}, ""},
        {"list --config my.ini --lang en", true, En, "my.ini"},
        {"list --config=my.ini", true, {}, "my.ini"},
        {"list a.Par", true, {}, "beside"},
        {"list a.Par", false, {}, ""},
    };
    for (const auto& c : cases) {
        // The second folder has no syscfg.ini, so rows with settingsBeside false expect an empty
        // settings path.
        const QString folder = c.settingsBeside ? withSettings.path() : without.path();
        const RunnerLanguageHints hints =
            PeekRunnerLanguageHints(QString::fromUtf8(c.line).split(QLatin1Char(' ')), folder);
        EXPECT_EQ(hints.option, c.option) << c.line;
        EXPECT_EQ(hints.settingsFile, c.settingsFile == QLatin1String("beside") ? beside : c.settingsFile) << c.line;
    }
    // On a line it accepts, the full parser puts the same language into its options.
    const RunnerCommandLine parsed = ParseRunnerCommandLine(QStringList{"list", "a.Par", "--lang", "zh"});
    ASSERT_TRUE(parsed.options) << parsed.error.toStdString();
    EXPECT_EQ(parsed.options->language, Zh);
}

// Fixture for running taurex-run itself. SetLanguage sets LANG in the environment the runner gets
// and, for the three cases with language keys, writes them into the runner's settings file.
class RunnerLanguageTest : public RunnerFixture {
protected:
    void SetLanguage(const char* lang, Settings settings)
    {
        environment.insert(QStringLiteral("LANG"), QLatin1String(lang));
        // NoLanguageKeys leaves the settings file as it stands, so the language comes from LANG
        // alone.
        if (settings != Settings::NoFile && settings != Settings::NoLanguageKeys) {
            IniFile file(settings_path());
            file.WriteInteger(QStringLiteral("SystemPara"), QStringLiteral("AutoDetectLanguage"),
                              settings == Settings::FollowSystem ? 1 : 0);
            file.WriteInteger(QStringLiteral("SystemPara"), QStringLiteral("ManualLanguage"),
                              settings == Settings::SetEnglish ? 1 : 0);
        }
    }
    // Gives the fixture's path of the runner's settings file.
    const QString& settings_path() const { return settings; }
};

// Help, a bad line, a missing file and a port that cannot be opened: exit codes 0, 2, 2
// and 3 in both languages, each text in the chosen one, nothing sent to the load before 3.
TEST_F(RunnerLanguageTest, HelpAndErrorsInTheChosenLanguage)
{
    // One job, a path where nothing exists and a port path with no device behind it serve every
    // row.
    const QString job = WriteJob(QStringLiteral("job.Par"), ModeCC, {{"1", "0.2"}});
    const QString missing = dir.filePath(QStringLiteral("missing.Par"));
    const QString noPort = dir.filePath(QStringLiteral("ttyNONE"));
    const struct {
        const char* lang;
        Settings settings;
        QStringList extra;
        bool chinese;
        const char* why;
    } cases[] = {
        {"zh_CN.UTF-8", Settings::NoLanguageKeys, {}, true, "environment Chinese"},
        {"en_US.UTF-8", Settings::NoLanguageKeys, {}, false, "environment English"},
        {"C.UTF-8", Settings::NoLanguageKeys, {QStringLiteral("--lang"), QStringLiteral("zh")}, true, "--lang zh"},
        {"zh_CN.UTF-8", Settings::NoLanguageKeys, {QStringLiteral("--lang=en")}, false, "--lang en"},
        {"zh_CN.UTF-8", Settings::SetEnglish, {}, false, "settings English"},
        {"C.UTF-8", Settings::SetChinese, {}, true, "settings Chinese"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        SetLanguage(c.lang, c.settings);
        // Clearing the simulated load's log here makes the requestCount check below cover all
        // three runs before it: help, bad mode and missing file.
        sim.clearLog();

        // Help exits with Done and shows the exit-code table in the row's language, down to the
        // line for code 4.
        EXPECT_EQ(Run(QStringList{QStringLiteral("--help")} + c.extra), RunnerExit::Done);
        EXPECT_TRUE(stdoutText.contains(c.chinese ? QStringLiteral("退出码：") : QStringLiteral("Exit codes:")))
            << stdoutText.toStdString();
        EXPECT_TRUE(stdoutText.contains(c.chinese ? QStringLiteral("  4  被信号停止")
                                                  : QStringLiteral("  4  stopped by SIGINT, SIGTERM, SIGHUP or SIGQUIT")));

        EXPECT_EQ(Run(QStringList{QStringLiteral("list"), job, QStringLiteral("--mode"), QStringLiteral("XY")} + c.extra),
                  RunnerExit::BadCommandLine);
        // The whole of stderr is compared: the error line with the runner's prefix, then the
        // pointer to --help, both in the chosen language.
        EXPECT_EQ(stderrText, c.chinese ? QStringLiteral("taurex-run: --mode 必须是 CV、CC、CR 或 CW，而不是“XY”\n"
                                                         "选项和退出码见 'taurex-run --help'。\n")
                                        : QStringLiteral("taurex-run: --mode must be CV, CC, CR or CW, not \"XY\"\n"
                                                         "Try 'taurex-run --help' for the options and exit codes.\n"));

        EXPECT_EQ(Run(QStringList{QStringLiteral("list"), missing} + c.extra), RunnerExit::BadCommandLine);
        // The missing file's path is printed as given, between the prefix and the translated
        // ending.
        EXPECT_EQ(stderrText, QStringLiteral("taurex-run: ") + missing +
                                  (c.chinese ? QStringLiteral(" 不存在\n") : QStringLiteral(" does not exist\n")));
        EXPECT_EQ(sim.requestCount(), 0);

        EXPECT_EQ(Run(QStringList{QStringLiteral("list"), job, QStringLiteral("--port"), noPort} + c.extra),
                  RunnerExit::LoadLost);
        // Only part of stderr is checked, so further text around the port message does not fail
        // the row.
        EXPECT_TRUE(stderrText.contains(c.chinese ? QStringLiteral("无法打开端口 %1").arg(noPort)
                                                  : QStringLiteral("the port %1 cannot be opened").arg(noPort)))
            << stderrText.toStdString();
        // Puts back the state a row starts from: no LANG, and a settings file holding only
        // CommPort pointed at the simulated load. This keeps the language keys of a SetEnglish or
        // SetChinese row from carrying over.
        environment.remove(QStringLiteral("LANG"));
        QFile::remove(settings);
        IniFile(settings).WriteString(QStringLiteral("SystemPara"), QStringLiteral("CommPort"), sim.portPath());
    }
}

// The same job in both languages: progress lines and the summary in the language, JSON
// keys and the values a script branches on unchanged, the same frames on the wire.
TEST_F(RunnerLanguageTest, ProgressAndSummaryInBothLanguagesWithTheSameFramesAndKeys)
{
    const QString job = WriteJob(QStringLiteral("job.Par"), ModeCC, {{"1", "0.3"}, {"2", "0.3"}});
    const struct {
        const char* lang;
        QStringList expectedLines;
        const char* summaryStart;
    } cases[] = {
        {"en_US.UTF-8",
         {QStringLiteral("list step 1/2 pass 1 elapsed "), QStringLiteral("list step 2/2 pass 1 elapsed ")},
         "taurex-run: list done: mode CC, 2 steps, passes done: 1; the input was off for the whole run, elapsed "},
        {"zh_CN.UTF-8",
         {QStringLiteral("LIST 步骤 1/2 第 1 遍 已用 "), QStringLiteral("LIST 步骤 2/2 第 1 遍 已用 ")},
         "taurex-run: LIST 完成：模式 CC，2 步，完成遍数：1；整个运行期间输入关闭，用时 "},
    };
    // Index 0 holds the English run and index 1 the Chinese one, filled in the order of the cases
    // table.
    QStringList framesOf[2];
    QStringList keysOf[2];
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        // Only LANG differs between the two runs.
        environment.insert(QStringLiteral("LANG"), QLatin1String(c.lang));
        // Clearing the log before each run keeps framesOf to that run's writes alone.
        sim.clearLog();
        ASSERT_EQ(Run({QStringLiteral("list"), job, QStringLiteral("--mode"), QStringLiteral("CC"), QStringLiteral("--json")}),
                  RunnerExit::Done) << stderrText.toStdString();
        framesOf[n] = Writes();
        const QStringList lines = stderrText.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Each expected step line must appear with its prefix and end in a clock, one word and
        // another clock, each in the form 00:00:00; the regex is anchored at the line's end.
        for (const QString& expected : c.expectedLines)
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const QString& line) {
                return line.startsWith(expected) &&
                       line.contains(QRegularExpression(QStringLiteral(R"(\d\d:\d\d:\d\d \S+ \d\d:\d\d:\d\d$)")));
            })) << expected.toStdString() << "\n" << stderrText.toStdString();
        ASSERT_FALSE(lines.isEmpty());
        // The last stderr line is the summary, whose text is fixed up to the elapsed time.
        EXPECT_TRUE(lines.last().startsWith(QString::fromUtf8(c.summaryStart))) << lines.last().toStdString();

        const QStringList json = stdoutText.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_FALSE(json.isEmpty());
        const QJsonObject summary = QJsonDocument::fromJson(json.last().toUtf8()).object();
        EXPECT_EQ(summary.value(QStringLiteral("type")).toString(), QStringLiteral("summary"));
        EXPECT_EQ(summary.value(QStringLiteral("job")).toString(), QStringLiteral("list"));
        EXPECT_EQ(summary.value(QStringLiteral("result")).toString(), QStringLiteral("done"));
        // The summary's text for people is the line on stderr.
        EXPECT_EQ(QStringLiteral("taurex-run: ") + summary.value(QStringLiteral("text")).toString(), lines.last());
        for (const QString& line : json) {
            const QJsonObject object = QJsonDocument::fromJson(line.toUtf8()).object();
            // Each JSON line is reduced to its type and its key names joined with commas, so only
            // the shape of the line is compared, not its values.
            keysOf[n] << object.value(QStringLiteral("type")).toString() + QLatin1Char(':') +
                             object.keys().join(QLatin1Char(','));
        }
        // Removing duplicates and then sorting turns the many progress and reading lines into one
        // entry per shape. The order then no longer depends on how often or when each line came.
        keysOf[n].removeDuplicates();
        keysOf[n].sort();
        ++n;
    }
    // The language may change only the text for people: the writes to the load of both runs must
    // be equal, and so must the sets of JSON shapes.
    EXPECT_EQ(framesOf[0], framesOf[1]);
    EXPECT_EQ(keysOf[0], keysOf[1]);
}

} // namespace
