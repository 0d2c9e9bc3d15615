/*
 * Keeps the upload marks inside each local SQLite result file and reads them back for the
 * uploader. Writers call PrepareUploadTables and MarkRowWaiting on their own connection inside
 * their transaction, then NotifyResultCommit wakes every registered listener. The uploader makes
 * an UploadQueueFile, calls Open first, then reads batches with ReadWaiting and settles them with
 * MarkSent or MarkRefused, each in one transaction. When Open finds no UploadWaiting table,
 * hasQueue_ stays false and every read gives nothing. The listener map is shared by all threads
 * and is only touched under its mutex.
 */
#include "results/UploadQueue.h"

#include "results/ResultDatabase.h"
#include "results/ResultQuery.h"
#include "results/ResultStoreSettings.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSysInfo>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <atomic>

namespace {
// A function-local static is built on first use, so the mutex exists even when a listener is added
// during static initialisation.
QMutex& ListenerMutex()
{
    static QMutex mutex;
    return mutex;
}

// Maps the handles given by AddResultCommitListener to their listeners; read or changed only under
// ListenerMutex.
QMap<int, ResultCommitListener>& Listeners()
{
    static QMap<int, ResultCommitListener> listeners;
    return listeners;
}

QString NextConnectionName()
{
    // The atomic counter gives each UploadQueueFile its own Qt connection name ("taurex_upload_1",
    // "taurex_upload_2", …), so files opened at the same time on different threads never share or
    // replace a connection.
    static std::atomic<int> counter{0};
    return QStringLiteral("taurex_upload_%1").arg(++counter);
}
} // namespace

namespace {
// Where a file lives: this machine and the file's full path. A copy elsewhere differs.
QString FilePlace(const QString& path)
{
    const QFileInfo info(path);
    // canonicalFilePath is empty for a path that does not exist yet, so the absolute path is used
    // instead.
    const QString where = info.canonicalFilePath().isEmpty() ? info.absoluteFilePath() : info.canonicalFilePath();
    return QString::fromLatin1(QSysInfo::machineUniqueId().toHex()) + QLatin1Char('|') + where;
}

// On failure the driver's error text goes to error when one is given; the query is left for the
// caller to reuse.
bool Run(QSqlQuery& query, const QString& statement, QString* error)
{
    if (query.exec(statement))
        return true;
    if (error)
        *error = query.lastError().text();
    return false;
}

// The waiting marks of older programs carry no stamp or no serial number: the columns
// are added in place.
bool AddStampColumns(QSqlQuery& query, QString* error)
{
    if (!Run(query, QStringLiteral("PRAGMA table_info(UploadWaiting)"), error))
        return false;
    bool stamped = false;
    bool serial = false;
    while (query.next()) {
        const QString column = query.value(1).toString();
        stamped = stamped || column.compare(QLatin1String("Station"), Qt::CaseInsensitive) == 0;
        serial = serial || column.compare(QLatin1String("Serial"), Qt::CaseInsensitive) == 0;
    }
    // The result set is released before the same query runs the ALTER statements.
    query.finish();
    // Station and SetUid are added together and only when Station is missing; Serial is checked on
    // its own. The first failing ALTER stops the rest and returns false.
    return (stamped
            || (Run(query, QStringLiteral("ALTER TABLE UploadWaiting ADD COLUMN Station TEXT"), error)
                && Run(query, QStringLiteral("ALTER TABLE UploadWaiting ADD COLUMN SetUid TEXT"), error)))
        && (serial || Run(query, QStringLiteral("ALTER TABLE UploadWaiting ADD COLUMN Serial TEXT"), error));
}

// The waiting and refused tables as this version keeps them, made or completed in place.
bool CompleteUploadTables(QSqlQuery& query, QString* error)
{
    // CREATE TABLE IF NOT EXISTS leaves an existing UploadWaiting with its old columns, which is
    // why AddStampColumns still has to check them.
    const QString statements[] = {
        QStringLiteral("CREATE TABLE IF NOT EXISTS UploadWaiting (AUTOINC INTEGER PRIMARY KEY, Station TEXT, SetUid TEXT, Serial TEXT)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS UploadRefused (AUTOINC INTEGER PRIMARY KEY, Station TEXT, SetUid TEXT, "
                       "Reason TEXT NOT NULL, RefusedAt TEXT NOT NULL)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS ResultSetInfo (Key TEXT PRIMARY KEY, Value TEXT)"),
    };
    for (const QString& statement : statements)
        if (!Run(query, statement, error))
            return false;
    return AddStampColumns(query, error);
}
} // namespace

