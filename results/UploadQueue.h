#pragma once
// The local half of the upload to the result server. While the server back end is chosen,
// every row committed to a local result file is also marked "waiting" in the same
// transaction (table UploadWaiting of that file), so a row is never on disk without its
// mark. The mark carries the station name and the file's identity of the moment the row
// was written, and the row is stored on the server under those, whenever it is sent.
// The uploader reads waiting rows, stores them on the server and then clears their marks;
// a crash between the two only sends the row again, which the server recognises.
//
// Each file carries a random identity (SetUid), so a file deleted and made again under
// the same name never collides with the old rows. The identity belongs to the place of
// the file (this machine and its path): a file copied to another folder or machine gets
// a new one the first time a row is written there, so two copies never claim the same
// rows on the server.
//
// A row the server refuses for its data (IsRowRefusal) is set aside: its mark moves to
// table UploadRefused with the server's words, and the other rows go on.

#include "results/ResultSchema.h"
#include "results/ResultServer.h"

#include <QSqlDatabase>
#include <QString>
#include <QVector>
#include <functional>

// Writer side (on the writer's connection, inside its transaction).
// Creates the waiting tables and the file's identity when missing (or a new identity when
// the file was copied here from another place) and gives the identity.
bool PrepareUploadTables(QSqlDatabase& db, const QString& path, QString* setUid, QString* error);
// Marks the row with this AUTOINC as waiting, stamped with the active station name, the
// file's identity and the serial number of the unit tested (empty when none was given).
bool MarkRowWaiting(QSqlDatabase& db, qint64 autoinc, const QString& setUid, const QString& serial, QString* error);
// Whether writers mark their rows now: while the server back end is the active choice.
bool ResultRowsWaitForUpload();

// Told after every commit that marked rows (on the writer's thread), so an uploader wakes
// up for that file. Each uploader registers one; the handle removes it again.
using ResultCommitListener = std::function<void(ResultKind kind, const QString& path)>;
int AddResultCommitListener(ResultCommitListener listener);
void RemoveResultCommitListener(int handle);
void NotifyResultCommit(ResultKind kind, const QString& path);

// Uploader side: one local result file, opened for one pass on a connection of its own.
class UploadQueueFile {
public:
    UploadQueueFile(ResultKind kind, const QString& path);
    ~UploadQueueFile();
    UploadQueueFile(const UploadQueueFile&) = delete;
    UploadQueueFile& operator=(const UploadQueueFile&) = delete;

    // False when the file cannot be opened; a file that never had waiting rows opens
    // fine and has none.
    bool Open();
    QString LastError() const { return lastError_; }

    // The file's identity ("" when it has none: nothing was ever marked).
    QString SetUid();
    // The result set's name as the operator typed it: the file name without extension.
    QString SetName() const;
    // Waiting rows whose row still exists (rows deleted locally are not uploaded).
    int WaitingCount();
    // Up to `limit` waiting rows, oldest first, with the station and identity stamped on
    // them (rows marked by older programs carry none: `station` and the file's identity
    // then). For Go/NoGo files a run is never split: when the limit cuts a run, its rows
    // are left for the next batch (unless the run alone is longer than the limit). The
    // rows from `after` on (a LocalId) only, so that rows kept waiting are passed over.
    QVector<UploadRow> ReadWaiting(int limit, const QString& station, qint64 after = 0);
    // Clears the marks of these rows and of rows deleted meanwhile, in one transaction.
    bool MarkSent(const QVector<qint64>& localIds);
    // Sets rows aside that the server refused, with its words, in one transaction.
    bool MarkRefused(const QVector<QPair<qint64, QString>>& refused);
    // Rows set aside, and the words of the latest refusal.
    int RefusedCount();
    QString LastRefusal();

private:
    // Runs work in one transaction of the file, committed when it returns true.
    bool InTransaction(const std::function<bool(QSqlDatabase&)>& work);

    ResultKind kind_;
    QString path_;
    QString connectionName_;
    bool open_ = false;
    bool hasQueue_ = false;
    QString lastError_;
};

// The result files of both kinds in the program folder: (kind, full path).
QVector<QPair<ResultKind, QString>> ResultFilesOf(const QString& programFolder);
