/*
 * Writes test results into local result files: a whole auto-test run in one transaction, or
 * battery readings one row at a time through an open BatteryResultLog. When
 * ResultRowsWaitForUpload() says rows wait for upload, each inserted row is marked waiting under
 * the file's set identity and the serial in the same transaction as its insert, and
 * NotifyResultCommit runs only after the commit. Failures come back as SaveResult values with the
 * driver's text kept for LastAutoTestSaveError() or LastError(), and the Show functions turn them
 * into an operator message in the UI language.
 */
#include "results/ResultStore.h"

#include "app/DataStru.h"
#include "app/Messages.h"
#include "results/ResultStoreSettings.h"
#include "results/UploadQueue.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {
// The text of the last SaveAutoTestRun failure, shared by every caller and cleared at the start of
// each save.
QString& AutoTestError()
{
    static QString error;
    return error;
}

// One placeholder for DateTimeStr plus one per column of the kind, so a kind with three columns
// gives VALUES(?,?,?,?); bind position 0 is always DateTimeStr, then the columns in their order.
QString InsertStatement(ResultKind kind)
{
    const ResultKindInfo& info = KindInfo(kind);
    QStringList placeholders(info.Columns.size() + 1, QStringLiteral("?"));
    return QStringLiteral("INSERT INTO %1(DateTimeStr,%2) VALUES(%3)")
        .arg(info.Table, info.Columns.join(QLatin1Char(',')), placeholders.join(QLatin1Char(',')));
}

} // namespace

// All rows share one stamp; FileError when the file cannot be opened, WriteError for any later
// failure, after which the rollback keeps no row of the run. An empty rows vector still commits
// and returns Saved.
SaveResult SaveAutoTestRun(const QString& programFolder, const QString& name,
                           const QVector<AutoTestResultRow>& rows, const QDateTime& savedAt, const QString& serial)
{
    AutoTestError().clear();
    ResultDatabase db(ResultKind::AutoTest);
    if (!db.OpenForWriting(ResultFilePath(programFolder, ResultKind::AutoTest, name))) {
        AutoTestError() = db.LastError();
        return SaveResult::FileError;
    }
    const QString stamp = ResultDateTimeText(savedAt);
    // Read once, so every row of this run is either marked or not.
    const bool marking = ResultRowsWaitForUpload();
    QSqlDatabase connection = db.Database();
    if (!connection.transaction()) {
        AutoTestError() = connection.lastError().text();
        return SaveResult::WriteError;
    }
    bool ok = true;
    {
        QString markError;
        QString setUid;
        // The rows and their upload marks commit together: none is on disk unmarked.
        if (marking && !PrepareUploadTables(connection, db.Path(), &setUid, &markError)) {
            connection.rollback();
            AutoTestError() = markError;
            return SaveResult::WriteError;
        }
        QSqlQuery insert(connection);
        // If prepare fails, the loop stops before binding and the fallback below takes the error
        // text.
        ok = insert.prepare(InsertStatement(ResultKind::AutoTest));
        for (const AutoTestResultRow& row : rows) {
            if (!ok)
                break;
            insert.bindValue(0, stamp);
            insert.bindValue(1, ResultCellText(row.TestMode));
            insert.bindValue(2, ResultSetValueText(row.SetValue));
            insert.bindValue(3, ResultCellText(row.TestOption));
            insert.bindValue(4, ResultReadingText(row.RealValue));
            insert.bindValue(5, ResultSetValueText(row.MaxValue));
            insert.bindValue(6, ResultSetValueText(row.MinValue));
            insert.bindValue(7, ResultSetValueText(row.Delay));
            insert.bindValue(8, ResultCellText(row.Pass));
            ok = insert.exec();
            if (!ok)
                AutoTestError() = insert.lastError().text();
            else if (marking)
                ok = MarkRowWaiting(connection, insert.lastInsertId().toLongLong(), setUid, serial, &AutoTestError());
        }
        // Covers a failed prepare or a MarkRowWaiting failure that left no text of its own.
        if (!ok && AutoTestError().isEmpty())
            AutoTestError() = insert.lastError().text();
    }
    if (ok && !connection.commit()) {
        ok = false;
        AutoTestError() = connection.lastError().text();
    }
    if (!ok) {
        connection.rollback();
        return SaveResult::WriteError;
    }
    // The notice comes only after the commit, so the uploader is never told of rows that could
    // still be rolled back.
    if (marking)
        NotifyResultCommit(ResultKind::AutoTest, db.Path());
    return SaveResult::Saved;
}

