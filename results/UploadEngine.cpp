#include "results/UploadEngine.h"

#include "results/UploadQueue.h"

#include <QDeadlineTimer>
#include <QThread>
#include <cmath>

namespace {
QString Pick(quint8 language, const char* chinese, const char* english)
{
    return language == 0 ? QString::fromUtf8(chinese) : QString::fromUtf8(english);
}
} // namespace

UploadEngine::UploadEngine(QString programFolder, ResultStoreSettings settings)
    : programFolder_(std::move(programFolder)), settings_(std::move(settings))
{
}

UploadEngine::~UploadEngine() = default;

void UploadEngine::NoteAllFiles()
{
    for (const auto& [kind, path] : ResultFilesOf(programFolder_))
        NoteFile(kind, path);
}

void UploadEngine::NoteFile(ResultKind kind, const QString& path)
{
    FileState& state = files_[path];
    state.Kind = kind;
    UploadQueueFile file(kind, path);
    state.Waiting = file.Open() ? file.WaitingCount() : 0;
    if (state.Waiting > 0)
        dirty_.insert(path);
}

int UploadEngine::Waiting() const
{
    int total = 0;
    for (const FileState& state : files_)
        total += state.Waiting;
    return total;
}

void UploadEngine::SetProblem(ServerFailure failure, const QString& detail)
{
    failure_ = failure;
    detail_ = detail;
}

QString UploadEngine::Problem(quint8 language) const
{
    if (localProblem_)
        return Pick(language, "无法读取本机结果文件中待上传的行：", "The waiting rows of a local result file cannot be read: ")
            + detail_;
    return ServerFailureText(failure_, detail_, language);
}

bool UploadEngine::EnsureServer()
{
    if (server_ && server_->IsOpen())
        return true;
    server_ = std::make_unique<ResultServer>(settings_, connectTimeout_);
    if (server_->Open(true))
        return true;
    SetProblem(server_->Failure(), server_->LastError());
    server_.reset();
    return false;
}

bool UploadEngine::UploadFile(const QString& path, FileState& state)
{
    UploadQueueFile file(state.Kind, path);
    if (!file.Open()) {
        // Deleted in the query window meanwhile: nothing of it waits any more.
        state.Waiting = 0;
        return true;
    }
    const QString setUid = file.SetUid();
    for (;;) {
        QVector<UploadRow> rows = file.ReadWaiting(BatchRows);
        for (UploadRow& row : rows)
            row.Station = settings_.Station;
        if (rows.isEmpty())
            break;
        if (setUid.isEmpty()) {
            localProblem_ = true;
            SetProblem(ServerFailure::Other, file.LastError());
            return false;
        }
        if (!EnsureServer())
            return false;
        int inserted = 0;
        if (!server_->StoreRows(state.Kind, file.SetName(), setUid, rows, &inserted)) {
            SetProblem(server_->Failure(), server_->LastError());
            // A broken connection is made anew next time.
            server_.reset();
            return false;
        }
        uploaded_ += inserted;
        QVector<qint64> ids;
        ids.reserve(rows.size());
        for (const UploadRow& row : rows)
            ids << row.LocalId;
        if (!file.MarkSent(ids)) {
            // The rows are on the server; the marks go next time (and are then ignored
            // by the server as rows it already has).
            localProblem_ = true;
            SetProblem(ServerFailure::Other, file.LastError());
            state.Waiting = file.WaitingCount();
            return false;
        }
    }
    state.Waiting = file.WaitingCount();
    return true;
}

bool UploadEngine::UploadNoted()
{
    localProblem_ = false;
    const QSet<QString> work = dirty_;
    for (const QString& path : work) {
        FileState& state = files_[path];
        if (!UploadFile(path, state))
            return false;
        dirty_.remove(path);
    }
    SetProblem(ServerFailure::None, QString());
    return true;
}

WaitingRowsUpload UploadWaitingRowsFor(const QString& programFolder, const ResultStoreSettings& settings,
                                       double seconds, quint8 language)
{
    UploadEngine engine(programFolder, settings);
    // A server that does not answer must not hold the caller much past its time.
    engine.SetConnectTimeout(int(std::ceil(qMax(0.0, seconds))));
    engine.NoteAllFiles();
    const QDeadlineTimer deadline(qint64(qMax(0.0, seconds) * 1000));
    while (!engine.UploadNoted() && !deadline.hasExpired())
        QThread::msleep(quint64(qMin<qint64>(250, qMax<qint64>(1, deadline.remainingTime()))));
    // Count again: rows committed while uploading are counted too.
    engine.NoteAllFiles();
    WaitingRowsUpload outcome;
    outcome.Sent = engine.Uploaded();
    outcome.Waiting = engine.Waiting();
    outcome.Problem = engine.Problem(language);
    return outcome;
}

int UploadWaitingRows(const QString& programFolder, const ResultStoreSettings& settings, double seconds,
                      QString* problem, quint8 language)
{
    const WaitingRowsUpload outcome = UploadWaitingRowsFor(programFolder, settings, seconds, language);
    if (problem)
        *problem = outcome.Problem;
    return outcome.Waiting;
}
