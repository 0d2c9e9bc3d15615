#include "results/ResultDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <atomic>

namespace {
std::atomic<int> busyTimeoutMs{2000};

QString NextConnectionName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("taurex_result_%1").arg(++counter);
}
} // namespace

void SetResultBusyTimeout(int milliseconds) { busyTimeoutMs = milliseconds; }
int ResultBusyTimeout() { return busyTimeoutMs; }

QString ResultTableSchema(ResultKind kind)
{
    const ResultKindInfo& info = KindInfo(kind);
    // AUTOINC first, DateTimeStr second (the report reads it by position), every other
    // column text. AUTOINCREMENT keeps numbers of deleted rows from coming back.
    QString sql = QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (AUTOINC INTEGER PRIMARY KEY AUTOINCREMENT, "
                                 "DateTimeStr TEXT NOT NULL").arg(info.Table);
    for (const QString& column : info.Columns)
        sql += QStringLiteral(", %1 TEXT").arg(column);
    return sql + QLatin1Char(')');
}

QString ResultIndexSchema(ResultKind kind)
{
    const QString table = KindInfo(kind).Table;
    return QStringLiteral("CREATE INDEX IF NOT EXISTS %1_DateTimeStr ON %1(DateTimeStr)").arg(table);
}

ResultDatabase::ResultDatabase(ResultKind kind)
    : kind_(kind), connectionName_(NextConnectionName())
{
}

ResultDatabase::~ResultDatabase()
{
    Close();
}

QSqlDatabase ResultDatabase::Database() const
{
    return QSqlDatabase::database(connectionName_, false);
}

bool ResultDatabase::Exec(const QString& statement)
{
    QSqlQuery query(Database());
    if (query.exec(statement))
        return true;
    lastError_ = query.lastError().text();
    return false;
}

bool ResultDatabase::Connect(const QString& path)
{
    Close();
    path_ = path;
    lastError_.clear();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(ResultBusyTimeout()));
        if (!db.open()) {
            lastError_ = db.lastError().text();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(connectionName_);
            return false;
        }
    }
    open_ = true;
    return true;
}

bool ResultDatabase::OpenForWriting(const QString& path)
{
    if (path.isEmpty()) {
        lastError_ = QStringLiteral("no file name");
        return false;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (QFileInfo(path).isDir()) {
        lastError_ = QStringLiteral("%1 is a folder").arg(path);
        return false;
    }
    if (!Connect(path))
        return false;
    // Each committed row must survive a crash or a power cut: full sync on every commit.
    // Writing the version number into the header is a small real write, so a read-only
    // folder, a read-only file or a file locked by another program fails here and not in
    // the middle of a run.
    const bool ok = Exec(QStringLiteral("PRAGMA synchronous=FULL")) && Exec(ResultTableSchema(kind_))
        && Exec(ResultIndexSchema(kind_)) && Exec(QStringLiteral("PRAGMA user_version=1"));
    if (!ok) {
        const QString error = lastError_;
        Close();
        lastError_ = error;
    }
    return ok;
}

bool ResultDatabase::OpenExisting(const QString& path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        Close();
        lastError_ = QStringLiteral("%1 does not exist").arg(path);
        return false;
    }
    if (!Connect(path))
        return false;
    if (!Exec(QStringLiteral("SELECT AUTOINC, DateTimeStr FROM %1 LIMIT 0").arg(KindInfo(kind_).Table))) {
        const QString error = lastError_;
        Close();
        lastError_ = error;
        return false;
    }
    return true;
}

void ResultDatabase::Close()
{
    if (!open_)
        return;
    {
        QSqlDatabase db = Database();
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName_);
    open_ = false;
}
