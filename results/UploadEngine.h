#pragma once
// The upload work itself, without threads or timers: which local result files may hold
// waiting rows, copying their waiting rows to the server batch by batch, and how many
// rows still wait. It runs on one thread (the uploader's worker thread, or the caller of
// UploadWaitingRows); the server connection is kept open between passes and opened
// again after a failure. Every server call is bounded by the engine's ServerCallWatch,
// which another thread may use to cut a call short.

#include "results/ResultSchema.h"
#include "results/ResultServer.h"
#include "results/ResultStoreSettings.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <memory>

class ServerCallWatch;

class UploadEngine {
public:
    // Rows per server statement (a Go/NoGo run is never split, see UploadQueueFile).
    static constexpr int BatchRows = 500;

    UploadEngine(QString programFolder, ResultStoreSettings settings, std::shared_ptr<ServerCallWatch> watch = nullptr);
    ~UploadEngine();

    // Seconds a connection attempt may take (5 unless set).
    void SetConnectTimeout(int seconds) { connectTimeout_ = seconds; }
    // The bound of the server calls (to cut them from another thread).
    const std::shared_ptr<ServerCallWatch>& Watch() const { return watch_; }

    // Every result file of the program folder (leftovers of an earlier program).
    void NoteAllFiles();
    // A file that has (probably) new waiting rows; its count is read at once.
    void NoteFile(ResultKind kind, const QString& path);
    // Whether noted files still wait for a pass.
    bool HasWork() const { return !dirty_.isEmpty(); }

    // Uploads the waiting rows of the noted files. A row the server refuses for its data
    // is set aside and the others go on; rows that clash with other rows on the server
    // stay waiting (and are named in Problem()) while the other files go on. True when
    // the server took everything it could; false when the server could not be used (the
    // rows stay waiting and the files stay noted; the failure is in Problem()).
    bool UploadNoted();
    // Connects when not connected (and checks the tables); the answer to "is the server
    // reachable now", with the failure in Problem() when not.
    bool CheckServer();
    // Whether the connection in use crosses the network unencrypted (a host that is not
    // this machine, and no TLS).
    bool Unencrypted() const { return unencrypted_; }
    // Whether the server was tried at all, and whether the last contact went through.
    bool Attempted() const { return attempted_; }
    bool Reachable() const { return reachable_; }

    // Rows waiting in all files seen, as last counted.
    int Waiting() const;
    // Rows set aside because the server refused them, in all files seen, and the words of
    // the latest refusal.
    int Refused() const;
    QString LastRefusal() const;
    // Rows stored on the server by this engine (a row the server already had not counted).
    qint64 Uploaded() const { return uploaded_; }
    // The current problem in the language, empty when none: why the server cannot be
    // used, or else which files cannot be read or clash with the server.
    QString Problem(quint8 language) const;
    ServerFailure Failure() const { return failure_; }

private:
    struct FileState {
        ResultKind Kind = ResultKind::Battery;
        int Waiting = 0;
        int Refused = 0;
        QString LastRefusal;
        int Clashing = 0;          // rows kept waiting: their key holds other rows on the server
        QString LocalError;        // the file's waiting rows cannot be read or marked
    };
    enum class FileOutcome { Done, FileProblem, ServerProblem };
    FileOutcome UploadFile(const QString& path, FileState& state);
    bool EnsureServer();
    void SetFailure(ServerFailure failure, const QString& detail);
    static void Count(class UploadQueueFile& file, FileState& state);

    QString programFolder_;
    ResultStoreSettings settings_;
    std::shared_ptr<ServerCallWatch> watch_;
    std::unique_ptr<ResultServer> server_;
    QHash<QString, FileState> files_;
    QSet<QString> dirty_;
    qint64 uploaded_ = 0;
    int connectTimeout_ = 5;
    bool attempted_ = false;
    bool unencrypted_ = false;
    bool reachable_ = false;
    ServerFailure failure_ = ServerFailure::None;
    QString detail_;
};

// The words for a connection to a server elsewhere that is not encrypted.
QString UnencryptedText(const ResultStoreSettings& settings, quint8 language);

// The status words for rows set aside: "1 row refused by the result server: <words>".
QString RefusedRowsText(int rows, const QString& reason, quint8 language);

// What one bounded upload of the waiting rows achieved.
struct WaitingRowsUpload {
    qint64 Sent = 0;     // rows stored on the server now (rows it already had not counted)
    int Waiting = 0;     // rows still waiting in the local files afterwards
    int Refused = 0;     // rows set aside because the server refused them (ever, in these files)
    QString Refusal;     // the words of the latest refusal
    QString Problem;     // the last problem in the language, empty when everything went
};

// For tools and tests: uploads what waits in the program folder's result files, trying
// again for at most `seconds`; no statement outlives them (a connection attempt to a
// server that does not answer takes at least 2 s). 0: one attempt. Language 0 Chinese,
// 1 English.
WaitingRowsUpload UploadWaitingRowsFor(const QString& programFolder, const ResultStoreSettings& settings,
                                       double seconds, quint8 language = 1);
// The same, giving only how many rows still wait (0 when everything is on the server);
// `problem` gets the last problem in the language.
int UploadWaitingRows(const QString& programFolder, const ResultStoreSettings& settings, double seconds,
                      QString* problem = nullptr, quint8 language = 1);
