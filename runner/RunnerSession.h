#pragma once
// One run of taurex-run: reads the settings and the job file, connects to the load with
// the program's own start-up (LoadLink::InitCommPara), runs the job on the engine the
// window uses, and hands the load back on every way out (the job's own ending, then
// "remote off" last). Run() gives the exit code. With the result server chosen in the
// settings, rows go to the local files marked as waiting (as in the window), a
// background uploader sends them to the server while the job runs, and the runner sends
// what is left before it exits, within --upload-wait.
//
// The settings and the job file are only read: the runner works on a copy in a temporary
// folder, so the link's own writes of the settings (after a connection) and the port
// given on the command line never reach the operator's files.

#include "results/ResultStoreSettings.h"
#include "runner/RunnerCommandLine.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTemporaryDir>
#include <memory>

class LoadLink;
class ResultUploader;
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
    // The summary of a way out before the job started (exit code 2, 3 or 4).
    void NoJobSummary(int code);
    // Every way out once the files were read: the load handed back, then (with the result
    // server chosen) the waiting rows sent for a few seconds, then the summary. The job's
    // exit code stays what it is, whatever the server does.
    int Finish(int code);
    // With the result server chosen (and --upload-wait not 0): rows go up while the job
    // runs, off the job's thread.
    void StartUploader();
    // Sends what waits for the result server, bounded by --upload-wait, and tells how many
    // rows went, how many still wait and how many the server refused.
    void UploadBeforeExit();
    QString Text(const char* english, const char* chinese) const;

    RunnerOptions options_;
    QString programFolder_;
    RunnerProgress& progress_;
    StopSignals& stop_;
    QTemporaryDir workDir_;
    LoadLink* link_ = nullptr;
    ResultStoreSettings resultStore_;   // [ResultStore] of the settings file
    std::unique_ptr<ResultUploader> uploader_;
    QElapsedTimer clock_;
};
