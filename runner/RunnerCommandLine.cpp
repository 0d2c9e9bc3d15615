/*
 * Turns the runner's arguments into RunnerOptions or a refusal text, and gives the help text. The
 * first argument names the job; each later argument is either an option, --name or --name=value,
 * looked up in the common table and then the job's own table, or a positional file. Each option is
 * checked as it is read, and the first problem ends parsing with a Refuse result. After the loop
 * the file count and each job's required file are checked. --help or -h anywhere wins over
 * everything except an empty argument list.
 */
#include "runner/RunnerCommandLine.h"

#include "runner/RunnerLanguage.h"

#include <QSet>

#include <cmath>

namespace {

// takesValue options take their value from =text or the next argument; the others are bare flags
// and refuse =text.
struct OptionSpec {
    const char* name;
    bool takesValue;
};

// Options every job takes.
constexpr OptionSpec CommonOptions[] = {
    {"port", true}, {"baud", true}, {"parity", true}, {"address", true},
    {"config", true}, {"json", false}, {"quiet", false}, {"lang", true}, {"upload-wait", true},
};
// --loop is accepted by list and gonogo; battery has no --loop.
constexpr OptionSpec ListOptions[] = {{"mode", true}, {"loop", true}};
constexpr OptionSpec GoNoGoOptions[] = {{"db", true}, {"loop", true}, {"serial", true}};
constexpr OptionSpec BatteryOptions[] = {{"db", true}, {"until-voltage", true}, {"max-time", true}, {"serial", true}};

template <std::size_t N>
const OptionSpec* FindIn(const OptionSpec (&specs)[N], const QString& name)
{
    // Linear scan with an exact, case-sensitive match on the name without its dashes.
    for (const OptionSpec& spec : specs)
        if (name == QLatin1String(spec.name))
            return &spec;
    return nullptr;
}

// The options `job` takes; null for any other.
const OptionSpec* FindOption(RunnerJob job, const QString& name)
{
    // The common table is searched first, so a job table cannot redefine a common option.
    if (const OptionSpec* spec = FindIn(CommonOptions, name))
        return spec;
    switch (job) {
    case RunnerJob::List: return FindIn(ListOptions, name);
    case RunnerJob::GoNoGo: return FindIn(GoNoGoOptions, name);
    case RunnerJob::Battery: return FindIn(BatteryOptions, name);
    }
    // Reached only for a RunnerJob value outside the three cases.
    return nullptr;
}

// A result database name: what the Go/NoGo page keeps of a typed name must be the name
// itself, so that a script finds its file under the name it gave.
bool UsableDatabaseName(const QString& name)
{
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    // Refuses empty names, names over 100 characters, leading or trailing whitespace and a leading
    // dot; for example "run 1" passes, " run" and ".db" do not.
    if (name.isEmpty() || name.size() > 100 || name.trimmed() != name || name.startsWith(QLatin1Char('.')))
        return false;
    for (const QChar c : name)
        if (forbidden.contains(c) || c.unicode() < 0x20)
            return false;
    return true;
}

// A whole number within min … max, nothing else (no sign tricks, no trailing text).
std::optional<int> WholeNumber(const QString& text, int min, int max)
{
    bool ok = false;
    // Compared as a qlonglong before narrowing, so an out-of-range "99999999999" is refused
    // instead of wrapping into int.
    const qlonglong value = text.toLongLong(&ok);
    // The extra checks refuse surrounding whitespace and a leading plus sign, so " 5" and "+5" are
    // refused while "5" passes.
    if (!ok || text.trimmed() != text || text.startsWith(QLatin1Char('+')) || value < min || value > max)
        return std::nullopt;
    return int(value);
}

std::optional<int> ModeNumber(const QString& text)
{
    // Case-insensitive: "cv" and "CV" both give 1.
    const QString upper = text.toUpper();
    if (upper == QLatin1String("CV")) return 1;
    if (upper == QLatin1String("CC")) return 2;
    if (upper == QLatin1String("CR")) return 3;
    if (upper == QLatin1String("CW")) return 4;
    return std::nullopt;
}

std::optional<int> ParityNumber(const QString& text)
{
    const QString upper = text.toUpper();
    // N is 0, O is 1 and E is 2, an order that differs from the help text's N|E|O.
    if (upper == QLatin1String("N")) return 0;
    if (upper == QLatin1String("O")) return 1;
    if (upper == QLatin1String("E")) return 2;
    return std::nullopt;
}

// HH:MM:SS as the battery page takes a run time: hours 0 … 99, minutes and seconds 0 … 59,
// more than nothing.
std::optional<int> RunTimeSeconds(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() != 3)
        return std::nullopt;
    const auto h = WholeNumber(parts[0], 0, 99);
    const auto m = WholeNumber(parts[1], 0, 59);
    const auto sec = WholeNumber(parts[2], 0, 59);
    // Hours may be one or two digits, minutes and seconds must be exactly two: "1:30:00" passes,
    // "1:5:00" does not.
    if (!h || !m || !sec || parts[1].size() != 2 || parts[2].size() != 2)
        return std::nullopt;
    const int total = *h * 3600 + *m * 60 + *sec;
    // For example "1:30:00" gives 3600 + 1800 = 5400 s; "00:00:00" gives 0 and is refused.
    return total > 0 ? std::optional<int>(total) : std::nullopt;
}

