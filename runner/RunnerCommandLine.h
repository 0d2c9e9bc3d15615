#pragma once
// The command line of taurex-run, read strictly: an unknown option, a value that is not
// a number in range, an option that the job does not take or a missing file is an error
// with a message, and the runner then exits without touching the port.

#include <QString>
#include <QStringList>
#include <optional>

enum class RunnerJob { List, GoNoGo, Battery };

struct RunnerOptions {
    RunnerJob job = RunnerJob::List;
    QString file;                 // the job file (.Par for list, .Gng for gonogo); list without
                                  // one runs the program of --config
    QString config;               // settings file; empty: syscfg.ini beside the program
    int mode = 0;                 // 1 CV … 4 CW; 0: the mode the load is in
    int loops = 0;                // passes through a LIST table; 0: one continuous pass
    QString database;             // gonogo: Test/<database>.db, battery: Battery/<database>.db;
                                  // empty: the name the job file holds
    QString serial;               // gonogo, battery: serial number of the unit tested, stored
                                  // with the run on the result server; empty: none
    std::optional<double> untilVoltage;   // battery: end at this voltage (the safe voltage)
    std::optional<int> maxTimeS;          // battery: end after this run time, seconds
    // Port settings that replace the settings file's for this run only.
    std::optional<QString> port;
    std::optional<int> baud;
    std::optional<int> parity;    // 0 none, 1 odd, 2 even (the settings file's numbers)
    std::optional<int> address;
    bool json = false;
    bool quiet = false;
    std::optional<quint8> language;   // --lang: 0 Chinese, 1 English (UILanguage's numbers)
    // With the result server chosen: how long the runner tries, before it exits, to send
    // the rows that wait for the server (0: not at all; they wait for the next start).
    double uploadWaitS = 5.0;
};

struct RunnerCommandLine {
    std::optional<RunnerOptions> options;   // set when the line was valid and asks for a job
    bool help = false;                      // --help: print RunnerHelpText() and exit 0
    QString error;                          // why the line was refused
};

// The job's name on the command line and in the JSON lines: "list", "gonogo", "battery".
QString RunnerJobName(RunnerJob job);

// `arguments` without the program name.
RunnerCommandLine ParseRunnerCommandLine(const QStringList& arguments);

// The usage text with the exit codes, in `language` (0 Chinese, 1 English).
QString RunnerHelpText(quint8 language);

// Exit codes of taurex-run.
namespace RunnerExit {
constexpr int Done = 0;
constexpr int Failed = 1;          // Go/NoGo verdict: failed
constexpr int BadCommandLine = 2;  // or an unreadable file; nothing was sent to the load
constexpr int LoadLost = 3;        // the load could not be reached or was lost
constexpr int Interrupted = 4;     // SIGINT, SIGTERM, SIGHUP or SIGQUIT; the load was handed back
constexpr int NotStored = 5;       // results could not be stored
}
