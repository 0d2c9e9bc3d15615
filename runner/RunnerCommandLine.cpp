#include "runner/RunnerCommandLine.h"

#include <QSet>

#include <cmath>

namespace {

struct OptionSpec {
    const char* name;
    bool takesValue;
};

// Options every job takes.
constexpr OptionSpec CommonOptions[] = {
    {"port", true}, {"baud", true}, {"parity", true}, {"address", true},
    {"config", true}, {"json", false}, {"quiet", false}, {"upload-wait", true},
};
constexpr OptionSpec ListOptions[] = {{"mode", true}, {"loop", true}};
constexpr OptionSpec GoNoGoOptions[] = {{"db", true}, {"loop", true}};
constexpr OptionSpec BatteryOptions[] = {{"db", true}, {"until-voltage", true}, {"max-time", true}};

template <std::size_t N>
const OptionSpec* FindIn(const OptionSpec (&specs)[N], const QString& name)
{
    for (const OptionSpec& spec : specs)
        if (name == QLatin1String(spec.name))
            return &spec;
    return nullptr;
}

// The options `job` takes; null for any other.
const OptionSpec* FindOption(RunnerJob job, const QString& name)
{
    if (const OptionSpec* spec = FindIn(CommonOptions, name))
        return spec;
    switch (job) {
    case RunnerJob::List: return FindIn(ListOptions, name);
    case RunnerJob::GoNoGo: return FindIn(GoNoGoOptions, name);
    case RunnerJob::Battery: return FindIn(BatteryOptions, name);
    }
    return nullptr;
}

// A result database name: what the Go/NoGo page keeps of a typed name must be the name
// itself, so that a script finds its file under the name it gave.
bool UsableDatabaseName(const QString& name)
{
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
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
    const qlonglong value = text.toLongLong(&ok);
    if (!ok || text.trimmed() != text || text.startsWith(QLatin1Char('+')) || value < min || value > max)
        return std::nullopt;
    return int(value);
}

std::optional<int> ModeNumber(const QString& text)
{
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
    if (!h || !m || !sec || parts[1].size() != 2 || parts[2].size() != 2)
        return std::nullopt;
    const int total = *h * 3600 + *m * 60 + *sec;
    return total > 0 ? std::optional<int>(total) : std::nullopt;
}

constexpr int StandardBauds[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

RunnerCommandLine Refuse(const QString& error)
{
    RunnerCommandLine result;
    result.error = error;
    return result;
}

} // namespace

RunnerCommandLine ParseRunnerCommandLine(const QStringList& arguments)
{
    if (arguments.isEmpty())
        return Refuse(QStringLiteral("no job given (list, gonogo, battery)"));
    if (arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h"))) {
        RunnerCommandLine result;
        result.help = true;
        return result;
    }
    RunnerOptions options;
    const QString job = arguments.first();
    if (job == QLatin1String("list"))
        options.job = RunnerJob::List;
    else if (job == QLatin1String("gonogo"))
        options.job = RunnerJob::GoNoGo;
    else if (job == QLatin1String("battery"))
        options.job = RunnerJob::Battery;
    else
        return Refuse(QStringLiteral("unknown job \"%1\" (list, gonogo, battery)").arg(job));

    QSet<QString> seen;
    QStringList files;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (!argument.startsWith(QLatin1String("--"))) {
            if (argument.startsWith(QLatin1Char('-')) && argument.size() > 1)
                return Refuse(QStringLiteral("unknown option \"%1\"").arg(argument));
            files << argument;
            continue;
        }
        QString name = argument.mid(2);
        std::optional<QString> value;
        if (const int equals = name.indexOf(QLatin1Char('=')); equals >= 0) {
            value = name.mid(equals + 1);
            name = name.left(equals);
        }
        const OptionSpec* spec = FindOption(options.job, name);
        if (!spec)
            return Refuse(QStringLiteral("unknown option \"--%1\" for %2").arg(name, job));
        if (seen.contains(name))
            return Refuse(QStringLiteral("--%1 given twice").arg(name));
        seen.insert(name);
        if (!spec->takesValue) {
            if (value)
                return Refuse(QStringLiteral("--%1 takes no value").arg(name));
        } else if (!value) {
            if (i + 1 >= arguments.size())
                return Refuse(QStringLiteral("--%1 needs a value").arg(name));
            value = arguments[++i];
        }

        if (name == QLatin1String("json")) {
            options.json = true;
        } else if (name == QLatin1String("quiet")) {
            options.quiet = true;
        } else if (name == QLatin1String("config")) {
            if (value->isEmpty())
                return Refuse(QStringLiteral("--config needs a file"));
            options.config = *value;
        } else if (name == QLatin1String("port")) {
            if (value->isEmpty())
                return Refuse(QStringLiteral("--port needs a device"));
            options.port = *value;
        } else if (name == QLatin1String("baud")) {
            const auto baud = WholeNumber(*value, 1, 10000000);
            if (!baud || std::find(std::begin(StandardBauds), std::end(StandardBauds), *baud) == std::end(StandardBauds))
                return Refuse(QStringLiteral("--baud must be one of 1200 2400 4800 9600 19200 38400 57600 115200, not \"%1\"").arg(*value));
            options.baud = baud;
        } else if (name == QLatin1String("parity")) {
            options.parity = ParityNumber(*value);
            if (!options.parity)
                return Refuse(QStringLiteral("--parity must be N, E or O, not \"%1\"").arg(*value));
        } else if (name == QLatin1String("address")) {
            options.address = WholeNumber(*value, 1, 247);
            if (!options.address)
                return Refuse(QStringLiteral("--address must be 1 … 247, not \"%1\"").arg(*value));
        } else if (name == QLatin1String("mode")) {
            const auto mode = ModeNumber(*value);
            if (!mode)
                return Refuse(QStringLiteral("--mode must be CV, CC, CR or CW, not \"%1\"").arg(*value));
            options.mode = *mode;
        } else if (name == QLatin1String("loop")) {
            const auto loops = WholeNumber(*value, 1, 1000000);
            if (!loops)
                return Refuse(QStringLiteral("--loop must be a whole number 1 … 1000000, not \"%1\"").arg(*value));
            options.loops = *loops;
        } else if (name == QLatin1String("db")) {
            if (!UsableDatabaseName(*value))
                return Refuse(QStringLiteral("--db needs a file name without a path, not \"%1\"").arg(*value));
            options.database = *value;
        } else if (name == QLatin1String("until-voltage")) {
            bool ok = false;
            const double volts = value->toDouble(&ok);
            if (!ok || !std::isfinite(volts) || volts <= 0 || volts > 10000)
                return Refuse(QStringLiteral("--until-voltage must be a voltage above 0 (\"10.5\"), not \"%1\"").arg(*value));
            options.untilVoltage = volts;
        } else if (name == QLatin1String("upload-wait")) {
            bool ok = false;
            const double seconds = value->toDouble(&ok);
            if (!ok || !std::isfinite(seconds) || seconds < 0 || seconds > 600)
                return Refuse(QStringLiteral("--upload-wait must be seconds 0 … 600 (\"2.5\"), not \"%1\"").arg(*value));
            options.uploadWaitS = seconds;
        } else if (name == QLatin1String("max-time")) {
            options.maxTimeS = RunTimeSeconds(*value);
            if (!options.maxTimeS)
                return Refuse(QStringLiteral("--max-time must be HH:MM:SS up to 99:59:59, not \"%1\"").arg(*value));
        }
    }
    if (files.size() > 1)
        return Refuse(QStringLiteral("one job file only, not \"%1\"").arg(files.join(QStringLiteral("\", \""))));
    if (!files.isEmpty())
        options.file = files.first();
    if (options.job == RunnerJob::List && options.file.isEmpty() && options.config.isEmpty())
        return Refuse(QStringLiteral("list needs a program file (FILE.Par) or --config syscfg.ini"));
    if (options.job == RunnerJob::GoNoGo && options.file.isEmpty())
        return Refuse(QStringLiteral("gonogo needs a scheme file (SCHEME.Gng)"));
    if (options.job == RunnerJob::Battery && options.file.isEmpty())
        return Refuse(QStringLiteral("battery needs a configuration file (FILE.Par)"));
    RunnerCommandLine result;
    result.options = options;
    return result;
}

