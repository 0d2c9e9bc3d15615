/*
 * Tracks, for each result file of a program folder, how many rows wait for upload or were refused,
 * and uploads the files marked dirty to the result server in batches. NoteFile and NoteAllFiles
 * refresh the counts and mark files with waiting rows dirty. UploadNoted hands each dirty file to
 * UploadFile, which reads batches after the last local id, stores them on the server and marks
 * them sent or refused. The connection is made on demand in EnsureServer and dropped on any server
 * failure, so the next call connects anew; SetFailure keeps the last outcome that Problem and
 * Reachable report. UploadWaitingRowsFor drives one engine synchronously under a deadline kept
 * both by its loop and by the ServerCallWatch.
 */
#include "results/UploadEngine.h"

#include "results/ServerCallWatch.h"
#include "results/UploadQueue.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <chrono>
#include <cmath>

namespace {
QString Pick(quint8 language, const char* chinese, const char* english)
{
    // Language 0 takes the first text; any other value takes the second.
    return language == 0 ? QString::fromUtf8(chinese) : QString::fromUtf8(english);
}
} // namespace

QString RefusedRowsText(int rows, const QString& reason, quint8 language)
{
    // No refused rows gives an empty string, so the caller shows no text.
    if (rows <= 0)
        return {};
    QString text = language == 0 ? QStringLiteral("结果服务器拒收 %1 行").arg(rows)
                 : rows == 1      ? QStringLiteral("1 row refused by the result server")
                                  : QStringLiteral("%1 rows refused by the result server").arg(rows);
    // simplified() turns line breaks and runs of spaces into single spaces, so the reason fits on
    // one line.
    const QString words = reason.simplified();
    if (!words.isEmpty())
        text += (language == 0 ? QStringLiteral("：") : QStringLiteral(": ")) + words;
    return text;
}

QString UnencryptedText(const ResultStoreSettings& settings, quint8 language)
{
    return Pick(language, "到结果服务器 %1 的连接未加密（SslMode=%2）；结果以明文在网络上传输。",
                "The connection to the result server %1 is not encrypted (SslMode=%2): results cross the network in clear text.")
        .arg(settings.Host, settings.SslMode);
}

UploadEngine::UploadEngine(QString programFolder, ResultStoreSettings settings, std::shared_ptr<ServerCallWatch> watch)
    : programFolder_(std::move(programFolder))
    , settings_(std::move(settings))
    , watch_(watch ? std::move(watch) : std::make_shared<ServerCallWatch>())
{
}

UploadEngine::~UploadEngine() = default;

void UploadEngine::NoteAllFiles()
{
    for (const auto& [kind, path] : ResultFilesOf(programFolder_))
        NoteFile(kind, path);
}

void UploadEngine::Count(UploadQueueFile& file, FileState& state)
{
    state.Waiting = file.WaitingCount();
    state.Refused = file.RefusedCount();
    state.LastRefusal = state.Refused > 0 ? file.LastRefusal() : QString();
}

