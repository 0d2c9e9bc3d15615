#pragma once
// The background uploader of the server back end: a worker thread that copies rows
// waiting in the local result files to the result server. A commit wakes it at once; a
// server that is down, slow or restarting only delays the upload (it tries again after
// 0.25 s, doubling up to 5 s; a new row tries again at most a second after the last
// attempt). At its start it takes up the rows an earlier program left waiting, and every
// 30 s it looks at all files for rows another program of the folder wrote. The window thread never waits for the server: it only receives the number of
// waiting rows and the current problem by queued signals.
//
//     ResultUploader uploader(programFolder, settings);   // settings.UsesServer()
//     connect(&uploader, &ResultUploader::waitingRowsChanged, label, ...);
//     uploader.Start();
//
// While it runs it listens to the result store's commits (UploadQueue.h) of the files in
// its program folder. Rows go to the server under the uploader's station name.

#include "results/ResultSchema.h"
#include "results/ResultStoreSettings.h"

#include <QMutex>
#include <QObject>
#include <QString>
#include <QThread>
#include <atomic>

class UploadWorker;

class ResultUploader : public QObject {
    Q_OBJECT
public:
    ResultUploader(const QString& programFolder, const ResultStoreSettings& settings, QObject* parent = nullptr);
    // Stops the worker after the batch it is sending; what still waits stays in the files.
    ~ResultUploader() override;

    // How often all files are looked at (30 s; tests shorten it); before Start().
    void SetRescanInterval(int milliseconds) { rescanMs_ = milliseconds; }
    // Starts the worker and becomes the commit listener.
    void Start();
    bool IsRunning() const { return thread_.isRunning(); }
    const ResultStoreSettings& Settings() const { return settings_; }

    // Last reported figures (safe on any thread).
    int WaitingRows() const { return waiting_; }
    qint64 UploadedRows() const { return uploaded_; }
    // The current problem in the language (0 Chinese, 1 English); empty while uploads go.
    QString Problem(quint8 language) const;
    // Processor time the worker thread has used so far, in microseconds.
    qint64 WorkerCpuMicroseconds() const { return cpuMicroseconds_; }

    // Wakes the worker for a file (what the commit listener does); any thread.
    void NoteCommit(ResultKind kind, const QString& path);

signals:
    // Rows waiting in the local files of this program folder (window thread).
    void waitingRowsChanged(int rows);
    // The problem changed (read it with Problem()).
    void problemChanged();

private:
    friend class UploadWorker;
    // From the worker thread.
    void Report(int waiting, qint64 uploaded, const QString& problemZh, const QString& problemEn, qint64 cpuUs);

    QString programFolder_;
    ResultStoreSettings settings_;
    QThread thread_;
    UploadWorker* worker_ = nullptr;
    int listener_ = 0;
    int rescanMs_ = 30000;
    QString folderPrefix_;   // absolute program folder + "/"
    std::atomic<int> waiting_{0};
    std::atomic<qint64> uploaded_{0};
    std::atomic<qint64> cpuMicroseconds_{0};
    mutable QMutex problemMutex_;
    QString problem_[2];
};