QString RunnerHelpText()
{
    return QStringLiteral(
        "Usage: taurex-run list FILE.Par|--config syscfg.ini [--mode CV|CC|CR|CW] [--loop N]\n"
        "  Runs a LIST program on the load without a window, as the Program page runs it.\n"
        "  FILE.Par        a configuration saved by the program (its LIST tables);\n"
        "                  without it the tables of --config are run.\n"
        "  --mode M        the table of mode M (CV, CC, CR or CW); default: the load's mode.\n"
        "  --loop N        run the table N times over (default: once through, as \"continuous\").\n"
        "       taurex-run gonogo SCHEME.Gng [--db NAME] [--loop N]\n"
        "  Runs a Go/NoGo scheme saved by the program, as the Go/NoGo page runs it, and\n"
        "  stores the rows in Test/NAME.db beside taurex-run (default: the scheme's name).\n"
        "  The input is switched off at the end. A scheme saved with \"Repeat the test list\n"
        "  and no record\" runs as the page runs it: pass after pass, nothing stored, until\n"
        "  --loop N passes are done or a stop signal comes; exit 1 when any pass failed.\n"
        "  --loop N        passes of a repeating scheme (default: until stopped).\n"
        "       taurex-run battery FILE.Par [--db NAME] [--until-voltage V] [--max-time HH:MM:SS]\n"
        "  Runs the battery discharge of a saved configuration, as the battery window runs it,\n"
        "  logging to Battery/NAME.db beside taurex-run (default: the configuration's name).\n"
        "  --until-voltage and --max-time set the safe-voltage and run-time end conditions.\n"
        "Common options:\n"
        "  --config FILE   settings file (default: syscfg.ini beside taurex-run); it is only read.\n"
        "  --port DEV      serial device, e.g. /dev/ttyUSB0 (default: from the settings file)\n"
        "  --baud N        1200 … 115200      --parity N|E|O      --address 1 … 247\n"
        "  --json          one JSON object per line on stdout (progress, reading, summary)\n"
        "  --quiet         no progress on stderr\n"
        "  --upload-wait S with [ResultStore] Backend=postgresql: try at most S seconds\n"
        "                  (default 5, 0: not at all) to send the rows that wait for the\n"
        "                  result server before exiting; what still waits is sent by the\n"
        "                  next start on this station. The exit code does not change.\n"
        "Exit codes:\n"
        "  0  done (Go/NoGo: passed)\n"
        "  1  Go/NoGo failed (the failed steps are listed)\n"
        "  2  bad command line or unreadable file (nothing was sent to the load)\n"
        "  3  the load could not be reached or was lost (what was stored so far is kept)\n"
        "  4  stopped by SIGINT or SIGTERM (the load was handed back, rows so far kept)\n"
        "  5  results could not be stored\n");
}
