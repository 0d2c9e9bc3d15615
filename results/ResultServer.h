#pragma once
// One connection to the shared PostgreSQL result server (Qt SQL's QPSQL driver). It makes
// sure the result tables exist in the current version (creating or upgrading them in
// place, never dropping anything), stores uploaded rows and lists what the query windows
// offer. A connection belongs to the thread that opened it; the uploader's worker thread
// and a query window each open their own.
//
// Server tables: TestGoNG and TestBattery with the columns of the local files (AUTOINC,
// DateTimeStr, the kind's columns) followed by Station, ResultSet (the name of the result
// file), SetUid (the local file's identity), LocalId (the row's number in that file) and
// UploadedAt. (Station, SetUid, LocalId) is unique, so a row sent twice is stored once.

#include "results/ResultSchema.h"
#include "results/ResultStoreSettings.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>

class ServerCallWatch;

// Why talking to the server failed; the uploader keeps the rows and tries again later
// for every kind.
enum class ServerFailure {
    None,
    NotConfigured,     // settings incomplete
    NoDriver,          // the PostgreSQL driver of Qt SQL is not installed
    UnknownHost,       // the host name does not resolve
    Unreachable,       // refused, timed out, server starting or shutting down
    Authentication,    // wrong user or password, no password available
    NoDatabase,        // the database does not exist
    NoPermission,      // the user may not create or write the tables
    DiskFull,          // the server could not extend its files
    SchemaTooNew,      // tables of a newer program version: nothing is written
    TimedOut,          // no answer in time: the server's statement time-out or the client's bound
    Other
};

// One local row on its way to the server: its number in the file, the texts of
// DateTimeStr and the kind's columns, and the station and file identity it is stored
// under (both stamped on the row when it was written).
struct UploadRow {
    qint64 LocalId = 0;
    QStringList Values;
    QString Station;
    QString SetUid;
    QString Serial = QString();   // of the unit tested; empty when none was given
};

// What became of the rows of one StoreRows call.
struct StoredRows {
    int Inserted = 0;              // rows new on the server
    QVector<qint64> Done;          // LocalIds stored now or found there with the same content
    QVector<qint64> Clashing;      // the key holds a row with other content on the server
    QVector<QPair<qint64, QString>> Refused;   // refused for good, with the server's words
};

// Whether a server error concerns the data of a row (a value it cannot take, a broken
// constraint, a statement the row's text made invalid) rather than the connection or the
// server: such a row is set aside, trying again would fail the same way.
bool IsRowRefusal(const QString& sqlState);

class ResultServer {
public:
    // The version of the server tables this program writes.
    static constexpr int CurrentSchemaVersion = 3;

    // The longest a statement may take before the client gives up on the connection.
    static constexpr int StatementBoundMs = 30000;

    // connectTimeout: seconds to wait for a connection (libpq waits at least 2). watch:
    // the bound of the blocking calls, shared with whoever may have to cut them (the
    // uploader's owner); a watch of its own when none is given.
    explicit ResultServer(const ResultStoreSettings& settings, int connectTimeout = 5,
                          std::shared_ptr<ServerCallWatch> watch = nullptr);
    ~ResultServer();
    ResultServer(const ResultServer&) = delete;
    ResultServer& operator=(const ResultServer&) = delete;

    // Connects (password from the environment or the password file) and, when
    // ensureSchema, creates or upgrades the tables to CurrentSchemaVersion. False with
    // Failure() and LastError() otherwise.
    bool Open(bool ensureSchema = true);
    void Close();
    bool IsOpen() const { return open_; }
    QSqlDatabase Database() const;

    ServerFailure Failure() const { return failure_; }
    // The server's or the driver's own words for the last failure.
    QString LastError() const { return lastError_; }
    // The last failure for an operator, in the language (0 Chinese, 1 English).
    QString ProblemText(quint8 language) const;

    // The version of the tables on the server: 0 when there are none yet, -1 when it
    // cannot be read.
    int SchemaVersion();
    // Brings the tables to `target` (at most CurrentSchemaVersion) in one transaction,
    // under a lock, so that two stations starting together do not collide. False when the
    // server holds a newer version than this program knows (nothing is changed then).
    bool UpgradeSchema(int target = CurrentSchemaVersion);

    // Stores rows of one local result file in one statement (one transaction). A row
    // whose key the server already holds with the same content counts as done; with other
    // content it is left out and named in Clashing. When the server refuses a row for its
    // data (IsRowRefusal), each row is tried alone to find the refused ones (named in
    // Refused with the server's words) and the others are stored in one statement. False
    // (nothing stored) on any other failure.
    bool StoreRows(ResultKind kind, const QString& setName, const QVector<UploadRow>& rows, StoredRows* outcome = nullptr);

    // A trivial statement: whether the open connection still answers.
    bool Ping();
    // Whether the connection is encrypted (TLS).
    bool Encrypted() const;

    // Names of the result sets of a kind (of one station, or all when station is empty),
    // sorted; and the stations that stored rows of a kind.
    QStringList ResultSetNames(ResultKind kind, const QString& station = QString());
    QStringList Stations(ResultKind kind);

private:
    bool Fail(ServerFailure failure, const QString& text);
    bool FailFromError(const class QSqlError& error);
    bool ExecAll(const QStringList& statements);
    // Runs one blocking call of the connection under the client-side bound; a call the
    // bound cut fails as TimedOut and leaves the connection unusable (IsOpen() false).
    template <typename Call>
    bool Bounded(Call call);
    bool Exec(class QSqlQuery& query, const QString& statement);
    bool InsertRows(ResultKind kind, const QString& setName, const QVector<UploadRow>& rows, QVector<qint64>* inserted);
    bool FindClashes(ResultKind kind, const QVector<UploadRow>& rows, const QVector<qint64>& inserted, StoredRows* outcome);
    // The rows the server refuses for their data, each with its words; nothing is stored.
    bool FindRefusals(ResultKind kind, const QString& setName, const QVector<UploadRow>& rows,
                      QVector<QPair<qint64, QString>>* refused);

    ResultStoreSettings settings_;
    int connectTimeout_;
    std::shared_ptr<ServerCallWatch> watch_;
    void* connection_ = nullptr;   // libpq's connection of the open database
    QString connectionName_;
    bool open_ = false;         // connected and usable
    bool registered_ = false;   // the Qt SQL connection exists (closed by Close())
    ServerFailure failure_ = ServerFailure::None;
    QString lastError_;
    QString lastState_;   // SQL state of the last failure, when the server gave one
};

// The words for a failure in the language; detail (the server's words) is appended.
QString ServerFailureText(ServerFailure failure, const QString& detail, quint8 language);
// Decides the failure from a driver error (SQLSTATE when there is one, the words of a
// failed connection otherwise).
ServerFailure ClassifyServerError(const QString& sqlState, const QString& text);

// "Test connection" of the settings dialog: connects, checks the tables and says what
// happened in a sentence of the language. ok is true when rows could be stored.
struct ConnectionCheck {
    bool Ok = false;
    QString Message;
};
ConnectionCheck TestResultServerConnection(const ResultStoreSettings& settings, quint8 language);
