// taurex-run's command line: what a valid line asks for, and that every kind of mistake
// is refused with a reason (the runner then exits 2 before it opens the port).
#include "runner/RunnerCommandLine.h"
#include "runner/RunnerLanguage.h"
#include "tests/support/TestPaths.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// Splits on single spaces and drops empty parts, so "" gives no arguments at all and doubled
// spaces add none; "--port=" stays one argument whose value is empty.
QStringList Split(const char* line)
{
    return QString::fromUtf8(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Unset options come back as empty strings, mode 0, loops 0 and empty optionals. Both "--opt
// value" and "--opt=value" are accepted, in any order and on either side of the file.
TEST(RunnerCommandLine, ValidLinesGiveTheirOptions)
{
    // One expected value per field of RunnerOptions that the loop compares.
    struct Case {
        const char* line;
        QString file, config;
        int mode, loops;
        std::optional<QString> port;
        std::optional<int> baud, parity, address;
        bool json, quiet;
    };
    // Mode names are matched without regard to case: cv gives 1, CR gives 3 and CW gives 4. Parity
    // letters are matched the same way: N gives 0, o gives 1 and E gives 2.
    const Case cases[] = {
        {"list a.Par", "a.Par", "", 0, 0, {}, {}, {}, {}, false, false},
        {"list --config s.ini", "", "s.ini", 0, 0, {}, {}, {}, {}, false, false},
        {"list a.Par --mode cv --loop 3", "a.Par", "", 1, 3, {}, {}, {}, {}, false, false},
        {"list --mode=CW a.Par --loop=1", "a.Par", "", 4, 1, {}, {}, {}, {}, false, false},
        {"list a.Par --port /dev/pts/7 --baud 115200 --parity E --address 247 --json --quiet", "a.Par", "", 0, 0,
         QStringLiteral("/dev/pts/7"), 115200, 2, 247, true, true},
        {"list a.Par --parity o --address 1 --baud 1200", "a.Par", "", 0, 0, {}, 1200, 1, 1, false, false},
        {"list a.Par --parity N --config s.ini --mode CR", "a.Par", "s.ini", 3, 0, {}, {}, 0, {}, false, false},
    };
    for (const Case& c : cases) {
        const RunnerCommandLine parsed = ParseRunnerCommandLine(Split(c.line));
        // Stops at the first line that does not parse and prints the parser's own reason.
        ASSERT_TRUE(parsed.options) << c.line << ": " << parsed.error.toStdString();
        const RunnerOptions& o = *parsed.options;
        EXPECT_EQ(o.job, RunnerJob::List) << c.line;
        EXPECT_EQ(o.file, c.file) << c.line;
        EXPECT_EQ(o.config, c.config) << c.line;
        EXPECT_EQ(o.mode, c.mode) << c.line;
        EXPECT_EQ(o.loops, c.loops) << c.line;
        // The optionals are compared as they are, so an option missing from the line must stay
        // absent rather than take some default.
        EXPECT_EQ(o.port, c.port) << c.line;
        EXPECT_EQ(o.baud, c.baud) << c.line;
        EXPECT_EQ(o.parity, c.parity) << c.line;
        EXPECT_EQ(o.address, c.address) << c.line;
        EXPECT_EQ(o.json, c.json) << c.line;
        EXPECT_EQ(o.quiet, c.quiet) << c.line;
    }
}

// --max-time hh:mm:ss becomes seconds. For example, 01:02:03 is 3600 + 120 + 3 = 3723, and
// 99:59:59 is 356400 + 3540 + 59 = 359999, the largest it takes.
TEST(RunnerCommandLine, JobOptionsOfGoNoGoAndBattery)
{
    const struct {
        const char* line;
        RunnerJob job;
        QString database;
        std::optional<double> volts;
        std::optional<int> seconds;
        QString serial;
    } cases[] = {
        {"gonogo s.Gng", RunnerJob::GoNoGo, "", {}, {}, ""},
        {"gonogo s.Gng --db Line7-2026 --serial SN-0042", RunnerJob::GoNoGo, "Line7-2026", {}, {}, "SN-0042"},
        {"battery b.Par", RunnerJob::Battery, "", {}, {}, ""},
        {"battery b.Par --db Cell --until-voltage 10.5 --max-time 01:02:03", RunnerJob::Battery, "Cell", 10.5, 3723, ""},
        {"battery b.Par --max-time=99:59:59 --serial=BAT-7", RunnerJob::Battery, "", {}, 359999, "BAT-7"},
    };
    for (const auto& c : cases) {
        const RunnerCommandLine parsed = ParseRunnerCommandLine(Split(c.line));
        ASSERT_TRUE(parsed.options) << c.line << ": " << parsed.error.toStdString();
        EXPECT_EQ(parsed.options->job, c.job) << c.line;
        EXPECT_EQ(parsed.options->database, c.database) << c.line;
        EXPECT_EQ(parsed.options->untilVoltage, c.volts) << c.line;
        EXPECT_EQ(parsed.options->maxTimeS, c.seconds) << c.line;
        EXPECT_EQ(parsed.options->serial, c.serial) << c.line;
    }
}

// With no --loop, loops stays 0 and --upload-wait is 5.0. The wait takes 0, a fraction such as
// 2.5, and 600 as its top.
TEST(RunnerCommandLine, PassesOfARepeatingSchemeAndTheUploadWait)
{
    const struct {
        const char* line;
        int loops;
        double uploadWaitS;
    } cases[] = {
        {"gonogo s.Gng", 0, 5.0},   // until stopped; five seconds for the result server
        {"gonogo s.Gng --loop 3 --upload-wait 0", 3, 0.0},
        {"battery b.Par --upload-wait=2.5", 0, 2.5},
        {"list a.Par --upload-wait 600", 0, 600.0},
    };
    for (const auto& c : cases) {
        const RunnerCommandLine parsed = ParseRunnerCommandLine(Split(c.line));
        ASSERT_TRUE(parsed.options) << c.line << ": " << parsed.error.toStdString();
        EXPECT_EQ(parsed.options->loops, c.loops) << c.line;
        EXPECT_DOUBLE_EQ(parsed.options->uploadWaitS, c.uploadWaitS) << c.line;
    }
}

TEST(RunnerCommandLine, MistakesAreRefusedWithAReason)
{
    // The cases bound each range the parser keeps. --address runs 1 … 247. --upload-wait runs 0 …
    // 600. --max-time has exactly two digits in its minutes and seconds fields, minutes below 60,
    // hours below 100, and is never all zero. --loop 0 is refused even though 0 is what an absent
    // --loop gives. --loop is refused for battery at all.
    const char* lines[] = {
        "",                                   // no job
        "fly a.Par",                          // unknown job
        "list",                               // no program
        "list a.Par b.Par",                   // two files
        "list a.Par --speed 3",               // unknown option
        "list a.Par -x",                      // unknown short option
        "list a.Par --mode",                  // value missing
        "list a.Par --mode XX",               // not a mode
        "list a.Par --mode CC --mode CV",     // given twice
        "list a.Par --loop 0",                // below range
        "list a.Par --loop -2",
        "list a.Par --loop 2.5",
        "list a.Par --loop +3",
        "list a.Par --loop 3x",
        "list a.Par --baud 9601",             // not a rate the port offers
        "list a.Par --baud fast",
        "list a.Par --parity X",
        "list a.Par --address 0",
        "list a.Par --address 248",
        "list a.Par --json=yes",              // a switch with a value
        "list a.Par --db x",                  // an option of another job
        "gonogo a.Gng --mode CC",
        "gonogo",                             // no scheme
        "gonogo a.Gng --db ../up",            // a path as result name
        "gonogo a.Gng --db .hidden",
        "battery",                            // no configuration
        "battery a.Par --until-voltage 0",
        "battery a.Par --until-voltage -1",
        "battery a.Par --until-voltage nan",
        "battery a.Par --until-voltage 1,5",
        "battery a.Par --max-time 00:00:00",  // no time at all
        "battery a.Par --max-time 1:60:00",
        "battery a.Par --max-time 100:00:00",
        "battery a.Par --max-time 10:5:00",
        "battery a.Par --max-time 3600",
        "battery a.Par --loop 2",
        "list a.Par --port=",                 // empty device
        "list --config=",
        "list a.Par --lang de",               // not a language the runner has
        "list a.Par --lang",
        "list a.Par --lang en --lang zh",
        "gonogo a.Gng --loop 0",
        "list a.Par --upload-wait -1",       // no negative wait
        "list a.Par --upload-wait 601",      // not minutes of waiting
        "list a.Par --upload-wait soon",
        "list a.Par --upload-wait nan",
    };
    // A refused line must give no options and no help request, yet still give a reason. An empty
    // error would leave the user with a bare exit code 2.
    for (const char* line : lines) {
        const RunnerCommandLine parsed = ParseRunnerCommandLine(Split(line));
        EXPECT_FALSE(parsed.options) << line;
        EXPECT_FALSE(parsed.help) << line;
        EXPECT_FALSE(parsed.error.isEmpty()) << line;
    }
}

TEST(RunnerCommandLine, HelpListsEveryExitCodeInBothLanguages)
{
    // --help wins over an otherwise valid job line. It gives help and no options, so nothing runs.
    const RunnerCommandLine parsed = ParseRunnerCommandLine(Split("list a.Par --help"));
    EXPECT_TRUE(parsed.help);
    EXPECT_FALSE(parsed.options);
    // Every exit code from 0 to 5 must appear as its own row, written as a newline, two spaces,
    // the code and two spaces. A code merely mentioned in running text does not count.
    for (const quint8 language : {RunnerLanguage::English, RunnerLanguage::Chinese}) {
        const QString help = RunnerHelpText(language);
        for (int code = 0; code <= 5; ++code)
            EXPECT_TRUE(help.contains(QStringLiteral("\n  %1  ").arg(code))) << code << " in " << int(language);
        // Every option is named, whatever the language of the words around it.
        for (const char* option : {"--mode", "--loop", "--db", "--until-voltage", "--max-time", "--config",
                                   "--port", "--baud", "--parity", "--address", "--json", "--quiet", "--lang"})
            EXPECT_TRUE(help.contains(QLatin1String(option))) << option << " in " << int(language);
    }
    // Checks each language's own heading, so a Chinese help that fell back to English text would
    // fail here.
    EXPECT_TRUE(RunnerHelpText(RunnerLanguage::Chinese).contains(QStringLiteral("退出码")));
    EXPECT_TRUE(RunnerHelpText(RunnerLanguage::English).contains(QStringLiteral("Exit codes")));
}

} // namespace

namespace {

// The pages that describe the runner for people: every option `--help` offers is named
// in each, with every exit code, so that an option added to the program is not missing
// from one of them.
TEST(RunnerDocumentation, ManualAndManPagesNameEveryOptionAndExitCode)
{
    // The pages are read from the source tree rather than from the build output, so the check runs
    // on the files that get edited.
    const QString source = TestSourceDir();
    QSet<QString> options;
    // The option names are collected from the English help. The pattern takes "--" and then a
    // lowercase letter, followed by lowercase letters and hyphens, so "--until-voltage" is caught
    // whole.
    const QRegularExpression option(QStringLiteral(R"(--[a-z][a-z-]*)"));
    for (auto it = option.globalMatch(RunnerHelpText(RunnerLanguage::English)); it.hasNext();)
        options.insert(it.next().captured(0));
    // Guards against a pattern that matched nothing, which would make every page pass without
    // checking anything.
    ASSERT_TRUE(options.contains(QStringLiteral("--lang")));
    const struct {
        const char* page;
        // The %1 is filled with each code. An HTML page must carry it as the first cell of a table
        // row, and a man page as a bold line of its own.
        const char* exitCodeRow;   // how the page writes the row of exit code %1
    } pages[] = {
        {"docs/manual/en/runner.html", "<tr><td>%1</td>"},
        {"docs/manual/zh/runner.html", "<tr><td>%1</td>"},
        {"docs/man/taurex-run.1", "\n.B %1\n"},
        {"docs/man/zh/taurex-run.1", "\n.B %1\n"},
    };
    for (const auto& page : pages) {
        QFile file(source + QLatin1Char('/') + QLatin1String(page.page));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << page.page;
        // A man page writes each "-" of an option as "\-".
        const QString text = QString::fromUtf8(file.readAll()).replace(QStringLiteral("\\-"), QStringLiteral("-"));
        // Every option the help names must appear in every page. An option added to the help but
        // left out of one manual or man page fails here.
        for (const QString& name : options)
            EXPECT_TRUE(text.contains(name)) << page.page << " lacks " << name.toStdString();
        // The same exit code range 0 … 5 as the help check, written in each page's own row form.
        for (int code = 0; code <= 5; ++code)
            EXPECT_TRUE(text.contains(QString::fromLatin1(page.exitCodeRow).arg(code)))
                << page.page << " lacks exit code " << code;
    }
}

} // namespace
