/*
 * Reads result rows either from a local file through db_ or from a result set on the server
 * through server_. Whether server_ is set decides which connection Database() returns and whether
 * SetFilter and SetFilterValues add the set and station conditions. Select stores only record
 * numbers in ids_. FetchRows turns one page of them into texts, and DeleteFound, CountFoundOf and
 * the server-set methods act on the same rows. Open and OpenServer call Close first, so a query
 * reads from one source at a time and a failed open leaves nothing found.
 */
#include "results/ResultQuery.h"

#include "app/DataStru.h"
#include "app/Utils.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <QSqlError>
#include <QSqlQuery>

// db_ is given the same kind; nothing is opened until Open or OpenServer.
ResultQuery::ResultQuery(ResultKind kind) : kind_(kind), db_(kind) {}

QStringList ResultQuery::ListResultFiles(const QString& programFolder, ResultKind kind)
{
    QStringList names;
    ListFiles(names, ResultFolderPath(programFolder, kind) + QStringLiteral("/*") + ResultFileExtension(), true);
    return names;
}

bool ResultQuery::Open(const QString& path)
{
    // Close also clears ids_ and drops any server, so a failed Open leaves the query empty and
    // closed.
    Close();
    if (db_.OpenExisting(path))
        return true;
    // Copies the reason, since LastError reads this object's own field.
    lastError_ = db_.LastError();
    return false;
}

bool ResultQuery::OpenServer(const ResultStoreSettings& settings, const QString& setName, const QString& station)
{
    Close();
    // Settings, set name and station are kept so that Source() can describe the same rows to a
    // worker thread.
    server_ = std::make_unique<ResultServer>(settings);
    serverSettings_ = settings;
    setName_ = setName;
    station_ = station;
    // Reading never creates or changes the tables; a server without them has no rows.
    if (server_->Open(false) && server_->SchemaVersion() > 0)
        return true;
    // UILanguage 0 selects the Chinese text and any other value the English one. server_ stays set
    // after Close, so OnServer() is still true while IsOpen() is false.
    lastError_ = server_->Failure() == ServerFailure::None
        ? (UILanguage == 0 ? QStringLiteral("结果服务器上还没有结果表。") : QStringLiteral("The result server holds no result tables yet."))
        : server_->ProblemText(UILanguage);
    server_->Close();
    return false;
}

bool ResultQuery::OpenFound(const QString& path, const QVector<qint64>& ids)
{
    // Open clears ids_ through Close, so the numbers are taken only after it succeeds.
    if (!Open(path))
        return false;
    ids_ = ids;
    return true;
}

bool ResultQuery::OpenFound(const ResultSource& source, const QVector<qint64>& ids)
{
    if (!source.OnServer)
        return OpenFound(source.Path, ids);
    if (!OpenServer(source.Server, source.Path, source.Station))
        return false;
    ids_ = ids;
    return true;
}

ResultSource ResultQuery::Source() const
{
    ResultSource source;
    // On the server, Path carries the result set's name and not a file.
    if (server_) {
        source.OnServer = true;
        source.Path = setName_;
        source.Server = serverSettings_;
        source.Station = station_;
    } else {
        source.Path = db_.Path();
    }
    return source;
}

void ResultQuery::Close()
{
    ids_.clear();
    db_.Close();
    server_.reset();
    setName_.clear();
    station_.clear();
}

QSqlDatabase ResultQuery::Database() const
{
    return server_ ? server_->Database() : db_.Database();
}

QString ResultQuery::SetFilter() const
{
    // Empty for files, so the same statements serve both sources.
    if (!server_)
        return {};
    // The placeholders go at the end of each WHERE clause; SetFilterValues yields their values in
    // the same order.
    return station_.isEmpty() ? QStringLiteral(" AND ResultSet=?") : QStringLiteral(" AND ResultSet=? AND Station=?");
}

QVariantList ResultQuery::SetFilterValues() const
{
    if (!server_)
        return {};
    QVariantList values{setName_};
    if (!station_.isEmpty())
        values << station_;
    return values;
}