constexpr int StandardBauds[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

RunnerCommandLine Refuse(const QString& error)
{
    // Everything but the error is left default, so callers test the error text.
    RunnerCommandLine result;
    result.error = error;
    return result;
}

} // namespace

QString RunnerJobName(RunnerJob job)
{
    // Any value other than List or GoNoGo names battery.
    return job == RunnerJob::List     ? QStringLiteral("list")
           : job == RunnerJob::GoNoGo ? QStringLiteral("gonogo")
                                      : QStringLiteral("battery");
}

RunnerCommandLine ParseRunnerCommandLine(const QStringList& arguments)
{
    if (arguments.isEmpty())
        return Refuse(RunnerText("no job given (list, gonogo, battery)", "没有给出作业（list、gonogo、battery）"));
    // Checked before the job name, so "foo --help" still gives the help.
    if (arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h"))) {
        RunnerCommandLine result;
        result.help = true;
        return result;
    }
    RunnerOptions options;
    const QString job = arguments.first();
    if (job == RunnerJobName(RunnerJob::List))
        options.job = RunnerJob::List;
    else if (job == RunnerJobName(RunnerJob::GoNoGo))
        options.job = RunnerJob::GoNoGo;
    else if (job == RunnerJobName(RunnerJob::Battery))
        options.job = RunnerJob::Battery;
    else
        return Refuse(RunnerText("unknown job \"%1\" (list, gonogo, battery)", "未知作业“%1”（list、gonogo、battery）").arg(job));

    // seen makes any option given twice a refusal, in either form: "--loop 2 --loop=3" is refused.
    QSet<QString> seen;
    QStringList files;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (!argument.startsWith(QLatin1String("--"))) {
            // A lone "-" is kept as a file; "-x" is refused.
            if (argument.startsWith(QLatin1Char('-')) && argument.size() > 1)
                return Refuse(RunnerText("unknown option \"%1\"", "未知选项“%1”").arg(argument));
            files << argument;
            continue;
        }
        QString name = argument.mid(2);
        std::optional<QString> value;
        // Split at the first '=', so the value may itself contain '='; "--db=" yields a present
        // but empty value.
        if (const int equals = name.indexOf(QLatin1Char('=')); equals >= 0) {
            value = name.mid(equals + 1);
            name = name.left(equals);
        }
        const OptionSpec* spec = FindOption(options.job, name);
        // Looked up for this job before the duplicate check, so an option foreign to the job is
        // reported as unknown.
        if (!spec)
            return Refuse(RunnerText("unknown option \"--%1\" for %2", "%2 不接受选项“--%1”").arg(name, job));
        if (seen.contains(name))
            return Refuse(RunnerText("--%1 given twice", "--%1 给出了两次").arg(name));
        seen.insert(name);
        if (!spec->takesValue) {
            if (value)
                return Refuse(RunnerText("--%1 takes no value", "--%1 不带值").arg(name));
        } else if (!value) {
            if (i + 1 >= arguments.size())
                return Refuse(RunnerText("--%1 needs a value", "--%1 需要一个值").arg(name));
            // The next argument is taken as it is, even one starting with --.
            value = arguments[++i];
        }

        if (name == QLatin1String("json")) {
            options.json = true;
        } else if (name == QLatin1String("quiet")) {
            options.quiet = true;
        } else if (name == QLatin1String("lang")) {
            options.language = ParseRunnerLanguage(*value);
            if (!options.language)
                return Refuse(RunnerText("--lang must be en or zh, not \"%1\"", "--lang 必须是 en 或 zh，而不是“%1”").arg(*value));
        } else if (name == QLatin1String("config")) {
            if (value->isEmpty())
                return Refuse(RunnerText("--config needs a file", "--config 需要一个文件"));
            options.config = *value;
        } else if (name == QLatin1String("port")) {
            if (value->isEmpty())
                return Refuse(RunnerText("--port needs a device", "--port 需要一个设备"));
            options.port = *value;
        } else if (name == QLatin1String("baud")) {
            // A whole number first, then it must be one of StandardBauds.
            const auto baud = WholeNumber(*value, 1, 10000000);
            if (!baud || std::find(std::begin(StandardBauds), std::end(StandardBauds), *baud) == std::end(StandardBauds))
                return Refuse(RunnerText("--baud must be one of 1200 2400 4800 9600 19200 38400 57600 115200, not \"%1\"", "--baud 必须是 1200 2400 4800 9600 19200 38400 57600 115200 之一，而不是“%1”").arg(*value));
            options.baud = baud;
        } else if (name == QLatin1String("parity")) {
            options.parity = ParityNumber(*value);
            if (!options.parity)
                return Refuse(RunnerText("--parity must be N, E or O, not \"%1\"", "--parity 必须是 N、E 或 O，而不是“%1”").arg(*value));
        } else if (name == QLatin1String("address")) {
            options.address = WholeNumber(*value, 1, 247);
            if (!options.address)
                return Refuse(RunnerText("--address must be 1 … 247, not \"%1\"", "--address 必须是 1 … 247，而不是“%1”").arg(*value));
        } else if (name == QLatin1String("mode")) {
            const auto mode = ModeNumber(*value);
            if (!mode)
                return Refuse(RunnerText("--mode must be CV, CC, CR or CW, not \"%1\"", "--mode 必须是 CV、CC、CR 或 CW，而不是“%1”").arg(*value));
            options.mode = *mode;
        } else if (name == QLatin1String("loop")) {
            const auto loops = WholeNumber(*value, 1, 1000000);
            if (!loops)
                return Refuse(RunnerText("--loop must be a whole number 1 … 1000000, not \"%1\"", "--loop 必须是 1 … 1000000 的整数，而不是“%1”").arg(*value));
            options.loops = *loops;
        } else if (name == QLatin1String("db")) {
            if (!UsableDatabaseName(*value))
                return Refuse(RunnerText("--db needs a file name without a path, not \"%1\"", "--db 需要一个不带路径的文件名，而不是“%1”").arg(*value));
            options.database = *value;
        } else if (name == QLatin1String("serial")) {
            // Trimmed before the check, so a serial of only spaces is refused.
            options.serial = value->trimmed();
            if (options.serial.isEmpty())
                return Refuse(RunnerText("--serial needs the unit's serial number", "--serial 需要产品的序列号"));
        } else if (name == QLatin1String("until-voltage")) {
            bool ok = false;
            const double volts = value->toDouble(&ok);
            // Must be finite and in the range above 0 up to 10000.
            if (!ok || !std::isfinite(volts) || volts <= 0 || volts > 10000)
                return Refuse(RunnerText("--until-voltage must be a voltage above 0 (\"10.5\"), not \"%1\"", "--until-voltage 必须是大于 0 的电压（如“10.5”），而不是“%1”").arg(*value));
            options.untilVoltage = volts;
        } else if (name == QLatin1String("upload-wait")) {
            bool ok = false;
            const double seconds = value->toDouble(&ok);
            // 0 … 600 seconds inclusive; 0 is allowed.
            if (!ok || !std::isfinite(seconds) || seconds < 0 || seconds > 600)
                return Refuse(RunnerText("--upload-wait must be seconds 0 … 600 (\"2.5\"), not \"%1\"",
                                         "--upload-wait 必须是 0 … 600 秒（如“2.5”），而不是“%1”").arg(*value));
            options.uploadWaitS = seconds;
        } else if (name == QLatin1String("max-time")) {
            options.maxTimeS = RunTimeSeconds(*value);
            if (!options.maxTimeS)
                return Refuse(RunnerText("--max-time must be HH:MM:SS up to 99:59:59, not \"%1\"", "--max-time 必须是 HH:MM:SS 格式，最长 99:59:59，而不是“%1”").arg(*value));
        }
    }
    // Every positional argument is listed in the refusal.
    if (files.size() > 1)
        return Refuse(RunnerText("one job file only, not \"%1\"", "只能给一个作业文件，而不是“%1”").arg(files.join(RunnerText("\", \"", "”、“"))));
    if (!files.isEmpty())
        options.file = files.first();
    // list runs with a file or with the tables of --config alone; gonogo and battery always need a
    // file.
    if (options.job == RunnerJob::List && options.file.isEmpty() && options.config.isEmpty())
        return Refuse(RunnerText("list needs a program file (FILE.Par) or --config syscfg.ini", "list 需要一个程序文件（FILE.Par）或 --config syscfg.ini"));
    if (options.job == RunnerJob::GoNoGo && options.file.isEmpty())
        return Refuse(RunnerText("gonogo needs a scheme file (SCHEME.Gng)", "gonogo 需要一个方案文件（SCHEME.Gng）"));
    if (options.job == RunnerJob::Battery && options.file.isEmpty())
        return Refuse(RunnerText("battery needs a configuration file (FILE.Par)", "battery 需要一个配置文件（FILE.Par）"));
    RunnerCommandLine result;
    result.options = options;
    return result;
}

