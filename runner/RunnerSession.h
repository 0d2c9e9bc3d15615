#pragma once
// One run of taurex-run: reads the settings and the job file, connects to the load with
// the program's own start-up (LoadLink::InitCommPara), runs the job on the engine the
// window uses, and hands the load back on every way out (the job's own ending, then
// "remote off" last). Run() gives the exit code.
//
// The settings and the job file are only read: the runner works on a copy in a temporary
// folder, so the link's own writes of the settings (after a connection) and the port
// given on the command line never reach the operator's files.

#include "runner/RunnerCommandLine.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTemporaryDir>

class LoadLink;
class RunnerProgress;
class StopSignals;

class RunnerSession : public QObject {
    Q_OBJECT
public:
    RunnerSession(const RunnerOptions& options, const QString& programFolder, RunnerProgress& progress,
                  StopSignals& stop, QObject* parent = nullptr);
    ~RunnerSession() override;

    int Run();

private:
    // Reads the settings and the job file into the shared state; false (with the reason
    // told) when a file cannot be read.
    bool ReadFiles();
    // Opens the port and runs the start-up; false when the load did not answer.
    bool Connect();
    int RunList();
    int RunGoNoGo();
    int RunBattery();
    // The load back to its panel: what the window's close sends.
    void HandBack();
    QString Text(const char* english, const char* chinese) const;

    RunnerOptions options_;
    QString programFolder_;
    RunnerProgress& progress_;
    StopSignals& stop_;
    QTemporaryDir workDir_;
    LoadLink* link_ = nullptr;
    QElapsedTimer clock_;
};
