#include "results/ResultUploader.h"

#include "results/UploadEngine.h"
#include "results/UploadQueue.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QMutexLocker>
#include <QPointer>
#include <QTimer>
#include <ctime>

// Lives on the uploader's thread; owns the engine and the timers there.
class UploadWorker : public QObject {
public:
    UploadWorker(ResultUploader* owner, const QString& folder, const ResultStoreSettings& settings, int rescanMs)
        : owner_(owner), engine_(folder, settings), kick_(this), retry_(this), rescan_(this)
    {
        // Rows written by another program of this folder (a command-line run beside the
        // window) are found by a look at every file now and then.
        rescan_.setInterval(rescanMs);
        connect(&rescan_, &QTimer::timeout, this, [this] {
            engine_.NoteAllFiles();
            if (engine_.HasWork() && !retry_.isActive() && !kick_.isActive())
                kick_.start();
            Report();
        });
        // Commits that arrive together are sent together.
        kick_.setSingleShot(true);
        kick_.setInterval(0);
        retry_.setSingleShot(true);
        connect(&kick_, &QTimer::timeout, this, &UploadWorker::Pass);
        connect(&retry_, &QTimer::timeout, this, &UploadWorker::Pass);
    }

    void Begin()
    {
        rescan_.start();
        engine_.NoteAllFiles();
        Pass();
    }

    void FileCommitted(ResultKind kind, const QString& path)
    {
        engine_.NoteFile(kind, path);
        // While the server is away the retry timer decides when to try again, but a new
        // row tries at most a second after the last attempt, so a server back after a
        // long outage gets new rows without the full back-off. The count of waiting rows
        // is reported at once either way.
        if (retry_.isActive() && lastAttempt_.isValid() && lastAttempt_.elapsed() < NewRowRetryMs) {
            Report();
            return;
        }
        retry_.stop();
        if (!kick_.isActive())
            kick_.start();
    }

private:
    static constexpr int FirstRetryMs = 250;
    static constexpr int LastRetryMs = 5000;
    static constexpr int NewRowRetryMs = 1000;

    void Pass()
    {
        lastAttempt_.start();
        const bool ok = engine_.UploadNoted();
        if (ok) {
            retryMs_ = FirstRetryMs;
            if (engine_.HasWork())
                kick_.start();
        } else {
            retry_.start(retryMs_);
            retryMs_ = qMin(2 * retryMs_, LastRetryMs);
        }
        Report();
    }

    void Report()
    {
        timespec cpu{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
        const qint64 cpuUs = qint64(cpu.tv_sec) * 1000000 + cpu.tv_nsec / 1000;
        owner_->Report(engine_.Waiting(), engine_.Uploaded(), engine_.Problem(0), engine_.Problem(1), cpuUs);
    }

    ResultUploader* owner_;
    UploadEngine engine_;
    QTimer kick_;
    QTimer retry_;
    QTimer rescan_;
    int retryMs_ = FirstRetryMs;
    QElapsedTimer lastAttempt_;
};

ResultUploader::ResultUploader(const QString& programFolder, const ResultStoreSettings& settings, QObject* parent)
    : QObject(parent), programFolder_(programFolder), settings_(settings)
{
    thread_.setObjectName(QStringLiteral("ResultUploader"));
}

ResultUploader::~ResultUploader()
{
    if (listener_)
        RemoveResultCommitListener(listener_);
    if (worker_ && thread_.isRunning()) {
        // The worker and its timers end on their own thread, after the batch in hand.
        UploadWorker* worker = worker_;
        QMetaObject::invokeMethod(worker, [worker] { delete worker; }, Qt::BlockingQueuedConnection);
        worker_ = nullptr;
    }
    thread_.quit();
    thread_.wait();
    delete worker_;
}

void ResultUploader::Start()
{
    if (worker_)
        return;
    worker_ = new UploadWorker(this, programFolder_, settings_, rescanMs_);
    worker_->moveToThread(&thread_);
    thread_.start(QThread::LowPriority);
    folderPrefix_ = QFileInfo(programFolder_).absoluteFilePath() + QLatin1Char('/');
    listener_ = AddResultCommitListener([this](ResultKind kind, const QString& path) {
        if (QFileInfo(path).absoluteFilePath().startsWith(folderPrefix_))
            NoteCommit(kind, path);
    });
    UploadWorker* worker = worker_;
    QMetaObject::invokeMethod(worker, [worker] { worker->Begin(); }, Qt::QueuedConnection);
}

void ResultUploader::NoteCommit(ResultKind kind, const QString& path)
{
    if (!worker_)
        return;
    UploadWorker* worker = worker_;
    QMetaObject::invokeMethod(worker, [worker, kind, path] { worker->FileCommitted(kind, path); }, Qt::QueuedConnection);
}

QString ResultUploader::Problem(quint8 language) const
{
    QMutexLocker lock(&problemMutex_);
    return problem_[language == 0 ? 0 : 1];
}

void ResultUploader::Report(int waiting, qint64 uploaded, const QString& problemZh, const QString& problemEn, qint64 cpuUs)
{
    const int before = waiting_.exchange(waiting);
    uploaded_ = uploaded;
    cpuMicroseconds_ = cpuUs;
    bool problemChangedNow = false;
    {
        QMutexLocker lock(&problemMutex_);
        if (problem_[1] != problemEn) {
            problem_[0] = problemZh;
            problem_[1] = problemEn;
            problemChangedNow = true;
        }
    }
    // The signals reach the window thread in order, after the figures are in place.
    QMetaObject::invokeMethod(this, [this, before, waiting, problemChangedNow] {
        if (before != waiting)
            emit waitingRowsChanged(waiting);
        if (problemChangedNow)
            emit problemChanged();
    }, Qt::QueuedConnection);
}
