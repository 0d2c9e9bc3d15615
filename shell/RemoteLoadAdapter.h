#pragma once
// The remote server's side of the load in the window program: every write goes through
// the control layer while the remote side holds the load (an owner lease of kind
// Remote, taken by the first write or SYST:REM and given back by SYST:LOC, the window's
// Local button or when the last client goes); queries answer from the shared state.
// A write while the link is down or another run holds the load fails with -200 and
// sends nothing. The operator's Local sticks: from then on writes are refused until the
// operator gives the load back with the same button. A script that sent SYST:RWLock
// holds the load with the Local button disabled.

#include "control/OwnerLease.h"
#include "link/RequestResult.h"
#include "remote/RemoteInstrument.h"

#include <QHash>
#include <QObject>
#include <functional>

class AutoTestEngine;
class LoadControl;
class LoadLink;
class ProgramRunEngine;
class TestTableModel;

class RemoteLoadAdapter : public QObject, public RemoteInstrument {
    Q_OBJECT
public:
    explicit RemoteLoadAdapter(LoadLink& link, QObject* parent = nullptr);

    // The LIST program the PROGram commands run (the one of the Program page).
    void SetProgramEngine(ProgramRunEngine* engine);
    // The Go/NoGo test the TEST commands run (the one of the AutoTest page).
    void SetTestEngine(AutoTestEngine* engine, TestTableModel* model);
    // Where stored files are looked up, and how the window opens them without telling
    // the operator of a problem (the client hears of it): a configuration and a Go/NoGo
    // scheme, each false when it could not be read (and then nothing changed).
    using FileOpener = std::function<bool(const QString&)>;
    void SetFileOpeners(const QString& folder, FileOpener openConfiguration, FileOpener openScheme);
    // Called with the lease each time the remote side takes the load: the window locks
    // itself and adds the unlock to the lease's restore actions.
    void SetOnTake(std::function<void(OwnerLease&)> onTake) { onTake_ = std::move(onTake); }
    bool HoldsLoad() const;

    // Who has the say over the load as the window shows it.
    enum class Hold {
        Window,         // nobody in particular: the window, and a script's next write takes it
        Remote,         // a script holds the load; the operator may take it back
        RemoteLocked,   // a script holds the load and has locked the Local button
        Operator,       // the operator took it back: the port's writes are refused
    };
    Hold CurrentHold() const;
    // The window's Local button: takes the load back from a script (unless it locked the
    // button) and keeps it; pressed again, lets the scripts have it again.
    void PressLocal();

    QString Identity() override;
    int SelfTest(QString* detail) override;
    RemoteOutcome Reset() override;
    RemoteOutcome TakeRemote(bool lockLocal) override;
    void GiveLocal() override;
    RemoteOutcome SetFunction(int mode) override;
    RemoteOutcome SetLevel(int mode, double value) override;
    RemoteOutcome SetInput(bool on) override;
    RemoteOutcome SetShort(bool on) override;
    RemoteOutcome LoadFile(FileKind kind, const QString& name) override;
    RemoteOutcome RunProgram(int client) override;
    RemoteOutcome StopProgram(int client) override;
    RemoteOutcome RunTest(int client) override;
    RemoteOutcome StopTest(int client) override;

    int Function() override;
    double Level(int mode) override;
    double LevelMaximum(int mode) override;
    bool Input() override;
    bool Short() override;
    RemoteReadings Readings() override;
    RemoteOutcome FreshReadings(RemoteReadings* readings) override;
    int QuestionableFlags() override;
    int TakeQuestionableEvents(int client) override;
    QString LineStatistics() override;
    void ResetLineStatistics() override;
    bool ProgramRunning() override;
    bool RunOfClient(int client) override;
    quint64 RunsStarted() override { return runsStarted_; }
    QString TestResult() override;

    void WaitWritesDone() override;
    void ClientsGone() override;

signals:
    // The remote side took the load (true) or gave it back (false), or the hold changed
    // otherwise (the operator took the load or gave it back, the Local button locked).
    void holdingChanged(bool holding);
    // A Go/NoGo test a client started has ended with this verdict (TEST:RESult's text):
    // the window shows it on its status bar instead of a message box.
    void remoteTestEnded(const QString& verdict);

private:
    // Takes the load for the remote side when it does not hold it yet.
    RemoteOutcome Take();
    // Applies a set value in the current mode; waits for an apply of the console that
    // is still on the line instead of dropping the value.
    RemoteOutcome Apply(double value);
    // A run of the window may start: the link is up and no other run holds the load;
    // the remote side steps back so that the run can take the load itself.
    RemoteOutcome StepBackForRun();
    // The verdict of the test run that just ended, from the table's pass column.
    void NoteTestEnded();
    // Sends one read request with the line held, so that no poll takes its place while it
    // waits, and tells how it ended.
    RequestOutcome ReadNow(quint16 start, quint8 count, quint8 kind);
    // Only the client that started a run stops it over the port.
    RemoteOutcome MayStop(int starter, int client, const QString& run) const;

    LoadLink& link_;
    LoadControl& control_;
    OwnerLease lease_;
    ProgramRunEngine* program_ = nullptr;
    AutoTestEngine* test_ = nullptr;
    TestTableModel* testModel_ = nullptr;
    bool testRunSeen_ = false;
    // The client that started the run that goes on (0: none or the window).
    int programStarter_ = 0;
    quint64 runsStarted_ = 0;
    int testStarter_ = 0;
    bool operatorHolds_ = false;
    bool localLocked_ = false;
    QString testVerdict_ = QStringLiteral("NONE");
    // Per client: the protection flags seen set since it last took them.
    QHash<int, int> questionableSeen_;
    QString folder_;
    FileOpener openConfiguration_;
    FileOpener openScheme_;
    std::function<void(OwnerLease&)> onTake_;
};
