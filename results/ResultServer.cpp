#include "results/ResultServer.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <atomic>

namespace {
QString Pick(quint8 language, const char* chinese, const char* english)
{
    return language == 0 ? QString::fromUtf8(chinese) : QString::fromUtf8(english);
}

QString NextConnectionName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("taurex_server_%1").arg(++counter);
}

// Serialises schema changes of every program that uses the same database.
constexpr qint64 kSchemaLockKey = 0x7461757265780001LL;

// The statements that bring the tables from version n - 1 to version n (index n - 1).
QStringList SchemaStep(int version)
{
    QStringList statements;
    for (ResultKind kind : {ResultKind::AutoTest, ResultKind::Battery}) {
        const ResultKindInfo& info = KindInfo(kind);
        if (version == 1) {
            QString columns;
            for (const QString& column : info.Columns)
                columns += QStringLiteral(", %1 text").arg(column);
            statements << QStringLiteral(
                "CREATE TABLE IF NOT EXISTS %1 (AUTOINC bigserial PRIMARY KEY, DateTimeStr text NOT NULL%2, "
                "Station text NOT NULL, ResultSet text NOT NULL, SetUid text NOT NULL, LocalId bigint NOT NULL, "
                "UNIQUE (Station, SetUid, LocalId))").arg(info.Table, columns);
        } else if (version == 2) {
            // The query windows pick a result set, a station and a date-time range; rows
            // stored before this version keep an unknown upload time.
            statements << QStringLiteral("CREATE INDEX IF NOT EXISTS %1_SetStationTime ON %1 (ResultSet, Station, DateTimeStr)")
                              .arg(info.Table)
                       << QStringLiteral("ALTER TABLE %1 ADD COLUMN IF NOT EXISTS UploadedAt timestamptz").arg(info.Table)
                       << QStringLiteral("ALTER TABLE %1 ALTER COLUMN UploadedAt SET DEFAULT clock_timestamp()").arg(info.Table);
        }
    }
    return statements;
}
} // namespace

ServerFailure ClassifyServerError(const QString& sqlState, const QString& text)
{
    if (sqlState == QLatin1String("53100"))
        return ServerFailure::DiskFull;
    if (sqlState.startsWith(QLatin1String("28")))
        return ServerFailure::Authentication;
    if (sqlState == QLatin1String("3D000"))
        return ServerFailure::NoDatabase;
    if (sqlState == QLatin1String("42501"))
        return ServerFailure::NoPermission;
    if (sqlState.startsWith(QLatin1String("08")) || sqlState.startsWith(QLatin1String("57P"))
        || sqlState.startsWith(QLatin1String("53")) || sqlState == QLatin1String("57014"))
        return ServerFailure::Unreachable;
    // A failed connection carries no state, only libpq's words.
    const auto has = [&text](const char* words) { return text.contains(QLatin1String(words), Qt::CaseInsensitive); };
    if (has("could not translate host name") || has("Name or service not known"))
        return ServerFailure::UnknownHost;
    if (has("password authentication failed") || has("no password supplied") || has("authentication failed"))
        return ServerFailure::Authentication;
    if (has("does not exist") && has("database"))
        return ServerFailure::NoDatabase;
    if (has("No space left on device") || has("could not extend file"))
        return ServerFailure::DiskFull;
    if (has("Connection refused") || has("timeout") || has("closed the connection") || has("no connection")
        || has("could not connect") || has("terminating connection") || has("starting up") || has("shutting down")
        || has("connection to server") || has("server closed") || has("Broken pipe") || has("connection reset"))
        return ServerFailure::Unreachable;
    return ServerFailure::Other;
}

QString ServerFailureText(ServerFailure failure, const QString& detail, quint8 language)
{
    QString text;
    switch (failure) {
    case ServerFailure::None:
        return {};
    case ServerFailure::NotConfigured:
        text = Pick(language, "结果服务器的设置不完整。", "The result server settings are incomplete.");
        break;
    case ServerFailure::NoDriver:
        text = Pick(language, "未安装 PostgreSQL 数据库驱动（libqt6sql6-psql）。",
                    "The PostgreSQL driver of Qt SQL (libqt6sql6-psql) is not installed.");
        break;
    case ServerFailure::UnknownHost:
        text = Pick(language, "找不到结果服务器的主机名。", "The host name of the result server is unknown.");
        break;
    case ServerFailure::Unreachable:
        text = Pick(language, "无法连接结果服务器（服务器未运行、正在重启或网络不通）。",
                    "The result server cannot be reached (not running, restarting or no network).");
        break;
    case ServerFailure::Authentication:
        text = Pick(language, "结果服务器拒绝了用户名或密码（密码取自 PGPASSWORD、PGPASSFILE 或 ~/.pgpass）。",
                    "The result server refused the user name or password (the password comes from PGPASSWORD, "
                    "PGPASSFILE or ~/.pgpass).");
        break;
    case ServerFailure::NoDatabase:
        text = Pick(language, "结果服务器上没有这个数据库。", "The database does not exist on the result server.");
        break;
    case ServerFailure::NoPermission:
        text = Pick(language, "该用户无权在结果服务器上建立或写入结果表。",
                    "The user may not create or write the result tables on the server.");
        break;
    case ServerFailure::DiskFull:
        text = Pick(language, "结果服务器的磁盘已满。", "The disk of the result server is full.");
        break;
    case ServerFailure::SchemaTooNew:
        text = Pick(language, "服务器上的结果表属于更新版本的程序，本程序不写入。",
                    "The result tables on the server belong to a newer program version; this program does not write to them.");
        break;
    case ServerFailure::Other:
        text = Pick(language, "结果服务器报告错误。", "The result server reported an error.");
        break;
    }
    const QString words = detail.trimmed();
    if (!words.isEmpty())
        text += QLatin1Char('\n') + words;
    return text;
}

