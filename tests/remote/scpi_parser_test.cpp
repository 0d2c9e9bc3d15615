// The command language as text: messages split into commands, headers matched in long
// and short form with optional parts, numbers with units and keywords, the command-line
// option and the stored settings. One row per case.
#include "app/IniFile.h"
#include "remote/RemoteSettings.h"
#include "remote/ScpiCommandTable.h"
#include "remote/ScpiErrors.h"
#include "remote/ScpiMessage.h"
#include "remote/ScpiNumber.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cmath>

namespace {

struct SplitCase {
    const char* message;
    // Per command: "nodes|q|parameters" with nodes and parameters joined by spaces, or
    // "E<code>" for a command with a syntax error.
    std::vector<const char*> commands;
};

// Flattens a parsed command into the one-line form the split table uses, so whole messages compare
// as string lists. For example ":SOUR:CURR:LEV 500 mA" becomes ":SOUR CURR LEV||500 mA", with the
// leading colon marking an absolute header.
QString Describe(const ScpiCommand& c)
{
    // A nonzero error takes precedence: the command collapses to "E" plus its code, e.g. "E-102",
    // whatever nodes or parameters it also carries.
    if (c.error)
        return QStringLiteral("E%1").arg(c.error);
    // The q field stays empty for a setting, and parameters keep their quotes and doubled quotes
    // as written, as the PROG:X row shows.
    return QStringLiteral("%1%2|%3|%4")
        .arg(c.absolute ? QStringLiteral(":") : QString(), c.nodes.join(QLatin1Char(' ')),
             c.query ? QStringLiteral("q") : QString(), c.parameters.join(QLatin1Char(' ')));
}

TEST(ScpiMessageSplit, CommandsHeadersAndParameters)
{
    // Errors are reported per command rather than for the whole message: "CURR 1;;INP ON" yields
    // three entries with only the middle one E-102, while an empty or blank message and a trailing
    // semicolon add no command at all.
    const std::vector<SplitCase> cases{
        {"*IDN?", {"*IDN|q|"}},
        {"  meas:volt?  ", {"meas volt|q|"}},
        {"CURR 1.5;INP ON", {"CURR||1.5", "INP||ON"}},
        {":SOUR:CURR:LEV 500 mA", {":SOUR CURR LEV||500 mA"}},
        {"VOLT 5;", {"VOLT||5"}},
        {"", {}},
        {"   ", {}},
        {"CURR 1;;INP ON", {"CURR||1", "E-102", "INP||ON"}},
        {"SYST:ERR?;*OPC?", {"SYST ERR|q|", "*OPC|q|"}},
        {"PROG:X 'a;b',\"c,\"\"d\"", {"PROG X||'a;b' \"c,\"\"d\""}},
        {"PROG:X 'open", {"E-102"}},
        {"MEAS::VOLT?", {"E-102"}},
        {"MEAS:VOLT?x", {"E-102"}},
        {"4CURR 1", {"E-102"}},
        {"CURR 1,,2", {"E-102"}},
        {"CURR ,", {"E-102"}},
        {"*", {"E-102"}},
        {"CURR\t2", {"CURR||2"}},
        {"MEAS:VOLT?\r", {"MEAS VOLT|q|"}},
        {"curr:ÄB 1", {"E-102"}},
    };
    for (const SplitCase& c : cases) {
        QStringList got;
        // The message goes through fromUtf8, so the non-ASCII row reaches the splitter as a real
        // letter, which a header must refuse.
        for (const ScpiCommand& command : SplitScpiMessage(QString::fromUtf8(c.message)))
            got << Describe(command);
        QStringList expected;
        for (const char* e : c.commands)
            expected << QString::fromUtf8(e);
        // Comparing whole lists checks the count and the order of commands together, and the
        // streamed message names the failing row.
        EXPECT_EQ(got, expected) << c.message;
    }
}

// Headers arrive already split on ':', so only matching is tested here. Any mix of case works, and
// so does the long or short form of each node, with optional nodes dropped or written. A form
// between short and long ("CURRE", "MEASU") fails, as does a node repeated or moved.
TEST(ScpiCommandTable, LongShortFormsCaseAndOptionalParts)
{
    using Id = ScpiCommandId;
    // A nullopt row expects no entry at all. The other rows name the id the header must resolve
    // to: READ:CURR shares MeasureCurrent with MEAS:CURR, while FETC:CURR has its own id.
    const std::vector<std::pair<const char*, std::optional<Id>>> cases{
        {"MEASure:VOLTage", Id::MeasureVoltage},
        {"MEAS:VOLT", Id::MeasureVoltage},
        {"meas:scal:volt:dc", Id::MeasureVoltage},
        {"MeAsUrE:sCaLaR:vOlTaGe", Id::MeasureVoltage},
        {"FETC:CURR", Id::FetchCurrent},
        {"READ:CURR", Id::MeasureCurrent},
        {"MEAS:ALL", Id::MeasureAll},
        {"CURR", Id::Current},
        {"SOUR:CURR:LEV:IMM", Id::Current},
        {"SOURCE:CURRENT:LEVEL:IMMEDIATE:AMPLITUDE", Id::Current},
        {"CURR:IMM", Id::Current},
        {"VOLT", Id::Voltage},
        {"RES", Id::Resistance},
        {"POW", Id::Power},
        {"FUNC", Id::Function},
        {"FUNC:MODE", Id::Function},
        {"INP", Id::Input},
        {"INP:STAT", Id::Input},
        {"INPUT:SHORT", Id::InputShort},
        {"INP:SHOR:STAT", Id::InputShort},
        {"SYST:ERR", Id::SystemError},
        {"SYSTEM:ERROR:NEXT", Id::SystemError},
        {"SYST:ERR:COUN", Id::SystemErrorCount},
        {"STAT:QUES", Id::Questionable},
        {"STAT:QUES:EVEN", Id::Questionable},
        {"PROG:STAT", Id::ProgramState},
        {"*idn", Id::Idn},
        {"*OPC", Id::Opc},
        // Neither the long nor the short form, or parts in the wrong place.
        {"CUR", std::nullopt},
        {"CURRE", std::nullopt},
        {"MEASU:VOLT", std::nullopt},
        {"VOLT:MEAS", std::nullopt},
        {"MEAS", std::nullopt},
        {"SOUR", std::nullopt},
        {"CURR:LEV:LEV", std::nullopt},
        {"INP:STAT:SHOR", std::nullopt},
        {"*IDNX", std::nullopt},
        {"SYST:ERR:NEXT:NEXT", std::nullopt},
    };
    for (const auto& [header, expected] : cases) {
        // Splitting only on ':' leaves a leading '*' inside the first node, as in "*idn".
        const ScpiCommandEntry* entry = FindScpiCommand(QString::fromLatin1(header).split(QLatin1Char(':')));
        if (!expected) {
            EXPECT_EQ(entry, nullptr) << header;
            continue;
        }
        // ASSERT ends this test on a missing entry, so the null pointer is never dereferenced on
        // the next line.
        ASSERT_NE(entry, nullptr) << header;
        EXPECT_EQ(entry->id, *expected) << header;
    }
}

// Each row parses text against the unit the command expects; error 0 means success, and only then
// are kind and value checked.
TEST(ScpiNumberParse, NumbersUnitsAndKeywords)
{
    // value is the expected number in base units after prefix scaling; error is the expected
    // ScpiError code or 0.
    struct Case {
        const char* text;
        const char* unit;
        ScpiNumber::Kind kind;
        double value;
        int error;
    };
    // Prefixes scale to base units: "2.2kOhm" is 2.2 × 1000 = 2200 and "250uW" is 250 × 1e-6 =
    // 0.00025. "500 MA" gives 0.5, so M before A is milli, while "1MOHM" gives 1e6. Keywords match
    // in short or long form but not in between ("MAXI"). A unit other than the expected one, or
    // any unit where none is expected, is an invalid suffix.
    const std::vector<Case> cases{
        {"1.5", "A", ScpiNumber::Value, 1.5, 0},
        {"1.5E0", "A", ScpiNumber::Value, 1.5, 0},
        {"+2e-3", "A", ScpiNumber::Value, 0.002, 0},
        {".25", "A", ScpiNumber::Value, 0.25, 0},
        {"3.", "A", ScpiNumber::Value, 3, 0},
        {"500mA", "A", ScpiNumber::Value, 0.5, 0},
        {"500 MA", "A", ScpiNumber::Value, 0.5, 0},
        {"2A", "A", ScpiNumber::Value, 2, 0},
        {"12V", "V", ScpiNumber::Value, 12, 0},
        {"1500mV", "V", ScpiNumber::Value, 1.5, 0},
        {"2.2kOhm", "OHM", ScpiNumber::Value, 2200, 0},
        {"1MOHM", "OHM", ScpiNumber::Value, 1e6, 0},
        {"250uW", "W", ScpiNumber::Value, 0.00025, 0},
        {"-1", "A", ScpiNumber::Value, -1, 0},
        {"MIN", "A", ScpiNumber::Minimum, 0, 0},
        {"minimum", "A", ScpiNumber::Minimum, 0, 0},
        {"Max", "A", ScpiNumber::Maximum, 0, 0},
        {"DEF", "A", ScpiNumber::Default, 0, 0},
        {"default", "A", ScpiNumber::Default, 0, 0},
        {"1.5V", "A", ScpiNumber::Value, 0, ScpiError::InvalidSuffix},
        {"5XA", "A", ScpiNumber::Value, 0, ScpiError::InvalidSuffix},
        {"5A", "", ScpiNumber::Value, 0, ScpiError::InvalidSuffix},
        {"abc", "A", ScpiNumber::Value, 0, ScpiError::DataType},
        {"1.2.3", "A", ScpiNumber::Value, 0, ScpiError::DataType},
        {"", "A", ScpiNumber::Value, 0, ScpiError::DataType},
        {"MAXI", "A", ScpiNumber::Value, 0, ScpiError::DataType},
        {"0x10", "A", ScpiNumber::Value, 0, ScpiError::DataType},
        {"nan", "A", ScpiNumber::Value, 0, ScpiError::DataType},
        {"inf", "A", ScpiNumber::Value, 0, ScpiError::DataType},
    };
    for (const Case& c : cases) {
        const ScpiNumber n = ParseScpiNumber(QString::fromLatin1(c.text), QString::fromLatin1(c.unit));
        EXPECT_EQ(n.error, c.error) << c.text;
        // For an error row the kind and value are left unchecked.
        if (c.error)
            continue;
        EXPECT_EQ(n.kind, c.kind) << c.text;
        // A tolerance rather than exact equality absorbs rounding from prefix scaling, e.g. 1500 ×
        // 0.001 for "1500mV".
        EXPECT_NEAR(n.value, c.value, 1e-12) << c.text;
    }
    // Beyond a double's range: infinite, never an exception or a wrap-around.
    EXPECT_TRUE(std::isinf(ParseScpiNumber(QStringLiteral("1e999"), QStringLiteral("A")).value));
}

// Answers use the shortest text that reads back as the same double, so 0.1 + 0.2 keeps all
// seventeen digits. 1e-6 is written as 1E-06, and not-a-number as 9.91E+37.
TEST(ScpiNumberParse, AnswerForms)
{
    EXPECT_EQ(ScpiNumberText(0.5), "0.5");
    EXPECT_EQ(ScpiNumberText(12), "12");
    EXPECT_EQ(ScpiNumberText(1e-6), "1E-06");
    EXPECT_EQ(ScpiNumberText(0.1 + 0.2), "0.30000000000000004");
    EXPECT_EQ(ScpiNumberText(std::nan("")), "9.91E+37");
}

// An empty queue answers "0,\"No error\"". Each entry is its code followed by the message and the
// pushed context, joined by ';' inside one quoted string, and entries come out in the order they
// were pushed.
TEST(ScpiErrorQueue, OldestFirstAndOverflowKeepsTheOldest)
{
    ErrorQueue queue;
    EXPECT_EQ(queue.Next(), "0,\"No error\"");
    queue.Push(ScpiError::UndefinedHeader, QStringLiteral("FOO"));
    // The quotes inside this context come back doubled in the answer, as the expected text two
    // lines down shows.
    queue.Push(ScpiError::Execution, QStringLiteral("say \"no\""));
    EXPECT_EQ(queue.Next(), "-113,\"Undefined header;FOO\"");
    EXPECT_EQ(queue.Next(), "-200,\"Execution error;say \"\"no\"\"\"");
    EXPECT_EQ(queue.Next(), "0,\"No error\"");

    // Capacity + 5 pushes overflow the queue. The count stays at Capacity and the earliest entries
    // are kept, but the last slot turns into a -350 overflow entry, so only Capacity - 1 pushed
    // entries survive.
    for (int i = 0; i < ErrorQueue::Capacity + 5; ++i)
        queue.Push(ScpiError::Syntax, QString::number(i));
    EXPECT_EQ(queue.Count(), ErrorQueue::Capacity);
    EXPECT_EQ(queue.Next(), "-102,\"Syntax error;0\"");
    // Entry 0 has been read already; this loop reads entries 1 to Capacity - 2, so the next read
    // is the last slot.
    for (int i = 1; i < ErrorQueue::Capacity - 1; ++i)
        queue.Next();
    EXPECT_EQ(queue.Next(), "-350,\"Queue overflow\"");
    EXPECT_TRUE(queue.Empty());
}

TEST(RemoteOption, HostAndPort)
{
    const std::vector<std::tuple<const char*, const char*, int>> cases{
        {"5025", "127.0.0.1", 5025},
        {"127.0.0.1:6000", "127.0.0.1", 6000},
        {"localhost:6001", "127.0.0.1", 6001},
        {"0.0.0.0:5025", "0.0.0.0", 5025},
        {"192.168.1.20:5025", "192.168.1.20", 5025},
        {"[::1]:5025", "::1", 5025},
        {" 7000 ", "127.0.0.1", 7000},
        {"0", nullptr, 0},
        {"65536", nullptr, 0},
        {"port", nullptr, 0},
        {"", nullptr, 0},
        {"host.example:5025", nullptr, 0},
        {"127.0.0.1:", nullptr, 0},
        {"::1:5025", nullptr, 0},
        {"[127.0.0.1]:5025", nullptr, 0},
        {"1.2.3.4:50x", nullptr, 0},
    };
    for (const auto& [text, address, port] : cases) {
        const auto endpoint = ParseRemoteOption(QString::fromLatin1(text));
        // A null expected address marks a row that must be rejected.
        if (!address) {
            EXPECT_FALSE(endpoint) << text;
            continue;
        }
        ASSERT_TRUE(endpoint) << text;
        EXPECT_EQ(endpoint->Address, address) << text;
        EXPECT_EQ(endpoint->Port, port) << text;
    }
}

TEST(RemoteSettingsFile, OffByDefaultStoredAndReadBackUnusableValuesFallBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("syscfg.ini"));
    // The file does not exist yet in the fresh temporary directory, so reading it must give the
    // default settings.
    EXPECT_EQ(ReadRemoteSettings(IniFile(path)), RemoteSettings{});
    EXPECT_FALSE(RemoteSettings{}.Enabled);
    EXPECT_EQ(RemoteSettings{}.Address, "127.0.0.1");
    EXPECT_EQ(RemoteSettings{}.Port, 5025);

