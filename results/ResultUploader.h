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
// its program folder. Rows go to the server under the station name stamped on them when
// they were written. It looks whether the server is reachable at its start and every
// minute. Every server call is bounded on the client side, and ending the uploader cuts
// a call in progress, so no way out waits on a silent server.

#include "results/ResultSchema.h"
#include "results/ResultStoreSettings.h"

#include <QMutex>
#include <QObject>
#include <QString>
#include <QSemaphore>
#include <QThread>
#include <atomic>
#include <memory>

class ServerCallWatch;
class UploadWorker;

class ResultUploader : public QObject {
    Q_OBJECT
public:
    ResultUploader(const QString& programFolder, const ResultStoreSettings& settings, QObject* parent = nullptr);
    // Stops the worker, cutting a server call in progress; what still waits stays in the
    // files (a batch the server took before the cut is recognised when sent again).
    ~ResultUploader() override;

    // How often all files are looked at (30 s; tests shorten it); before Start().
    void SetRescanInterval(int milliseconds) { rescanMs_ = milliseconds; }
    // How often the server's reachability is checked (60 s; tests shorten it); before Start().
    void SetCheckInterval(int milliseconds) { checkMs_ = milliseconds; }
    // Seconds a connection attempt may take (5; at least 2); before Start().
    void SetConnectTimeout(int seconds) { connectTimeout_ = seconds; }
    // Starts the worker and becomes the commit listener.
    void Start();
    // Stops the worker as the destructor does; the last figures stay readable.
    void Stop();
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

    // For a program about to exit: one last pass over every file, waiting at most
    // `milliseconds` (a hard bound: a server call still running then is cut). A server
    // that could not be reached is tried once more, not again and again. True when the
    // pass ended by itself.
    bool Finish(int milliseconds);

    // Whether the server was reached at the last contact; false also before the first.
    bool Reachable() const { return reachable_; }
    // Whether a contact was tried at all yet.
    bool Checked() const { return checked_; }
    // Whether the connection crosses the network unencrypted (UnencryptedText).
    bool Unencrypted() const { return unencrypted_; }
    // Rows set aside because the server refused them, and the words of the latest refusal.
    int RefusedRows() const { return refused_; }
    QString LastRefusal() const;
signals:
    // Rows waiting in the local files of this program folder (window thread).
    void waitingRowsChanged(int rows);
    // The problem, the reachability or the refused rows changed (read them again).
    void problemChanged();

private:
    friend class UploadWorker;
    struct Figures {
        int Waiting = 0;
        qint64 Uploaded = 0;
        int Refused = 0;
        QString Refusal;
        bool Checked = false;
        bool Reachable = false;
        bool Unencrypted = false;
        QString Problem[2];   // Chinese, English
        qint64 CpuUs = 0;
    };
    // From the worker thread.
    void Report(const Figures& figures);

    QString programFolder_;
    ResultStoreSettings settings_;
    QThread thread_;
    UploadWorker* worker_ = nullptr;
    int listener_ = 0;
    int rescanMs_ = 30000;
    int checkMs_ = 60000;
    int connectTimeout_ = 5;
    std::shared_ptr<ServerCallWatch> watch_;
    QSemaphore finished_;
    QString folderPrefix_;   // absolute program folder + "/"
    std::atomic<int> waiting_{0};
    std::atomic<qint64> uploaded_{0};
    std::atomic<qint64> cpuMicroseconds_{0};
    std::atomic<int> refused_{0};
    std::atomic<bool> checked_{false};
    std::atomic<bool> reachable_{false};
    std::atomic<bool> unencrypted_{false};
    mutable QMutex problemMutex_;
    QString problem_[2];
    QString refusal_;
};