ResultServer::ResultServer(const ResultStoreSettings& settings, int connectTimeout)
    : settings_(settings), connectTimeout_(qMax(2, connectTimeout)), connectionName_(NextConnectionName())
{
}

ResultServer::~ResultServer()
{
    Close();
}

QSqlDatabase ResultServer::Database() const
{
    return QSqlDatabase::database(connectionName_, false);
}

bool ResultServer::Fail(ServerFailure failure, const QString& text)
{
    failure_ = failure;
    lastError_ = text;
    return false;
}

bool ResultServer::FailFromError(const QSqlError& error)
{
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    return Fail(ClassifyServerError(error.nativeErrorCode(), error.text()), text);
}

bool ResultServer::Open(bool ensureSchema)
{
    Close();
    failure_ = ServerFailure::None;
    lastError_.clear();
    if (!ResultStoreSettingsProblem(settings_, 1).isEmpty())
        return Fail(ServerFailure::NotConfigured, ResultStoreSettingsProblem(settings_, 1));
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
        return Fail(ServerFailure::NoDriver, QString());
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName_);
        db.setHostName(settings_.Host);
        db.setPort(settings_.Port);
        db.setDatabaseName(settings_.Database);
        db.setUserName(settings_.User);
        // No password here: libpq reads PGPASSWORD, PGPASSFILE or ~/.pgpass itself. A
        // vanished server must not hold the uploader for long.
        db.setConnectOptions(QStringLiteral("connect_timeout=%1;application_name=taurex;"
                                            "options='-c statement_timeout=20000'").arg(connectTimeout_));
        ok = db.open();
        if (!ok)
            FailFromError(db.lastError());
    }
    if (!ok) {
        QSqlDatabase::removeDatabase(connectionName_);
        return false;
    }
    open_ = true;
    if (ensureSchema && !UpgradeSchema()) {
        const ServerFailure failure = failure_;
        const QString error = lastError_;
        Close();
        return Fail(failure, error);
    }
    return true;
}

void ResultServer::Close()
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

QString ResultServer::ProblemText(quint8 language) const
{
    return ServerFailureText(failure_, lastError_, language);
}

bool ResultServer::ExecAll(const QStringList& statements)
{
    QSqlQuery query(Database());
    for (const QString& statement : statements) {
        if (!query.exec(statement))
            return FailFromError(query.lastError());
    }
    return true;
}

int ResultServer::SchemaVersion()
{
    if (!open_)
        return -1;
    QSqlQuery query(Database());
    if (!query.exec(QStringLiteral("SELECT to_regclass('taurexresultschema') IS NOT NULL")) || !query.next()) {
        FailFromError(query.lastError());
        return -1;
    }
    if (!query.value(0).toBool())
        return 0;
    if (!query.exec(QStringLiteral("SELECT max(Version) FROM TaurexResultSchema"))) {
        FailFromError(query.lastError());
        return -1;
    }
    return query.next() ? query.value(0).toInt() : 0;
}

bool ResultServer::UpgradeSchema(int target)
{
    if (!open_)
        return Fail(ServerFailure::Unreachable, QStringLiteral("not connected"));
    target = qBound(1, target, CurrentSchemaVersion);
    QSqlDatabase db = Database();
    // Most starts find the tables current: a read without a lock says so.
    const int seen = SchemaVersion();
    if (seen < 0)
        return false;
    if (seen > CurrentSchemaVersion)
        return Fail(ServerFailure::SchemaTooNew, QStringLiteral("server version %1, program version %2")
                                                     .arg(seen).arg(CurrentSchemaVersion));
    if (seen >= target)
        return true;
    if (!db.transaction())
        return FailFromError(db.lastError());
    bool ok = ExecAll({QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kSchemaLockKey),
                       QStringLiteral("CREATE TABLE IF NOT EXISTS TaurexResultSchema (Version integer NOT NULL)")});
    int version = ok ? SchemaVersion() : -1;
    ok = ok && version >= 0;
    if (ok && version > CurrentSchemaVersion) {
        ok = Fail(ServerFailure::SchemaTooNew, QStringLiteral("server version %1, program version %2")
                                                   .arg(version).arg(CurrentSchemaVersion));
    }
    for (int step = version + 1; ok && step <= target; ++step)
        ok = ExecAll(SchemaStep(step));
    if (ok && version < target) {
        QSqlQuery set(db);
        ok = set.exec(QStringLiteral("DELETE FROM TaurexResultSchema"));
        ok = ok && set.prepare(QStringLiteral("INSERT INTO TaurexResultSchema (Version) VALUES (?)"));
        set.addBindValue(target);
        ok = ok && set.exec();
        if (!ok)
            FailFromError(set.lastError());
    }
    if (ok && !db.commit())
        ok = FailFromError(db.lastError());
    if (!ok)
        db.rollback();
    return ok;
}