    RemoteSettings stored{true, QStringLiteral("0.0.0.0"), 6100, 60, QStringLiteral("192.168.10.0/24, 10.1.2.3")};
    {
        IniFile file(path);
        ASSERT_TRUE(WriteRemoteSettings(file, stored));
    }
    EXPECT_EQ(ReadRemoteSettings(IniFile(path)), stored);

    {
        IniFile file(path);
        // Each unusable value falls back on its own: Enabled, stored as true above, survives while
        // the address, port and idle time-out return to their defaults. One bad entry ("lab-pc")
        // empties the whole Allow list, not just that entry.
        file.WriteString(QStringLiteral("Remote"), QStringLiteral("Address"), QStringLiteral("not an address"));
        file.WriteString(QStringLiteral("Remote"), QStringLiteral("Port"), QStringLiteral("70000"));
        file.WriteString(QStringLiteral("Remote"), QStringLiteral("IdleTimeout"), QStringLiteral("1"));
        file.WriteString(QStringLiteral("Remote"), QStringLiteral("Allow"), QStringLiteral("192.168.10.0/24, lab-pc"));
    }
    const RemoteSettings fallback = ReadRemoteSettings(IniFile(path));
    EXPECT_TRUE(fallback.Enabled);
    EXPECT_EQ(fallback.Address, "127.0.0.1");
    EXPECT_EQ(fallback.Port, 5025);
    EXPECT_EQ(fallback.IdleTimeoutS, RemoteSettings::DefaultIdleTimeoutS);
    EXPECT_EQ(fallback.Allow, "");   // this machine only
}