int ResultQuery::CountServerSet(const QString& ownStation)
{
    if (!server_ || !server_->IsOpen())
        return 0;
    QSqlQuery count(Database());
    // ownStation is bound before the filter's values because its placeholder comes first in the
    // text.
    count.prepare(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Station=?%2").arg(KindInfo(kind_).Table, SetFilter()));
    count.addBindValue(ownStation);
    for (const QVariant& value : SetFilterValues())
        count.addBindValue(value);
    // A failed count returns 0 like a closed server, but it also records the reason.
    if (!count.exec() || !count.next()) {
        lastError_ = count.lastError().text();
        return 0;
    }
    return count.value(0).toInt();
}

bool ResultQuery::DeleteServerSet(const QString& ownStation)
{
    if (!server_ || !server_->IsOpen()) {
        lastError_ = QStringLiteral("No result set of the server is open.");
        return false;
    }
    QSqlQuery del(Database());
    del.prepare(QStringLiteral("DELETE FROM %1 WHERE Station=?%2").arg(KindInfo(kind_).Table, SetFilter()));
    del.addBindValue(ownStation);
    for (const QVariant& value : SetFilterValues())
        del.addBindValue(value);
    if (!del.exec()) {
        lastError_ = del.lastError().text();
        return false;
    }
    // The found numbers may name rows that are gone now, so they are forgotten.
    ids_.clear();
    return true;
}

bool ResultQuery::Select(const QString& lower, const QString& upper)
{
    // Cleared first, so any failure below leaves nothing found.
    ids_.clear();
    if (!IsOpen())
        return false;
    // Go/NoGo rows come newest DateTimeStr first, with ties in ascending record number; battery
    // rows come in record order only.
    const QString order = kind_ == ResultKind::AutoTest ? QStringLiteral("DateTimeStr DESC, AUTOINC")
                                                        : QStringLiteral("AUTOINC");
    QSqlQuery query(Database());
    query.setForwardOnly(true);
    // The bounds are compared as texts, so they must have DateTimeStr's exact layout (see
    // RangeBoundText). The arguments fill %1 table, %2 order and %3 filter.
    query.prepare(QStringLiteral("SELECT AUTOINC FROM %1 WHERE DateTimeStr>=? AND DateTimeStr<=?%3 ORDER BY %2")
                      .arg(KindInfo(kind_).Table, order, SetFilter()));
    query.addBindValue(lower);
    query.addBindValue(upper);
    for (const QVariant& value : SetFilterValues())
        query.addBindValue(value);
    if (!query.exec()) {
        lastError_ = query.lastError().text();
        return false;
    }
    while (query.next())
        ids_.append(query.value(0).toLongLong());
    return true;
}

QVector<QStringList> ResultQuery::FetchRows(int first, int count) const
{
    QVector<QStringList> rows;
    // Clamps the page: with 10 rows found, first 8 and count 5 give last 10 and two rows; a
    // negative count gives none.
    first = qMax(0, first);
    const int last = qMin(int(ids_.size()), first + qMax(0, count));
    if (first >= last)
        return rows;
    const ResultKindInfo& info = KindInfo(kind_);
    // DateTimeStr, the kind's columns, Station on the server, then AUTOINC: 5 columns give 7
    // fields for a file and 8 on the server.
    const int fields = info.Columns.size() + (HasStation() ? 3 : 2);
    QHash<qint64, QStringList> byId;
    if (IsOpen()) {
        // The page's numbers need not be sorted (Go/NoGo order is by date), so the bounds come
        // from min and max.
        const auto [low, high] = std::minmax_element(ids_.cbegin() + first, ids_.cbegin() + last);
        const qint64 span = *high - *low + 1;
        QSqlQuery query(Database());
        query.setForwardOnly(true);
        const QString columns = QStringLiteral("DateTimeStr,%1%2,AUTOINC")
                                    .arg(info.Columns.join(QLatin1Char(',')),
                                         HasStation() ? QStringLiteral(",Station") : QString());
        // For a page of 2000 rows, ids from 1000 to 8999 give a span of 8000 = 4 x 2000, so a
        // range scan is used; a wider spread uses one placeholder per row.
        if (span <= 4LL * (last - first)) {
            // Rows stored together (the usual case): one walk along the record numbers,
            // keeping only the rows asked for.
            query.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE AUTOINC BETWEEN ? AND ?").arg(columns, info.Table));
            query.addBindValue(*low);
            query.addBindValue(*high);
        } else {
            // The numbers come from the file itself; they are bound all the same.
            QStringList marks(last - first, QStringLiteral("?"));
            query.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE AUTOINC IN (%3)")
                              .arg(columns, info.Table, marks.join(QLatin1Char(','))));
            for (int i = first; i < last; ++i)
                query.addBindValue(ids_[i]);
        }
        QSet<qint64> wanted(ids_.cbegin() + first, ids_.cbegin() + last);
        byId.reserve(last - first);
        if (query.exec()) {
            while (query.next()) {
                // AUTOINC is always the last selected column.
                const qint64 id = query.value(fields - 1).toLongLong();
                // A range scan also returns rows of other pages, other sets or stations, or
                // outside the date range; they are dropped here.
                if (!wanted.contains(id))
                    continue;
                QStringList row;
                row.reserve(fields);
                for (int c = 0; c < fields; ++c)
                    row << query.value(c).toString();
                byId.insert(id, row);
            }
        } else {
            // On failure the error is recorded, but every row is still returned with empty texts.
            lastError_ = query.lastError().text();
        }
    }
    rows.reserve(last - first);
    for (int i = first; i < last; ++i) {
        // The query returns rows in any order, so they are rebuilt in ids_ order; a missing row
        // gets empty texts with only its number in the last field.
        QStringList row = byId.value(ids_[i]);
        if (row.isEmpty()) {
            row = QStringList(fields, QString());
            row.last() = QString::number(ids_[i]);
        }
        rows.append(row);
    }
    return rows;
}