bool ResultServer::StoreRows(ResultKind kind, const QString& setName, const QString& setUid,
                             const QVector<UploadRow>& rows, int* inserted)
{
    if (inserted)
        *inserted = 0;
    if (!open_)
        return Fail(ServerFailure::Unreachable, QStringLiteral("not connected"));
    if (rows.isEmpty())
        return true;
    const ResultKindInfo& info = KindInfo(kind);
    const int valueCount = info.Columns.size() + 1;
    QSqlDatabase db = Database();
    if (!db.transaction())
        return FailFromError(db.lastError());
    QStringList marks(valueCount + 4, QStringLiteral("?"));
    const QString statement = QStringLiteral("INSERT INTO %1 (DateTimeStr,%2,Station,ResultSet,SetUid,LocalId) VALUES (%3) "
                                             "ON CONFLICT (Station, SetUid, LocalId) DO NOTHING")
                                  .arg(info.Table, info.Columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    bool ok = true;
    int added = 0;
    {
        QSqlQuery insert(db);
        ok = insert.prepare(statement);
        for (const UploadRow& row : rows) {
            if (!ok)
                break;
            for (int i = 0; i < valueCount; ++i)
                insert.bindValue(i, row.Values.value(i));
            insert.bindValue(valueCount, row.Station);
            insert.bindValue(valueCount + 1, setName);
            insert.bindValue(valueCount + 2, setUid);
            insert.bindValue(valueCount + 3, row.LocalId);
            ok = insert.exec();
            if (ok)
                added += qMax(0, insert.numRowsAffected());
        }
        if (!ok) {
            FailFromError(insert.lastError());
            // Rolled back while the statement still exists, so that freeing it afterwards
            // is not refused by the aborted transaction.
            db.rollback();
            return false;
        }
    }
    if (!db.commit()) {
        FailFromError(db.lastError());
        db.rollback();
        return false;
    }
    if (inserted)
        *inserted = added;
    return true;
}

QStringList ResultServer::ResultSetNames(ResultKind kind, const QString& station)
{
    QStringList names;
    if (!open_)
        return names;
    QSqlQuery query(Database());
    query.setForwardOnly(true);
    if (station.isEmpty()) {
        query.prepare(QStringLiteral("SELECT DISTINCT ResultSet FROM %1 ORDER BY 1").arg(KindInfo(kind).Table));
    } else {
        query.prepare(QStringLiteral("SELECT DISTINCT ResultSet FROM %1 WHERE Station=? ORDER BY 1").arg(KindInfo(kind).Table));
        query.addBindValue(station);
    }
    if (!query.exec()) {
        FailFromError(query.lastError());
        return names;
    }
    while (query.next())
        names << query.value(0).toString();
    return names;
}

QStringList ResultServer::Stations(ResultKind kind)
{
    QStringList names;
    if (!open_)
        return names;
    QSqlQuery query(Database());
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT DISTINCT Station FROM %1 ORDER BY 1").arg(KindInfo(kind).Table))) {
        FailFromError(query.lastError());
        return names;
    }
    while (query.next())
        names << query.value(0).toString();
    return names;
}

ConnectionCheck TestResultServerConnection(const ResultStoreSettings& settings, quint8 language)
{
    ConnectionCheck check;
    const QString problem = ResultStoreSettingsProblem(settings, language);
    if (!settings.UsesServer()) {
        check.Ok = true;
        check.Message = Pick(language, "结果保存在本机文件中，无需连接服务器。",
                             "Results are kept in local files; no server is needed.");
        return check;
    }
    if (!problem.isEmpty()) {
        check.Message = problem;
        return check;
    }
    ResultServer server(settings);
    if (!server.Open(true)) {
        check.Message = server.ProblemText(language);
        return check;
    }
    check.Ok = true;
    check.Message = Pick(language, "连接成功：结果表已就绪（版本 %1）。", "Connected: the result tables are ready (version %1).")
                        .arg(server.SchemaVersion());
    return check;
}