// The identity follows these cases: no SetUid gives a new one; a stored place that differs from
// here gives a new one; a stored SetUid without a place keeps it. In every case where the place
// differs, both keys are written.
bool PrepareUploadTables(QSqlDatabase& db, const QString& path, QString* setUid, QString* error)
{
    QSqlQuery query(db);
    if (!CompleteUploadTables(query, error))
        return false;
    QString uid;
    QString place;
    if (!Run(query, QStringLiteral("SELECT Key, Value FROM ResultSetInfo WHERE Key IN ('SetUid', 'SetPlace')"), error))
        return false;
    while (query.next())
        (query.value(0).toString() == QLatin1String("SetUid") ? uid : place) = query.value(1).toString();
    query.finish();
    const QString here = FilePlace(path);
    // A file of an older program knows no place: it keeps its identity and learns it.
    const bool copied = !place.isEmpty() && place != here;
    if (uid.isEmpty() || copied)
        uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The write happens only when the place changed, so a file used where it lies costs no write.
    // INSERT OR REPLACE on the Key primary key overwrites both values.
    if (place != here) {
        query.prepare(QStringLiteral("INSERT OR REPLACE INTO ResultSetInfo (Key, Value) VALUES ('SetUid', ?), ('SetPlace', ?)"));
        query.addBindValue(uid);
        query.addBindValue(here);
        if (!query.exec()) {
            if (error)
                *error = query.lastError().text();
            return false;
        }
    }
    if (setUid)
        *setUid = uid;
    return true;
}

bool ResultRowsWaitForUpload()
{
    return ActiveResultStoreSettings().UsesServer();
}

bool MarkRowWaiting(QSqlDatabase& db, qint64 autoinc, const QString& setUid, const QString& serial, QString* error)
{
    QSqlQuery mark(db);
    // INSERT OR REPLACE on the AUTOINC key lets a row that is marked again replace its stamp
    // instead of failing.
    mark.prepare(QStringLiteral("INSERT OR REPLACE INTO UploadWaiting (AUTOINC, Station, SetUid, Serial) VALUES (?, ?, ?, ?)"));
    mark.addBindValue(autoinc);
    mark.addBindValue(ActiveResultStoreSettings().Station);
    mark.addBindValue(setUid);
    // An empty serial is stored as NULL; any other serial is passed through ResultCellText first.
    mark.addBindValue(serial.isEmpty() ? QVariant() : QVariant(ResultCellText(serial)));
    if (mark.exec())
        return true;
    if (error)
        *error = mark.lastError().text();
    return false;
}

int AddResultCommitListener(ResultCommitListener listener)
{
    // The counter is raised under the lock, so two threads never get the same handle, and 0 is
    // never given.
    static int next = 0;
    QMutexLocker lock(&ListenerMutex());
    Listeners().insert(++next, std::move(listener));
    return next;
}

void RemoveResultCommitListener(int handle)
{
    QMutexLocker lock(&ListenerMutex());
    Listeners().remove(handle);
}

// The listeners are copied under the lock and called outside it. A listener may therefore add or
// remove listeners without deadlock, and one removed during the call may still be called once.
void NotifyResultCommit(ResultKind kind, const QString& path)
{
    QList<ResultCommitListener> listeners;
    {
        QMutexLocker lock(&ListenerMutex());
        listeners = Listeners().values();
    }
    for (const ResultCommitListener& listener : listeners)
        listener(kind, path);
}

UploadQueueFile::UploadQueueFile(ResultKind kind, const QString& path)
    : kind_(kind), path_(path), connectionName_(NextConnectionName())
{
}

// The database handle must go out of scope before removeDatabase; otherwise Qt still sees the
// connection in use.
UploadQueueFile::~UploadQueueFile()
{
    if (!open_)
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName_);
}