void UploadEngine::NoteFile(ResultKind kind, const QString& path)
{
    // An unseen path gets a new default entry here.
    FileState& state = files_[path];
    state.Kind = kind;
    UploadQueueFile file(kind, path);
    if (file.Open())
        Count(file, state);
    else
        state.Waiting = state.Refused = 0;
    // Nothing here clears the mark; only UploadNoted removes a path from dirty_.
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

int UploadEngine::Refused() const
{
    int total = 0;
    for (const FileState& state : files_)
        total += state.Refused;
    return total;
}

QString UploadEngine::LastRefusal() const
{
    // The first non-empty refusal in the container's iteration order, not necessarily the most
    // recent one.
    for (const FileState& state : files_)
        if (!state.LastRefusal.isEmpty())
            return state.LastRefusal;
    return {};
}

void UploadEngine::SetFailure(ServerFailure failure, const QString& detail)
{
    attempted_ = true;
    // A call cut because the caller had to stop says less than the failure before it.
    if (failure == ServerFailure::TimedOut && watch_->Aborted() && failure_ != ServerFailure::None)
        return;
    failure_ = failure;
    detail_ = detail;
    reachable_ = failure == ServerFailure::None;
}

QString UploadEngine::Problem(quint8 language) const
{
    // A server failure hides the per-file problems until a call succeeds again.
    if (failure_ != ServerFailure::None)
        return ServerFailureText(failure_, detail_, language);
    QStringList problems;
    for (auto it = files_.cbegin(); it != files_.cend(); ++it) {
        // Files are named relative to the program folder, so the text stays short.
        const QString name = QDir(programFolder_).relativeFilePath(it.key());
        if (!it->LocalError.isEmpty())
            problems << Pick(language, "无法读取本机结果文件 %1 中待上传的行：", "The waiting rows of the local result file %1 cannot be read: ")
                                .arg(name)
                            + it->LocalError;
        if (it->Clashing > 0)
            problems << Pick(language, "%1 的 %2 行与结果服务器上来自该文件夹另一副本的行冲突（结果文件标识和工位名称相同、内容不同）；这些行保留在本机，不上传。",
                             "rows of %1 clash with rows on the server from another copy of this folder (same result file "
                             "identity and station name, other content): %2 rows stay waiting here and are not sent.")
                            .arg(name)
                            .arg(it->Clashing);
    }
    return problems.join(QLatin1Char('\n'));
}

bool UploadEngine::EnsureServer()
{
    // An open connection is reused; a new one is made only after a reset or on the first call.
    if (server_ && server_->IsOpen())
        return true;
    server_ = std::make_unique<ResultServer>(settings_, connectTimeout_, watch_);
    if (server_->Open(true)) {
        SetFailure(ServerFailure::None, QString());
        // Loopback hosts are never flagged; the flag is recomputed on each new connection.
        unencrypted_ = !IsLoopbackHost(settings_.Host) && !server_->Encrypted();
        return true;
    }
    SetFailure(server_->Failure(), server_->LastError());
    server_.reset();
    return false;
}

bool UploadEngine::CheckServer()
{
    // A connection kept open may have died unnoticed: it answers a trivial statement.
    if (server_ && server_->IsOpen() && !server_->Ping()) {
        SetFailure(server_->Failure(), server_->LastError());
        server_.reset();
    }
    return EnsureServer();
}

UploadEngine::FileOutcome UploadEngine::UploadFile(const QString& path, FileState& state)
{
    // Cleared on every pass, so Problem shows only what this pass found.
    state.LocalError.clear();
    state.Clashing = 0;
    UploadQueueFile file(state.Kind, path);
    if (!file.Open()) {
        if (QFileInfo::exists(path)) {
            state.LocalError = file.LastError();
            return FileOutcome::FileProblem;
        }
        // Deleted in the query window meanwhile: nothing of it waits any more.
        state.Waiting = state.Refused = 0;
        return FileOutcome::Done;
    }
    qint64 after = 0;
    for (;;) {
        const QVector<UploadRow> rows = file.ReadWaiting(BatchRows, settings_.Station, after);
        if (rows.isEmpty())
            break;
        // The code takes an empty SetUid in the first row as a failed read of the file.
        if (rows.first().SetUid.isEmpty()) {
            state.LocalError = file.LastError();
            Count(file, state);
            return FileOutcome::FileProblem;
        }
        // The server is contacted only once a batch is in hand, so a file with nothing waiting
        // makes no connection.
        if (!EnsureServer())
            return FileOutcome::ServerProblem;
        StoredRows outcome;
        if (!server_->StoreRows(state.Kind, file.SetName(), rows, &outcome)) {
            SetFailure(server_->Failure(), server_->LastError());
            // A broken connection is made anew next time.
            server_.reset();
            return FileOutcome::ServerProblem;
        }
        SetFailure(ServerFailure::None, QString());
        uploaded_ += outcome.Inserted;
        state.Clashing += int(outcome.Clashing.size());
        // Advancing past the batch keeps rows that stay waiting, such as clashing ones, from being
        // read again and looping forever in this pass.
        after = rows.last().LocalId;
        // The rows are on the server; should a mark fail, they go again next time and are
        // then recognised by the server as rows it already has.
        if (!file.MarkSent(outcome.Done) || (!outcome.Refused.isEmpty() && !file.MarkRefused(outcome.Refused))) {
            state.LocalError = file.LastError();
            Count(file, state);
            return FileOutcome::FileProblem;
        }
    }
    Count(file, state);
    // Clashes count as a file problem, so the file leaves dirty_ while its rows still wait.
    return state.Clashing > 0 ? FileOutcome::FileProblem : FileOutcome::Done;
}

bool UploadEngine::UploadNoted()
{
    // A copy, because paths are removed from dirty_ while the loop runs.
    const QSet<QString> work = dirty_;
    for (const QString& path : work) {
        FileState& state = files_[path];
        switch (UploadFile(path, state)) {
        case FileOutcome::ServerProblem:
            // The pass stops here; this file and those not yet reached stay dirty for the next
            // try.
            return false;
        case FileOutcome::FileProblem:
            // Named in Problem(); its rows wait for the next commit or look at the files,
            // and the other files go on.
        case FileOutcome::Done:
            dirty_.remove(path);
            break;
        }
    }
    return true;
}

WaitingRowsUpload UploadWaitingRowsFor(const QString& programFolder, const ResultStoreSettings& settings,
                                       double seconds, quint8 language)
{
    const double bound = qMax(0.0, seconds);
    UploadEngine engine(programFolder, settings);
    // A server that does not answer must not hold the caller past its time: no call
    // outlives the deadline.
    engine.SetConnectTimeout(int(std::ceil(bound)));
    // With a bound of 0 no abort moment is set, and the already expired deadline below allows a
    // single pass.
    if (bound > 0)
        engine.Watch()->AbortAt(std::chrono::steady_clock::now() + std::chrono::milliseconds(qint64(bound * 1000)));
    engine.NoteAllFiles();
    const QDeadlineTimer deadline(qint64(bound * 1000));
    while (!engine.UploadNoted() && !deadline.hasExpired())
        QThread::msleep(quint64(qMin<qint64>(250, qMax<qint64>(1, deadline.remainingTime()))));
    // Count again: rows committed while uploading are counted too.
    engine.NoteAllFiles();
    WaitingRowsUpload outcome;
    outcome.Sent = engine.Uploaded();
    outcome.Waiting = engine.Waiting();
    outcome.Refused = engine.Refused();
    outcome.Refusal = engine.LastRefusal();
    outcome.Problem = engine.Problem(language);
    return outcome;
}

int UploadWaitingRows(const QString& programFolder, const ResultStoreSettings& settings, double seconds,
                      QString* problem, quint8 language)
{
    const WaitingRowsUpload outcome = UploadWaitingRowsFor(programFolder, settings, seconds, language);
    if (problem)
        *problem = outcome.Problem;
    // The rows still waiting after the upload; 0 when everything was sent.
    return outcome.Waiting;
}
