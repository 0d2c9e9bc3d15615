#pragma once
// The upload work itself, without threads or timers: which local result files may hold
// waiting rows, copying their waiting rows to the server batch by batch, and how many
// rows still wait. It runs on one thread (the uploader's worker thread, or the caller of
// UploadWaitingRows); the server connection is kept open between passes and opened
// again after a failure.

#include "results/ResultSchema.h"
#include "results/ResultServer.h"
#include "results/ResultStoreSettings.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <memory>

class UploadEngine {
public:
    // Rows per server transaction (a Go/NoGo run is never split, see UploadQueueFile).
    static constexpr int BatchRows = 500;

    UploadEngine(QString programFolder, ResultStoreSettings settings);
    ~UploadEngine();

    // Seconds a connection attempt may take (5 unless set).
    void SetConnectTimeout(int seconds) { connectTimeout_ = seconds; }

    // Every result file of the program folder (leftovers of an earlier program).
    void NoteAllFiles();
    // A file that has (probably) new waiting rows; its count is read at once.
    void NoteFile(ResultKind kind, const QString& path);
    // Whether noted files still wait for a pass.
    bool HasWork() const { return !dirty_.isEmpty(); }

    // Uploads the waiting rows of the noted files. True when every one went (or none was
    // waiting); false at the first problem, which stays in Problem() (the rows stay
    // waiting and the files stay noted).
    bool UploadNoted();

    // Rows waiting in all files seen, as last counted.
    int Waiting() const;
    // Rows stored on the server by this engine (a row the server already had not counted).
    qint64 Uploaded() const { return uploaded_; }
    // The last problem in the language, empty after a pass that went through.
    QString Problem(quint8 language) const;
    ServerFailure Failure() const { return failure_; }

private:
    struct FileState {
        ResultKind Kind = ResultKind::Battery;
        int Waiting = 0;
    };
    bool UploadFile(const QString& path, FileState& state);
    bool EnsureServer();
    void SetProblem(ServerFailure failure, const QString& detail);

    QString programFolder_;
    ResultStoreSettings settings_;
    std::unique_ptr<ResultServer> server_;
    QHash<QString, FileState> files_;
    QSet<QString> dirty_;
    qint64 uploaded_ = 0;
    int connectTimeout_ = 5;
    ServerFailure failure_ = ServerFailure::None;
    QString detail_;
    bool localProblem_ = false;
};

// What one bounded upload of the waiting rows achieved.
struct WaitingRowsUpload {
    qint64 Sent = 0;     // rows stored on the server now (rows it already had not counted)
    int Waiting = 0;     // rows still waiting in the local files afterwards
    QString Problem;     // the last problem in the language, empty when everything went
};

// For the command-line runner before it exits and for tools: uploads what waits in the
// program folder's result files, trying again for at most `seconds` (a connection attempt
// to a server that does not answer takes at least 2 s). Language 0 Chinese, 1 English.
WaitingRowsUpload UploadWaitingRowsFor(const QString& programFolder, const ResultStoreSettings& settings,
                                       double seconds, quint8 language = 1);
// The same, giving only how many rows still wait (0 when everything is on the server);
// `problem` gets the last problem in the language.
int UploadWaitingRows(const QString& programFolder, const ResultStoreSettings& settings, double seconds,
                      QString* problem = nullptr, quint8 language = 1);