bool UploadQueueFile::Open()
{
    // The file's existence is checked first because SQLite would create a missing file when it
    // opens it.
    if (!QFileInfo(path_).isFile()) {
        lastError_ = QStringLiteral("%1 does not exist").arg(path_);
        return false;
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
        db.setDatabaseName(path_);
        // The busy timeout makes queries wait for a writer's lock instead of failing at once.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(ResultBusyTimeout()));
        open_ = db.open();
        if (!open_)
            lastError_ = db.lastError().text();
    }
    if (!open_) {
        // Frees the connection name after a failed open; hasQueue_ stays false.
        QSqlDatabase::removeDatabase(connectionName_);
        return false;
    }
    QSqlQuery query(QSqlDatabase::database(connectionName_, false));
    hasQueue_ = query.exec(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name='UploadWaiting'"))
                && query.next();
    query.finish();
    // Marks of an older program: the stamp columns and the refused table are added.
    if (hasQueue_ && !CompleteUploadTables(query, &lastError_))
        return false;
    return true;
}

QString UploadQueueFile::SetUid()
{
    if (!hasQueue_)
        return {};
    QSqlQuery query(QSqlDatabase::database(connectionName_, false));
    if (query.exec(QStringLiteral("SELECT Value FROM ResultSetInfo WHERE Key='SetUid'")) && query.next())
        return query.value(0).toString();
    // When there is no SetUid row, the query raises no error, so lastError_ may be set to empty
    // text.
    lastError_ = query.lastError().text();
    return {};
}

QString UploadQueueFile::SetName() const
{
    return QFileInfo(path_).completeBaseName();
}

int UploadQueueFile::WaitingCount()
{
    if (!hasQueue_)
        return 0;
    QSqlQuery query(QSqlDatabase::database(connectionName_, false));
    // Walks the (short) waiting list and looks each row up by its key: cheap however
    // large the file has grown.
    if (query.exec(QStringLiteral("SELECT COUNT(*) FROM UploadWaiting w JOIN %1 t ON t.AUTOINC = w.AUTOINC")
                       .arg(KindInfo(kind_).Table))
        && query.next())
        return query.value(0).toInt();
    lastError_ = query.lastError().text();
    return 0;
}

QVector<UploadRow> UploadQueueFile::ReadWaiting(int limit, const QString& station, qint64 after)
{
    QVector<UploadRow> rows;
    if (!hasQueue_ || limit <= 0)
        return rows;
    const QString fileUid = SetUid();
    const ResultKindInfo& info = KindInfo(kind_);
    // DateTimeStr is placed first, so Values[0] is the date-time that the Go/NoGo run check
    // compares.
    QStringList columns{QStringLiteral("t.DateTimeStr")};
    for (const QString& column : info.Columns)
        columns << QStringLiteral("t.") + column;
    QSqlQuery query(QSqlDatabase::database(connectionName_, false));
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT t.AUTOINC, w.Station, w.SetUid, w.Serial, %1 FROM UploadWaiting w JOIN %2 t ON t.AUTOINC = w.AUTOINC "
                                 "WHERE w.AUTOINC > ? ORDER BY w.AUTOINC LIMIT ?")
                      .arg(columns.join(QLatin1Char(',')), info.Table));
    query.addBindValue(after);
    // One row beyond the limit is fetched only to learn whether more wait and whether the limit
    // cuts a run.
    query.addBindValue(limit + 1);
    if (!query.exec()) {
        lastError_ = query.lastError().text();
        return rows;
    }
    while (query.next()) {
        UploadRow row;
        row.LocalId = query.value(0).toLongLong();
        row.Station = query.value(1).toString();
        row.SetUid = query.value(2).toString();
        row.Serial = query.value(3).toString();
        if (row.Station.isEmpty())
            row.Station = station;
        if (row.SetUid.isEmpty())
            row.SetUid = fileUid;
        // Rows written before texts were cleaned may hold a U+0000 no server stores.
        for (int c = 0; c < columns.size(); ++c)
            row.Values << ResultCellText(query.value(4 + c).toString());
        rows << row;
    }
    if (rows.size() <= limit)
        return rows;
    // More are waiting than one batch takes. A Go/NoGo run (rows with one date-time) goes
    // to the server in one transaction, so a run cut by the limit waits for the next batch.
    const UploadRow next = rows.takeLast();
    if (kind_ == ResultKind::AutoTest) {
        int keep = rows.size();
        // Example with limit 500: rows 1–501 are read and 501 becomes next. If rows 498–500 share
        // its date-time, keep drops to 497, and the next call (after 497's LocalId) takes the
        // whole run. If all 500 share it, keep reaches 0 and the batch is sent whole.
        while (keep > 0 && rows[keep - 1].Values.value(0) == next.Values.value(0))
            --keep;
        if (keep > 0)
            rows.resize(keep);
    }
    return rows;
}