QString LastAutoTestSaveError() { return AutoTestError(); }

BatteryResultLog::BatteryResultLog() = default;
BatteryResultLog::~BatteryResultLog() = default;

// Any earlier file is closed first, and the serial is kept for the marks of every later Append. If
// the upload tables cannot be prepared, the local unique_ptr drops the database and the log stays
// closed.
SaveResult BatteryResultLog::Open(const QString& programFolder, const QString& name, const QString& serial)
{
    Close();
    serial_ = serial;
    lastError_.clear();
    auto db = std::make_unique<ResultDatabase>(ResultKind::Battery);
    if (!db->OpenForWriting(ResultFilePath(programFolder, ResultKind::Battery, name))) {
        lastError_ = db->LastError();
        return SaveResult::FileError;
    }
    // The choice of the moment holds for the whole run.
    marking_ = ResultRowsWaitForUpload();
    if (marking_) {
        QSqlDatabase connection = db->Database();
        if (!PrepareUploadTables(connection, db->Path(), &setUid_, &lastError_))
            return SaveResult::FileError;
    }
    db_ = std::move(db);
    return SaveResult::Saved;
}

bool BatteryResultLog::IsOpen() const { return db_ && db_->IsOpen(); }

bool BatteryResultLog::Append(const BatteryResultRow& row)
{
    if (!IsOpen()) {
        lastError_ = QStringLiteral("The battery result file is not open.");
        return false;
    }
    // Each row commits by itself (with a full sync), so it is on disk when this returns;
    // with the server back end its upload mark commits in the same transaction.
    QSqlDatabase connection = db_->Database();
    const bool marking = marking_;
    // Without marking there is no explicit transaction: the insert commits by itself and nothing
    // more is written.
    if (marking && !connection.transaction()) {
        lastError_ = connection.lastError().text();
        return false;
    }
    QSqlQuery insert(connection);
    // The result of prepare is not checked; a failed prepare shows up as a failed exec below.
    insert.prepare(InsertStatement(ResultKind::Battery));
    insert.bindValue(0, ResultDateTimeText(row.Time));
    insert.bindValue(1, ResultReadingText(row.Voltage));
    insert.bindValue(2, ResultReadingText(row.Current));
    insert.bindValue(3, ResultCapacityText(row.Capacity));
    bool ok = insert.exec();
    if (!ok)
        lastError_ = insert.lastError().text();
    // Unmarked rows return the insert's result directly, with no upload notice.
    if (!marking)
        return ok;
    // The mark is skipped when the insert failed, and the rollback below then undoes the whole
    // transaction.
    ok = ok && MarkRowWaiting(connection, insert.lastInsertId().toLongLong(), setUid_, serial_, &lastError_);
    if (ok && !connection.commit()) {
        lastError_ = connection.lastError().text();
        ok = false;
    }
    if (!ok) {
        connection.rollback();
        return false;
    }
    NotifyResultCommit(ResultKind::Battery, db_->Path());
    return true;
}

void BatteryResultLog::Close() { db_.reset(); }

QString BatteryResultLog::Path() const { return db_ ? db_->Path() : QString(); }

QString BatteryResultLog::LastError() const { return lastError_; }

// SaveResult::Saved shows nothing; only the two failure kinds produce a message.
void ShowAutoTestSaveFailure(SaveResult result)
{
    if (result == SaveResult::FileError)
        ShowMessage(MessageKind::Error, UILanguage == 0 ? QStringLiteral("文件错误，保存失败！")
                                                        : QStringLiteral("File error, save failed!"));
    else if (result == SaveResult::WriteError)
        ShowMessage(MessageKind::Error, UILanguage == 0
            ? QStringLiteral("写入结果文件失败，本次测试结果未保存（仍保留在表格中）！")
            : QStringLiteral("Writing the result file failed: the results of this run were not saved (they stay in the table)."));
}

// Same as the auto-test message, but the wording speaks of one reading, since Append writes one
// row at a time.
void ShowBatterySaveFailure(SaveResult result)
{
    if (result == SaveResult::FileError)
        ShowMessage(MessageKind::Error, UILanguage == 0 ? QStringLiteral("文件错误，保存数据失败！")
                                                        : QStringLiteral("File error, save failed!"));
    else if (result == SaveResult::WriteError)
        ShowMessage(MessageKind::Error, UILanguage == 0
            ? QStringLiteral("写入结果文件失败，该行数据未保存！")
            : QStringLiteral("Writing the result file failed: the reading was not saved."));
}
