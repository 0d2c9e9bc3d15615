#pragma once
// The remote server's side of the load in the window program: every write goes through
// the control layer while the remote side holds the load (an owner lease of kind
// Remote, taken by the first write or SYST:REM and given back by SYST:LOC, the window's
// Local button or when the last client goes); queries answer from the shared state.
// A write while the link is down or another run holds the load fails with -200 and
// sends nothing.

#include "control/OwnerLease.h"
#include "remote/RemoteInstrument.h"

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
    void SetProgramEngine(ProgramRunEngine* engine) { program_ = engine; }
    // The Go/NoGo test the TEST commands run (the one of the AutoTest page).
    void SetTestEngine(AutoTestEngine* engine, TestTableModel* model);
    // Where stored files are looked up, and how the window opens them: a configuration
    // (false when it could not be read) and a Go/NoGo scheme.
    void SetFileOpeners(const QString& folder, std::function<bool(const QString&)> openConfiguration,
                        std::function<void(const QString&)> openScheme);
    // Called with the lease each time the remote side takes the load: the window locks
    // itself and adds the unlock to the lease's restore actions.
    void SetOnTake(std::function<void(OwnerLease&)> onTake) { onTake_ = std::move(onTake); }
    bool HoldsLoad() const;

    QString Identity() override;
    RemoteOutcome Reset() override;
    RemoteOutcome TakeRemote() override;
    void GiveLocal() override;
    RemoteOutcome SetFunction(int mode) override;
    RemoteOutcome SetLevel(int mode, double value) override;
    RemoteOutcome SetInput(bool on) override;
    RemoteOutcome SetShort(bool on) override;
    RemoteOutcome LoadFile(FileKind kind, const QString& name) override;
    RemoteOutcome RunProgram() override;
    RemoteOutcome StopProgram() override;
    RemoteOutcome RunTest() override;
    RemoteOutcome StopTest() override;

    int Function() override;
    double Level(int mode) override;
    double LevelMaximum(int mode) override;
    bool Input() override;
    bool Short() override;
    RemoteReadings Readings() override;
    int QuestionableFlags() override;
    QString LineStatistics() override;
    void ResetLineStatistics() override;
    bool ProgramRunning() override;
    QString TestResult() override;

    void WaitWritesDone() override;
    void ClientsGone() override;

signals:
    // The remote side took the load (true) or gave it back (false).
    void holdingChanged(bool holding);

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

    LoadLink& link_;
    LoadControl& control_;
    OwnerLease lease_;
    ProgramRunEngine* program_ = nullptr;
    AutoTestEngine* test_ = nullptr;
    TestTableModel* testModel_ = nullptr;
    bool testRunSeen_ = false;
    QString testVerdict_ = QStringLiteral("NONE");
    QString folder_;
    std::function<bool(const QString&)> openConfiguration_;
    std::function<void(const QString&)> openScheme_;
    std::function<void(OwnerLease&)> onTake_;
};