bool UploadQueueFile::InTransaction(const std::function<bool(QSqlDatabase&)>& work)
{
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    if (!db.transaction()) {
        lastError_ = db.lastError().text();
        return false;
    }
    // work records its own error; rollback follows either a false return or a failed commit.
    bool ok = work(db);
    if (ok && !db.commit()) {
        lastError_ = db.lastError().text();
        ok = false;
    }
    if (!ok)
        db.rollback();
    return ok;
}

bool UploadQueueFile::MarkSent(const QVector<qint64>& localIds)
{
    return InTransaction([&](QSqlDatabase& db) {
        QSqlQuery del(db);
        bool ok = del.prepare(QStringLiteral("DELETE FROM UploadWaiting WHERE AUTOINC=?"));
        // The first failed delete stops the loop, and the rollback then restores every mark of the
        // batch.
        for (qint64 id : localIds) {
            if (!ok)
                break;
            del.bindValue(0, id);
            ok = del.exec();
        }
        // Marks of rows deleted in the query window since they were written.
        ok = ok && del.exec(QStringLiteral("DELETE FROM UploadWaiting WHERE NOT EXISTS "
                                           "(SELECT 1 FROM %1 t WHERE t.AUTOINC = UploadWaiting.AUTOINC)")
                                .arg(KindInfo(kind_).Table));
        if (!ok)
            lastError_ = del.lastError().text();
        return ok;
    });
}

bool UploadQueueFile::MarkRefused(const QVector<QPair<qint64, QString>>& refused)
{
    return InTransaction([&](QSqlDatabase& db) {
        QSqlQuery move(db);
        QSqlQuery del(db);
        bool ok = move.prepare(QStringLiteral("INSERT OR REPLACE INTO UploadRefused (AUTOINC, Station, SetUid, Reason, RefusedAt) "
                                              "SELECT AUTOINC, Station, SetUid, ?, ? FROM UploadWaiting WHERE AUTOINC=?"))
            && del.prepare(QStringLiteral("DELETE FROM UploadWaiting WHERE AUTOINC=?"));
        const QString now = ResultDateTimeText(QDateTime::currentDateTime());
        // A single stamp time covers the whole batch. An id with no waiting mark copies nothing
        // and deletes nothing, which still counts as success. INSERT OR REPLACE keyed by AUTOINC
        // overwrites the reason of a row refused again.
        for (const auto& [id, reason] : refused) {
            if (!ok)
                break;
            move.bindValue(0, reason);
            move.bindValue(1, now);
            move.bindValue(2, id);
            del.bindValue(0, id);
            ok = move.exec() && del.exec();
        }
        if (!ok)
            lastError_ = move.lastError().text() + del.lastError().text();
        return ok;
    });
}

int UploadQueueFile::RefusedCount()
{
    if (!hasQueue_)
        return 0;
    QSqlQuery query(QSqlDatabase::database(connectionName_, false));
    // Files of older programs have no such table: nothing was refused there.
    if (query.exec(QStringLiteral("SELECT COUNT(*) FROM UploadRefused")) && query.next())
        return query.value(0).toInt();
    return 0;
}

QString UploadQueueFile::LastRefusal()
{
    if (!hasQueue_)
        return {};
    QSqlQuery query(QSqlDatabase::database(connectionName_, false));
    // Rows refused in one call share RefusedAt, so among them the highest AUTOINC gives the
    // reason.
    if (query.exec(QStringLiteral("SELECT Reason FROM UploadRefused ORDER BY RefusedAt DESC, AUTOINC DESC LIMIT 1")) && query.next())
        return query.value(0).toString();
    return {};
}

QVector<QPair<ResultKind, QString>> ResultFilesOf(const QString& programFolder)
{
    QVector<QPair<ResultKind, QString>> files;
    // Go/NoGo files come first, then battery files, each kind in the order ListResultFiles gives.
    for (ResultKind kind : {ResultKind::AutoTest, ResultKind::Battery}) {
        const QDir folder(ResultFolderPath(programFolder, kind));
        for (const QString& name : ResultQuery::ListResultFiles(programFolder, kind))
            files.append({kind, folder.filePath(name)});
    }
    return files;
}
