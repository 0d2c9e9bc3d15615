#pragma once
// One connection to one result file (SQLite). The writer opens it "for writing", which
// creates the folder, the file, the table and the index on first use and checks that a row
// can be written right now; the query windows open existing files only and never create
// one. Values are always bound as parameters.

#include "results/ResultSchema.h"

#include <QSqlDatabase>
#include <QString>

class ResultDatabase {
public:
    explicit ResultDatabase(ResultKind kind);
    ~ResultDatabase();
    ResultDatabase(const ResultDatabase&) = delete;
    ResultDatabase& operator=(const ResultDatabase&) = delete;

    // Creates what is missing and probes a write. False (and closed) when the folder
    // cannot be written, the file is locked by someone else or is not a result database.
    bool OpenForWriting(const QString& path);
    // Opens an existing result file for reading and deleting. False (and closed) when the
    // file is missing, not a database or has no table of this kind.
    bool OpenExisting(const QString& path);
    void Close();
    bool IsOpen() const { return open_; }

    QSqlDatabase Database() const;
    ResultKind Kind() const { return kind_; }
    QString Path() const { return path_; }
    // The last failure in words (from the database or the file system).
    QString LastError() const { return lastError_; }

    // Executes a statement without parameters; records the error text on failure.
    bool Exec(const QString& statement);

private:
    bool Connect(const QString& path);

    ResultKind kind_;
    QString connectionName_;
    QString path_;
    QString lastError_;
    bool open_ = false;
};

// How long a statement waits for a file that another connection or process has locked
// before it fails (milliseconds). Tests shorten it.
void SetResultBusyTimeout(int milliseconds);
int ResultBusyTimeout();

// The statements that create a kind's table and its index on DateTimeStr.
QString ResultTableSchema(ResultKind kind);
QString ResultIndexSchema(ResultKind kind);