int ResultQuery::CountFoundOf(const QString& ownStation)
{
    // A local file deletes every row found, so the count is just the size.
    if (!server_ || ids_.isEmpty())
        return int(ids_.size());
    QStringList numbers;
    for (qint64 id : std::as_const(ids_))
        numbers << QString::number(id);
    QSqlQuery count(Database());
    count.prepare(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Station=? AND AUTOINC IN (%2)")
                      .arg(KindInfo(kind_).Table, numbers.join(QLatin1Char(','))));
    count.addBindValue(ownStation);
    if (!count.exec() || !count.next()) {
        lastError_ = count.lastError().text();
        return 0;
    }
    return count.value(0).toInt();
}

bool ResultQuery::DeleteFound(const QString& ownStation)
{
    // Nothing found counts as success, and the file is not touched.
    if (ids_.isEmpty())
        return true;
    if (!IsOpen()) {
        lastError_ = QStringLiteral("The result file is not open.");
        return false;
    }
    QSqlDatabase connection = Database();
    // One transaction makes the deletions all or none.
    if (!connection.transaction()) {
        lastError_ = connection.lastError().text();
        return false;
    }
    bool ok = true;
    {
        QSqlQuery del(connection);
        // On the server a station deletes its own rows only.
        ok = del.prepare(server_ ? QStringLiteral("DELETE FROM %1 WHERE AUTOINC=? AND Station=?").arg(KindInfo(kind_).Table)
                                 : QStringLiteral("DELETE FROM %1 WHERE AUTOINC=?").arg(KindInfo(kind_).Table));
        for (qint64 id : std::as_const(ids_)) {
            // The loop stops at the first failed prepare or delete.
            if (!ok)
                break;
            del.bindValue(0, id);
            if (server_)
                del.bindValue(1, ownStation);
            ok = del.exec();
        }
        if (!ok)
            lastError_ = del.lastError().text();
    }
    if (ok && !connection.commit()) {
        lastError_ = connection.lastError().text();
        ok = false;
    }
    if (!ok) {
        // Undoes the deletions already made; ids_ is kept, so the same rows can be tried again.
        connection.rollback();
        return false;
    }
    ids_.clear();
    return true;
}

QString RangeBoundText(const QDate& date, const QString& timeText)
{
    // %.02d pads month and day to two digits (month 3 gives "03") so the texts compare in date
    // order; the year is padded with spaces to width 4.
    return QString::asprintf("%4d-%.02d-%.02d ", date.year(), date.month(), date.day()) + timeText;
}
