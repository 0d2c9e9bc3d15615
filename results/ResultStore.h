#pragma once
// Result store: the only road by which test results reach their files.
//
// Files: <program folder>/Test/<name>.db (table TestGoNG) for the Go/NoGo test and
// <program folder>/Battery/<name>.db (table TestBattery) for the battery test. Folder,
// file, table and index are created on first use; later runs append. Every value is
// stored as the exact text of the result format (see ResultSchema.h).
//
// Go/NoGo test, one call per single step or per finished run (all rows or none):
//     QVector<AutoTestResultRow> rows;            // in step order
//     rows.append({"CC", 2.5, "V", 12.03149, 12.1, 11.9, 1.0, "Pass"});
//     const SaveResult r = SaveAutoTestRun(programFolder, dbName, rows,
//                                          QDateTime::currentDateTime());
//     if (r != SaveResult::Saved)
//         ShowAutoTestSaveFailure(r);   // "File error, save failed!" or "not stored"
//   FileError: the file could not be opened (read-only folder, locked, not a database,
//   unusable name): nothing written. WriteError: opened, but the rows could not be
//   written; the transaction was rolled back, nothing of this run is in the file.
//
// Battery test, the file stays open for the whole run:
//     BatteryResultLog log;                         // member of the battery window
//     if (log.Open(programFolder, dbName) != SaveResult::Saved) {
//         ShowBatterySaveFailure(SaveResult::FileError);   // "文件错误，保存数据失败！"
//         ...
//     }
//     log.Append({startTime, voltage, 0.0, 0.0});   // the optional start row
//     if (!log.Append({stamp, voltage, current, capacity}))   // each periodic row
//         MyErrorProc(log.LastError());          // and stop logging for this run
//     log.Close();                                  // at Stop
//   Every Append is committed to disk before it returns: a crash or SIGTERM later loses
//   no row already appended.
//
// While the server back end is chosen (ActiveResultStoreSettings), every row is also
// marked for upload in the same transaction and the commit listener is told (see
// UploadQueue.h); the files stay the complete local record either way.

#include "results/ResultDatabase.h"
#include "results/ResultSchema.h"

#include <QDateTime>
#include <QString>
#include <QVector>
#include <memory>

enum class SaveResult { Saved, FileError, WriteError };

// One executed test step. Numbers are formatted by the store: SetValue, MaxValue,
// MinValue and Delay "%.3f", RealValue "%.4f". TestMode, TestOption and Pass are stored
// as given, less any U+0000 (ResultCellText).
struct AutoTestResultRow {
    QString TestMode;
    double SetValue = 0;
    QString TestOption;
    double RealValue = 0;
    double MaxValue = 0;
    double MinValue = 0;
    double Delay = 0;
    QString Pass;
};

// One battery sample: DateTimeStr from Time, ReadVoltage and ReadCurrent "%.4f",
// Capacity "%.5f".
struct BatteryResultRow {
    QDateTime Time;
    double Voltage = 0;
    double Current = 0;
    double Capacity = 0;
};

// Writes the rows of one run (or one single step) into Test/<name>.db, all with the date-
// time text of savedAt, in the given order, in one transaction. The file is closed again.
// serial: the unit tested, stored with the run on the result server (not in the file).
SaveResult SaveAutoTestRun(const QString& programFolder, const QString& name,
                           const QVector<AutoTestResultRow>& rows, const QDateTime& savedAt,
                           const QString& serial = QString());
// The text of the last failure of SaveAutoTestRun (for logs and tests).
QString LastAutoTestSaveError();

// The battery run's open result file.
class BatteryResultLog {
public:
    BatteryResultLog();
    ~BatteryResultLog();
    // Opens (creating when missing) Battery/<name>.db; closes a file opened before.
    // serial: the battery tested, stored with the run on the result server (not in the file).
    SaveResult Open(const QString& programFolder, const QString& name, const QString& serial = QString());
    bool IsOpen() const;
    // Inserts and commits one row. False when the file is not open or the write failed.
    bool Append(const BatteryResultRow& row);
    void Close();
    QString Path() const;
    QString LastError() const;

private:
    std::unique_ptr<ResultDatabase> db_;
    bool marking_ = false;   // rows are marked for upload (server back end chosen at Open)
    QString setUid_;         // the file's identity for the upload marks
    QString serial_;         // the battery tested, for the upload marks
    QString lastError_;
};

// The messages for a failed save, in the current interface language (UILanguage), as
// error boxes. FileError gives the file error of the kind; WriteError says that the run's
// results were not stored and stay in the table. Saved shows nothing.
void ShowAutoTestSaveFailure(SaveResult result);
void ShowBatterySaveFailure(SaveResult result);
