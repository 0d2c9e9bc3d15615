#pragma once
// An instrument that records the writes it is asked for ("SetLevel 2 1.5") and answers
// queries from plain fields, for the tests of the session and the server.
#include "app/DataStru.h"
#include "remote/RemoteInstrument.h"
#include "remote/ScpiErrors.h"

#include <QStringList>
#include <functional>
#include <utility>

class FakeInstrument : public RemoteInstrument {
public:
    QStringList Writes;
    int Mode = ModeCC;
    double Levels[5] = {0, 0, 0, 0, 0};
    double Maximum[5] = {0, 120, 30, 300, 150};
    bool InputOn = false, ShortOn = false, Running = false;
    RemoteReadings Reading{12.5, 1.25, 15.625, 10};
    int Flags = 0;
    int StatisticsResets = 0;
    // A write refused with this error (0: every write done).
    int RefuseWith = 0;
    // Runs inside every write (a test can run events there, as a real write waits).
    std::function<void()> DuringWrite;
    int Gone = 0;

    RemoteOutcome Write(const QString& what)
    {
        if (DuringWrite)
            DuringWrite();
        if (RefuseWith)
            return {RefuseWith, QStringLiteral("refused")};
        Writes << what;
        return {};
    }

    QString Identity() override { return QStringLiteral("Taurex,T-150,0,0.1.0"); }
    // The self-test's result (0: passed) and its reason.
    int SelfTestResult = 0;
    int SelfTest(QString* detail) override
    {
        *detail = QStringLiteral("the load did not answer");
        return SelfTestResult;
    }
    RemoteOutcome Reset() override { return Write(QStringLiteral("Reset")); }
    RemoteOutcome TakeRemote(bool lockLocal) override
    {
        return Write(lockLocal ? QStringLiteral("TakeRemote locked") : QStringLiteral("TakeRemote"));
    }
    void GiveLocal() override { Writes << QStringLiteral("GiveLocal"); }
    RemoteOutcome SetFunction(int mode) override
    {
        RemoteOutcome o = Write(QStringLiteral("SetFunction %1").arg(mode));
        if (o.Ok())
            Mode = mode;
        return o;
    }
    RemoteOutcome SetLevel(int mode, double value) override
    {
        RemoteOutcome o = Write(QStringLiteral("SetLevel %1 %2").arg(mode).arg(value));
        if (o.Ok())
            Levels[mode] = value;
        return o;
    }
    RemoteOutcome SetInput(bool on) override
    {
        RemoteOutcome o = Write(QStringLiteral("SetInput %1").arg(on));
        if (o.Ok())
            InputOn = on;
        return o;
    }
    RemoteOutcome SetShort(bool on) override { return Write(QStringLiteral("SetShort %1").arg(on)); }
    RemoteOutcome LoadFile(FileKind kind, const QString& name) override
    {
        return Write(QStringLiteral("LoadFile %1 %2").arg(kind == FileKind::List ? "List" : "Test", name));
    }
    RemoteOutcome RunTest(int client) override { return Write(QStringLiteral("RunTest %1").arg(client)); }
    RemoteOutcome StopTest(int client) override { return Write(QStringLiteral("StopTest %1").arg(client)); }
    QString TestResult() override { return QStringLiteral("FAIL,2,3"); }
    RemoteOutcome RunProgram(int client) override { return Write(QStringLiteral("RunProgram %1").arg(client)); }
    RemoteOutcome StopProgram(int client) override { return Write(QStringLiteral("StopProgram %1").arg(client)); }
    int Function() override { return Mode; }
    double Level(int mode) override { return Levels[mode]; }
    double LevelMaximum(int mode) override { return Maximum[mode]; }
    bool Input() override { return InputOn; }
    bool Short() override { return ShortOn; }
    RemoteReadings Readings() override { return Reading; }
    // A fresh reading is recorded as "ReadLoad" (and refused like a write).
    RemoteOutcome FreshReadings(RemoteReadings* readings) override
    {
        RemoteOutcome o = Write(QStringLiteral("ReadLoad"));
        if (o.Ok())
            *readings = Reading;
        return o;
    }
    int QuestionableFlags() override { return Flags; }
    // Flags that were set and cleared again between two queries.
    int PassedFlags = 0;
    int TakeQuestionableEvents(int) override { return std::exchange(PassedFlags, 0); }
    QString LineStatistics() override { return QStringLiteral("requests=%1").arg(StatisticsResets); }
    void ResetLineStatistics() override { ++StatisticsResets; }
    bool ProgramRunning() override { return Running; }
    // The client whose run goes on (0: none), and the runs started so far.
    int RunningFor = 0;
    quint64 Runs = 0;
    bool RunOfClient(int client) override { return RunningFor != 0 && RunningFor == client; }
    quint64 RunsStarted() override { return Runs; }
    void WaitWritesDone() override { Writes << QStringLiteral("WaitWritesDone"); }
    void ClientsGone() override { ++Gone; }
};
