#include "results/ResultUploader.h"

#include "results/ServerCallWatch.h"
#include "results/UploadEngine.h"
#include "results/UploadQueue.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QMutexLocker>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <ctime>

// Lives on the uploader's thread; owns the engine and the timers there.
class UploadWorker : public QObject {
public:
    UploadWorker(ResultUploader* owner, const QString& folder, const ResultStoreSettings& settings, int rescanMs,
                 int checkMs, int connectTimeout, std::shared_ptr<ServerCallWatch> watch)
        : owner_(owner), engine_(folder, settings, std::move(watch)), kick_(this), retry_(this), rescan_(this), check_(this)
    {
        engine_.SetConnectTimeout(connectTimeout);
        // Whether the server answers is known even while nothing waits.
        check_.setInterval(checkMs);
        connect(&check_, &QTimer::timeout, this, [this] {
            if (!retry_.isActive() && !kick_.isActive()) {
                engine_.CheckServer();
                Report();
            }
        });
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
        check_.start();
        engine_.NoteAllFiles();
        if (!engine_.HasWork())
            engine_.CheckServer();
        Pass();
    }

    // The last pass before the program exits: every file, no waiting for a retry.
    void FinalPass()
    {
        kick_.stop();
        retry_.stop();
        rescan_.stop();
        check_.stop();
        engine_.NoteAllFiles();
        while (engine_.HasWork() && engine_.UploadNoted()) {
        }
        engine_.NoteAllFiles();
        Report();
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
        ResultUploader::Figures figures;
        figures.Waiting = engine_.Waiting();
        figures.Uploaded = engine_.Uploaded();
        figures.Refused = engine_.Refused();
        figures.Refusal = engine_.LastRefusal();
        figures.Checked = engine_.Attempted();
        figures.Reachable = engine_.Reachable();
        figures.Unencrypted = engine_.Unencrypted();
        figures.Problem[0] = engine_.Problem(0);
        figures.Problem[1] = engine_.Problem(1);
        figures.CpuUs = qint64(cpu.tv_sec) * 1000000 + cpu.tv_nsec / 1000;
        owner_->Report(figures);
    }

    ResultUploader* owner_;
    UploadEngine engine_;
    QTimer kick_;
    QTimer retry_;
    QTimer rescan_;
    QTimer check_;
    int retryMs_ = FirstRetryMs;
    QElapsedTimer lastAttempt_;
};

ResultUploader::ResultUploader(const QString& programFolder, const ResultStoreSettings& settings, QObject* parent)
    : QObject(parent), programFolder_(programFolder), settings_(settings), watch_(std::make_shared<ServerCallWatch>())
{
    thread_.setObjectName(QStringLiteral("ResultUploader"));
}

ResultUploader::~ResultUploader()
{
    Stop();
}

void ResultUploader::Stop()
{
    if (listener_) {
        RemoveResultCommitListener(listener_);
        listener_ = 0;
    }
    // A server call in progress ends now, whatever the server does.
    watch_->Abort();
    if (worker_ && thread_.isRunning()) {
        // The worker and its timers end on their own thread, after its last report.
        UploadWorker* worker = worker_;
        QMetaObject::invokeMethod(worker, [worker] { delete worker; }, Qt::BlockingQueuedConnection);
        worker_ = nullptr;
    }
    thread_.quit();
    thread_.wait();
    delete worker_;
    worker_ = nullptr;
}

void ResultUploader::Start()
{
    if (worker_)
        return;
    worker_ = new UploadWorker(this, programFolder_, settings_, rescanMs_, checkMs_, connectTimeout_, watch_);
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

QString ResultUploader::LastRefusal() const
{
    QMutexLocker lock(&problemMutex_);
    return refusal_;
}

bool ResultUploader::Finish(int milliseconds)
{
    if (!worker_ || !thread_.isRunning())
        return true;
    // No call of the last pass outlives the bound.
    watch_->AbortAt(std::chrono::steady_clock::now() + std::chrono::milliseconds(qMax(0, milliseconds)));
    UploadWorker* worker = worker_;
    QSemaphore* finished = &finished_;
    QMetaObject::invokeMethod(worker, [worker, finished] {
        worker->FinalPass();
        finished->release();
    }, Qt::QueuedConnection);
    return finished_.tryAcquire(1, qMax(0, milliseconds));
}

void ResultUploader::Report(const Figures& figures)
{
    const int before = waiting_.exchange(figures.Waiting);
    uploaded_ = figures.Uploaded;
    cpuMicroseconds_ = figures.CpuUs;
    bool problemChangedNow = refused_.exchange(figures.Refused) != figures.Refused;
    problemChangedNow = checked_.exchange(figures.Checked) != figures.Checked || problemChangedNow;
    problemChangedNow = reachable_.exchange(figures.Reachable) != figures.Reachable || problemChangedNow;
    problemChangedNow = unencrypted_.exchange(figures.Unencrypted) != figures.Unencrypted || problemChangedNow;
    {
        QMutexLocker lock(&problemMutex_);
        if (problem_[1] != figures.Problem[1] || refusal_ != figures.Refusal) {
            problem_[0] = figures.Problem[0];
            problem_[1] = figures.Problem[1];
            refusal_ = figures.Refusal;
            problemChangedNow = true;
        }
    }
    const int waiting = figures.Waiting;
    // The signals reach the window thread in order, after the figures are in place.
    QMetaObject::invokeMethod(this, [this, before, waiting, problemChangedNow] {
        if (before != waiting)
            emit waitingRowsChanged(waiting);
        if (problemChangedNow)
            emit problemChanged();
    }, Qt::QueuedConnection);
}
