#pragma once
// Windowless reading side of a result file: the list of files of a kind, the rows of a
// date-time range in query order (as record numbers, with the row texts fetched page by
// page when asked for), and deleting exactly the rows found. The query windows and the
// exports work through it; it never creates a file.
//
// The same reading works on the result server: there a "file" is a result set (the name
// of the local file the rows came from), optionally narrowed to one station, and the
// record numbers are the server's own.

#include "results/ResultDatabase.h"
#include "results/ResultSchema.h"
#include "results/ResultServer.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>

// Where a query reads, so that a worker thread can open the same rows again: a local file,
// or a result set (and station filter) on the server.
struct ResultSource {
    QString Path;   // the file, or the result set's name on the server
    bool OnServer = false;
    ResultStoreSettings Server;
    QString Station;
};

class ResultQuery {
public:
    explicit ResultQuery(ResultKind kind);
    ResultKind Kind() const { return kind_; }

    // Names (with extension, without folder) of the result files of a kind, sorted.
    static QStringList ListResultFiles(const QString& programFolder, ResultKind kind);

    // Opens an existing file; false when it is missing or not a result file of this kind.
    bool Open(const QString& path);
    // Opens the result set `setName` on the server, all stations when station is empty.
    // False with LastError when the server cannot be reached or has no result tables.
    bool OpenServer(const ResultStoreSettings& settings, const QString& setName, const QString& station);
    void Close();
    bool IsOpen() const { return server_ ? server_->IsOpen() : db_.IsOpen(); }
    bool OnServer() const { return server_ != nullptr; }
    // Rows read from the server carry the station that wrote them (rows of many benches
    // mix there); rows of a local file do not.
    bool HasStation() const { return OnServer(); }
    QString Path() const { return db_.Path(); }

    // Finds the rows whose DateTimeStr lies between the two texts, both included. The
    // Go/NoGo rows come newest run first, each run in step order; battery rows oldest
    // first. False (and nothing found) when the file cannot be read.
    bool Select(const QString& lower, const QString& upper);
    // Opens the file and takes rows found by another query of it (the record numbers in
    // their order): a worker thread reads through a connection of its own this way.
    bool OpenFound(const QString& path, const QVector<qint64>& ids);
    bool OpenFound(const ResultSource& source, const QVector<qint64>& ids);
    // What this query reads now.
    ResultSource Source() const;
    // Forgets the rows found (an empty result).
    void Clear() { ids_.clear(); }
    int RowCount() const { return ids_.size(); }
    const QVector<qint64>& Ids() const { return ids_; }

    // Texts of the rows first ... first + count - 1 in query order: DateTimeStr, the
    // kind's columns, Station when HasStation(), then AUTOINC. A row deleted meanwhile by
    // someone else gives empty texts with its number.
    QVector<QStringList> FetchRows(int first, int count) const;

    // Deletes every row found by the last Select, in one transaction (all or none), and
    // forgets them. On the server only the rows of `ownStation` go (a station never
    // deletes another's rows). False with LastError when the file refused.
    bool DeleteFound(const QString& ownStation = QString());
    // How many of the rows found DeleteFound(ownStation) deletes (all of a local file).
    int CountFoundOf(const QString& ownStation);
    // Deletes the rows of `ownStation` in the open result set on the server (within the
    // station filter it was opened with); false with LastError when it refused or no set
    // is open. CountServerSet says how many that is.
    bool DeleteServerSet(const QString& ownStation);
    int CountServerSet(const QString& ownStation);
    QString LastError() const { return lastError_; }

private:
    QSqlDatabase Database() const;
    // " AND ResultSet=? ..." on the server, empty for files; its values in order.
    QString SetFilter() const;
    QVariantList SetFilterValues() const;

    ResultKind kind_;
    ResultDatabase db_;
    std::unique_ptr<ResultServer> server_;
    ResultStoreSettings serverSettings_;
    QString setName_;
    QString station_;
    QVector<qint64> ids_;
    mutable QString lastError_;
};

// One end of a range: the date as "%4d-%.02d-%.02d " followed by the time text.
QString RangeBoundText(const QDate& date, const QString& timeText);
