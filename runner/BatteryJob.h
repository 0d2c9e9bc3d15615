#pragma once
// The `battery` job: the discharge of a saved configuration run by the battery window's
// own engine (same start sequence, steps, end conditions and logging), its rows in
// Battery/<name>.db beside the runner, each row on disk as soon as it is logged. A stop
// signal or a lost load ends it as the program's shutdown does: input off, rows so far
// kept.

#include "battery/BatteryClock.h"
#include "battery/BatteryRowLog.h"
#include "battery/BatteryRunEngine.h"
#include "runner/RunnerCommandLine.h"

#include <QElapsedTimer>

class BatteryStepModel;
class LoadLink;
class RunnerProgress;
class StopSignals;

class BatteryJob : public BatteryRunHost, public BatteryRowLog {
public:
    BatteryJob(LoadLink& link, const RunnerOptions& options, const QString& programFolder, RunnerProgress& progress,
               StopSignals& stop);
    ~BatteryJob() override;

    int Run();

    // How the run ended, for the summary line.
    static QString EndText(RunEnd end);

    // The window around the engine: the record already holds the job's values.
    void WriteBatteryTestPara() override {}
    double CapVoltageStart() const override;
    double CapVoltageStop() const override;
    void SelectStepRow(int step) override;
    void ResendConsoleSetValue() override;
    // The result store's log, watched for rows that did not reach the file.
    bool Open(const QString& name, QString* error) override;
    bool IsOpen() const override { return store_.IsOpen(); }
    bool Append(const BatteryResultRow& row, QString* error) override;
    void Close() override { store_.Close(); }

private:
    LoadLink& link_;
    const RunnerOptions& options_;
    RunnerProgress& progress_;
    StopSignals& stop_;
    ResultStoreRowLog store_;
    SystemBatteryClock clock_;
    BatteryStepModel* steps_ = nullptr;
    BatteryRunEngine* engine_ = nullptr;
    QElapsedTimer elapsed_;
    bool storeFailed_ = false;
    int rowsStored_ = 0;
};