QString RunnerHelpText(quint8 language)
{
    // Any language value other than Chinese gets the English text.
    if (language == RunnerLanguage::Chinese)
        return QStringLiteral(
            "用法：taurex-run list FILE.Par|--config syscfg.ini [--mode CV|CC|CR|CW] [--loop N]\n"
            "  不打开窗口，在负载上运行 LIST 程序，与“程序”页面的运行相同。\n"
            "  FILE.Par        本程序保存的配置（含 LIST 表格）；\n"
            "                  不给出时运行 --config 中的表格。\n"
            "  --mode M        运行模式 M 的表格（CV、CC、CR 或 CW）；默认：负载当前的模式。\n"
            "  --loop N        把表格运行 N 遍（默认：运行一遍，如同“连续”）。\n"
            "      taurex-run gonogo SCHEME.Gng [--db NAME] [--loop N] [--serial SN]\n"
            "  运行本程序保存的 Go/NoGo 方案，与“自动测试”页面的运行相同，\n"
            "  结果行保存在 taurex-run 旁边的 Test/NAME.db 中（默认：方案中的名称）。\n"
            "  结束时关闭输入。保存时选中“循环测试且不记录”的方案按页面的方式运行：\n"
            "  一遍接一遍，不保存，直到完成 --loop N 遍或收到停止信号；任何一遍不合格时退出码为 1。\n"
            "  --loop N        循环方案运行的遍数（默认：直到停止）。\n"
            "      taurex-run battery FILE.Par [--db NAME] [--until-voltage V] [--max-time HH:MM:SS] [--serial SN]\n"
            "  运行已保存配置中的电池放电，与电池测试窗口的运行相同，\n"
            "  记录到 taurex-run 旁边的 Battery/NAME.db（默认：配置中的名称）。\n"
            "  --until-voltage 和 --max-time 设置安全电压和运行时间两个结束条件。\n"
            "  --serial SN     被测产品的序列号，随本次测试保存到结果服务器。\n"
            "通用选项：\n"
            "  --config FILE   设置文件（默认：taurex-run 旁边的 syscfg.ini）；只读取，不写入。\n"
            "  --port DEV      串口设备，例如 /dev/ttyUSB0（默认：取自设置文件）\n"
            "  --baud N        1200 … 115200      --parity N|E|O      --address 1 … 247\n"
            "  --json          在 stdout 上每行输出一个 JSON 对象（进度、读数、总结）\n"
            "  --quiet         stderr 上不显示进度和结论（只显示错误）\n"
            "  --upload-wait S 设置了 [ResultStore] Backend=postgresql 时：作业运行中即把行发送到结果\n"
            "                  服务器，退出前最多再用 S 秒（默认 5，0：不上传）发送剩余的行；仍在\n"
            "                  等待的行由本工位下次启动时发送。退出码不受影响。\n"
            "  --lang en|zh    文字的语言；默认：设置文件中的语言设置，\n"
            "                  否则按环境变量 LC_ALL、LC_MESSAGES、LANG（zh… 为中文）。\n"
            "退出码：\n"
            "  0  完成（Go/NoGo：合格）\n"
            "  1  Go/NoGo 不合格（列出不合格的步骤）\n"
            "  2  命令行有误、文件无法读取或方案中有无法运行的行（没有向负载发送任何内容）\n"
            "  3  无法连接负载或与负载的连接中断（已保存的结果保留）\n"
            "  4  被信号停止（SIGINT、SIGTERM、SIGHUP、SIGQUIT；负载已交还，已保存的行保留）\n"
            "  5  结果无法保存\n");
    return QStringLiteral(
        "Usage: taurex-run list FILE.Par|--config syscfg.ini [--mode CV|CC|CR|CW] [--loop N]\n"
        "  Runs a LIST program on the load without a window, as the Program page runs it.\n"
        "  FILE.Par        a configuration saved by the program (its LIST tables);\n"
        "                  without it the tables of --config are run.\n"
        "  --mode M        the table of mode M (CV, CC, CR or CW); default: the load's mode.\n"
        "  --loop N        run the table N times over (default: once through, as \"continuous\").\n"
        "       taurex-run gonogo SCHEME.Gng [--db NAME] [--loop N] [--serial SN]\n"
        "  Runs a Go/NoGo scheme saved by the program, as the Go/NoGo page runs it, and\n"
        "  stores the rows in Test/NAME.db beside taurex-run (default: the scheme's name).\n"
        "  The input is switched off at the end. A scheme saved with \"Repeat the test list\n"
        "  and no record\" runs as the page runs it: pass after pass, nothing stored, until\n"
        "  --loop N passes are done or a stop signal comes; exit 1 when any pass failed.\n"
        "  --loop N        passes of a repeating scheme (default: until stopped).\n"
        "       taurex-run battery FILE.Par [--db NAME] [--until-voltage V] [--max-time HH:MM:SS] [--serial SN]\n"
        "  Runs the battery discharge of a saved configuration, as the battery window runs it,\n"
        "  logging to Battery/NAME.db beside taurex-run (default: the configuration's name).\n"
        "  --until-voltage and --max-time set the safe-voltage and run-time end conditions.\n"
        "  --serial SN     the serial number of the unit tested, stored with the run on the\n"
        "                  result server.\n"
        "Common options:\n"
        "  --config FILE   settings file (default: syscfg.ini beside taurex-run); it is only read.\n"
        "  --port DEV      serial device, e.g. /dev/ttyUSB0 (default: from the settings file)\n"
        "  --baud N        1200 … 115200      --parity N|E|O      --address 1 … 247\n"
        "  --json          one JSON object per line on stdout (progress, reading, summary)\n"
        "  --quiet         no progress and no verdict lines on stderr (errors only)\n"
        "  --upload-wait S with [ResultStore] Backend=postgresql: rows go to the result\n"
        "                  server while the job runs; before exiting, what is left is sent\n"
        "                  for at most S seconds (default 5, 0: no upload at all); what still\n"
        "                  waits is sent by the next start on this station. The exit code\n"
        "                  does not change.\n"
        "  --lang en|zh    language of the texts; default: the language set in the settings\n"
        "                  file, else LC_ALL, LC_MESSAGES, LANG (zh… is Chinese).\n"
        "Exit codes:\n"
        "  0  done (Go/NoGo: passed)\n"
        "  1  Go/NoGo failed (the failed steps are listed)\n"
        "  2  bad command line, unreadable file or a scheme row that cannot run\n"
        "     (nothing was sent to the load)\n"
        "  3  the load could not be reached or was lost (what was stored so far is kept)\n"
        "  4  stopped by SIGINT, SIGTERM, SIGHUP or SIGQUIT (the load was handed back, rows\n"
        "     so far kept)\n"
        "  5  results could not be stored\n");
}