// The second argument selects the language, 1 for English and 0 for the other text; an empty
// result means no problem. The rows show a port of 1 to 65535 and an idle time-out of 5 to 86400
// seconds. They also show "localhost" accepted as an address and an IPv6 subnet accepted among the
// allowed clients.
TEST(RemoteSettingsFile, ProblemsInBothLanguages)
{
    struct Case {
        RemoteSettings settings;
        const char* english;   // empty: no problem
    };
    const std::vector<Case> cases{
        {{true, QStringLiteral("127.0.0.1"), 5025, 300, {}}, ""},
        {{false, QStringLiteral("localhost"), 1, 5, {}}, ""},
        {{true, QStringLiteral("::1"), 65535, 86400, QStringLiteral("fd00::/8")}, ""},
        {{true, QStringLiteral("example.com"), 5025, 300, {}}, "The remote address \"example.com\" is not an IP address."},
        {{true, QStringLiteral(""), 5025, 300, {}}, "The remote address \"\" is not an IP address."},
        {{true, QStringLiteral("127.0.0.1"), 0, 300, {}}, "The remote port must be between 1 and 65535."},
        {{true, QStringLiteral("127.0.0.1"), 5025, 4, {}}, "The idle time-out must be between 5 and 86400 seconds."},
        {{true, QStringLiteral("0.0.0.0"), 5025, 300, QStringLiteral("10.0.0.0/8 lab")},
         "\"lab\" in the allowed clients is neither an address nor a subnet."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RemoteSettingsProblem(c.settings, 1), QString::fromUtf8(c.english)) << c.english;
        const QString chinese = RemoteSettingsProblem(c.settings, 0);
        // The other language is checked only for appearing exactly when the English text does and
        // for differing from it, not for its wording.
        EXPECT_EQ(chinese.isEmpty(), QByteArray(c.english).isEmpty()) << c.english;
        if (!chinese.isEmpty()) {
            EXPECT_NE(chinese, QString::fromUtf8(c.english));
        }
    }
}

} // namespace
