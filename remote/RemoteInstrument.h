#pragma once
// What the remote commands do to the load, as the server sees it. The window program
// implements it on the control layer (shell/RemoteLoadAdapter); tests implement it with
// a fake or with the same adapter on the simulated load.
//
// Queries answer from what the program knows already (the latest reading, the stored
// set values) and send nothing to the load; only a fresh reading and the self-test ask
// the load itself. Writes return the outcome; the session
// turns a refusal into the client's error queue.

#include <QString>

struct RemoteOutcome {
    int error = 0;      // 0 done, else an error code (-200 execution error, -222 …)
    QString detail;     // why, in English, for the error queue
    bool Ok() const { return error == 0; }
};

struct RemoteReadings {
    double voltage = 0, current = 0, power = 0, resistance = 0;
};

// Protection flags in the questionable status: bit per flag.
namespace QuestionableBit {
constexpr int OverVoltage = 1 << 0;
constexpr int OverCurrent = 1 << 1;
constexpr int OverPower = 1 << 2;
constexpr int OverTemperature = 1 << 4;
constexpr int ReverseVoltage = 1 << 8;
constexpr int Unregulated = 1 << 10;
} // namespace QuestionableBit

class RemoteInstrument {
public:
    virtual ~RemoteInstrument() = default;

    // Maker, model, serial ("0" when the load tells none) and program version,
    // comma-separated.
    virtual QString Identity() = 0;
    // Asks the load for something and waits for its answer: 0 when the link is up and
    // the load answered, else a nonzero result with the reason in `detail`.
    virtual int SelfTest(QString* detail) = 0;

    // ---- Writes: each takes the load for the remote side first -------------------------
    // A write is refused (-200) while the operator has taken the load back with the
    // window's Local button, until the operator gives it back.
    virtual RemoteOutcome Reset() = 0;                  // input off, CC, 0 A
    // Holds the load without a write; `lockLocal` also disables the window's Local
    // button until the script gives the load back (SYST:RWLock).
    virtual RemoteOutcome TakeRemote(bool lockLocal = false) = 0;
    virtual void GiveLocal() = 0;                       // gives the load back to the window
    virtual RemoteOutcome SetFunction(int mode) = 0;    // ModeCV … ModeCW
    virtual RemoteOutcome SetLevel(int mode, double value) = 0;   // value within 0 … LevelMaximum
    virtual RemoteOutcome SetInput(bool on) = 0;
    virtual RemoteOutcome SetShort(bool on) = 0;
    // A stored file of the program folder named by the client: a configuration with its
    // LIST program (kind List) or a Go/NoGo scheme (kind Test).
    enum class FileKind { List, Test };
    virtual RemoteOutcome LoadFile(FileKind kind, const QString& name) = 0;
    // The LIST program of the Program page, the Go/NoGo test of the AutoTest page: each
    // holds the load itself while it runs. `client` names the client that asks: only the
    // one that started a run may stop it over the port.
    virtual RemoteOutcome RunProgram(int client) = 0;
    virtual RemoteOutcome StopProgram(int client) = 0;
    virtual RemoteOutcome RunTest(int client) = 0;
    virtual RemoteOutcome StopTest(int client) = 0;

    // ---- Queries ----------------------------------------------------------------------
    virtual int Function() = 0;
    virtual double Level(int mode) = 0;
    virtual double LevelMaximum(int mode) = 0;
    virtual bool Input() = 0;
    virtual bool Short() = 0;
    // The latest reading the program holds, at once.
    virtual RemoteReadings Readings() = 0;
    // A reading the load takes now, after the command that asks: waits for the load's
    // answer. A failed read returns an error outcome and leaves `readings` alone.
    virtual RemoteOutcome FreshReadings(RemoteReadings* readings) = 0;
    virtual int QuestionableFlags() = 0;
    // The flags that were set at any time since this client last took them, so that a
    // trip between two of its queries is not lost (the first call starts the watch).
    virtual int TakeQuestionableEvents(int client) = 0;
    // The counters of the line to the load as `name=value` pairs separated by commas
    // (requests, replies, timeouts, crc_errors, foreign, exceptions, retries, reconnects,
    // bytes_tx, bytes_rx, rtt_mean_ms, rtt_p99_ms, rtt_max_ms), and their reset.
    virtual QString LineStatistics() = 0;
    virtual void ResetLineStatistics() = 0;
    // A LIST program or a Go/NoGo test holds the load.
    virtual bool ProgramRunning() = 0;
    // A LIST program or Go/NoGo test that `client` started over the port goes on.
    virtual bool RunOfClient(int client) = 0;
    // How many LIST and Go/NoGo runs have started since the program started, by anyone:
    // a run that began and ended between two queries still counts.
    virtual quint64 RunsStarted() = 0;
    // The verdict of the last Go/NoGo run that ended: "PASS", "FAIL,<failed steps>";
    // "RUN" while one runs, "NONE" before any ended (or after one was stopped).
    virtual QString TestResult() = 0;

    // Every write so far has reached the load (or failed): nothing is left on the way.
    virtual void WaitWritesDone() = 0;
    // The last client went away: whatever it held is given back.
    virtual void ClientsGone() = 0;
};
