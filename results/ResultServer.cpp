#include "results/ResultServer.h"

#include "results/ServerCallWatch.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QTimeZone>
#include <algorithm>
#include <atomic>
#include <libpq-fe.h>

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

// A value of libpq's connection string in quotes (a path may hold blanks or quotes).
QString ConnectionValue(const QString& value)
{
    QString quoted = value;
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// Serialises schema changes of every program that uses the same database.
constexpr qint64 kSchemaLockKey = 0x7461757265780001LL;

// A number as the program stores it ("12.0010", "-0.500", "1e-3"); anything else has no
// number (NULL), never a refused row.
constexpr char kNumberPattern[] = "^[-+]?([0-9]+[.]?[0-9]*|[.][0-9]+)([eE][-+]?[0-9]+)?$";

// The text columns of a kind that hold numbers.
QStringList NumberColumns(ResultKind kind)
{
    if (kind == ResultKind::AutoTest)
        return {QStringLiteral("SetValue"), QStringLiteral("RealValue"), QStringLiteral("MaxValue"),
                QStringLiteral("MinValue"), QStringLiteral("Delay")};
    return {QStringLiteral("ReadVoltage"), QStringLiteral("ReadCurrent"), QStringLiteral("Capacity")};
}

// The views for people and report tools, in lower-case words.
QStringList ResultViewStatements()
{
    return {
        QStringLiteral(
            "CREATE OR REPLACE VIEW gonogo_results AS SELECT AUTOINC AS id, RunId AS run_id, MeasuredAt AS measured_at, "
            "Station AS station, LoadName AS load_name, Serial AS serial, ResultSet AS result_set, TestMode AS test_mode, "
            "SetValueNum AS set_value, TestOption AS measured_item, RealValueNum AS real_value, MaxValueNum AS max_value, "
            "MinValueNum AS min_value, DelayNum AS delay_s, Pass = 'Pass' AS passed, RealValue AS real_value_text, "
            "DateTimeStr AS local_time FROM TestGoNG"),
        QStringLiteral(
            "CREATE OR REPLACE VIEW gonogo_runs AS SELECT run_id, min(measured_at) AS measured_at, station, "
            "max(load_name) AS load_name, max(serial) AS serial, result_set, count(*) AS steps, "
            "count(*) FILTER (WHERE NOT passed) AS failed_steps, "
            "CASE WHEN bool_and(coalesce(passed, false)) THEN 'Pass' ELSE 'Fail' END AS verdict "
            "FROM gonogo_results GROUP BY run_id, station, result_set"),
        // A battery log holds no run marker: a run starts where the capacity falls back or
        // the samples pause for more than five minutes.
        QStringLiteral(
            "CREATE OR REPLACE VIEW battery_log AS SELECT id, md5(station || chr(31) || set_uid || chr(31) || "
            "sum(starts) OVER (PARTITION BY station, set_uid ORDER BY local_id))::uuid AS run_id, measured_at, station, "
            "load_name, serial, result_set, voltage, current_a, capacity_ah, local_time FROM ("
            "SELECT AUTOINC AS id, LocalId AS local_id, SetUid AS set_uid, MeasuredAt AS measured_at, Station AS station, "
            "LoadName AS load_name, Serial AS serial, ResultSet AS result_set, ReadVoltageNum AS voltage, "
            "ReadCurrentNum AS current_a, CapacityNum AS capacity_ah, DateTimeStr AS local_time, "
            "CASE WHEN lag(CapacityNum) OVER w IS NULL OR CapacityNum < lag(CapacityNum) OVER w "
            "OR MeasuredAt - lag(MeasuredAt) OVER w > interval '5 minutes' THEN 1 ELSE 0 END AS starts "
            "FROM TestBattery WINDOW w AS (PARTITION BY Station, SetUid ORDER BY LocalId)) AS samples"),
        QStringLiteral(
            "CREATE OR REPLACE VIEW battery_runs AS SELECT run_id, station, max(load_name) AS load_name, "
            "max(serial) AS serial, result_set, min(measured_at) AS started_at, max(measured_at) AS ended_at, "
            "count(*) AS samples, max(capacity_ah) AS capacity_ah, "
            "(array_agg(voltage ORDER BY id DESC))[1] AS end_voltage, NULL::text AS end_reason "
            "FROM battery_log GROUP BY run_id, station, result_set")};
}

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
        } else if (version == 3) {
            // Columns people and report tools can compute with: the measured moment with
            // its zone, the numbers as numbers (the texts as shown stay beside them), the
            // load and the unit tested. Rows of older versions get them in place.
            statements << QStringLiteral("ALTER TABLE %1 ADD COLUMN IF NOT EXISTS MeasuredAt timestamptz, "
                                         "ADD COLUMN IF NOT EXISTS LoadName text, ADD COLUMN IF NOT EXISTS Serial text")
                              .arg(info.Table);
            for (const QString& column : NumberColumns(kind))
                statements << QStringLiteral("ALTER TABLE %1 ADD COLUMN IF NOT EXISTS %2Num double precision "
                                             "GENERATED ALWAYS AS (CASE WHEN %2 ~ '%3' THEN %2::double precision END) STORED")
                                  .arg(info.Table, column, QLatin1String(kNumberPattern));
            // The date-time text is the station's wall clock; the station sets its own zone
            // for its session, so the server turns the text into a moment as it is stored.
            // Rows stored before this version take the zone of the station that upgrades.
            statements << QStringLiteral("UPDATE %1 SET MeasuredAt = taurex_moment(DateTimeStr) WHERE MeasuredAt IS NULL").arg(info.Table)
                       << QStringLiteral("DROP TRIGGER IF EXISTS %1_MeasuredAt ON %1").arg(info.Table)
                       << QStringLiteral("CREATE TRIGGER %1_MeasuredAt BEFORE INSERT ON %1 FOR EACH ROW "
                                         "EXECUTE FUNCTION taurex_set_measured_at()").arg(info.Table)
                       << QStringLiteral("CREATE INDEX IF NOT EXISTS %1_StationMeasured ON %1 (Station, MeasuredAt)").arg(info.Table)
                       << QStringLiteral("CREATE INDEX IF NOT EXISTS %1_Measured ON %1 (MeasuredAt)").arg(info.Table);
            if (kind == ResultKind::AutoTest) {
                // All steps of a Go/NoGo run share their station, file and date-time.
                statements << QStringLiteral("ALTER TABLE %1 ADD COLUMN IF NOT EXISTS RunId uuid GENERATED ALWAYS AS "
                                             "(md5(Station || chr(31) || SetUid || chr(31) || DateTimeStr)::uuid) STORED")
                                  .arg(info.Table);
            }
        }
    }
    if (version == 3) {
        statements.prepend(QStringLiteral(
            "CREATE OR REPLACE FUNCTION taurex_set_measured_at() RETURNS trigger LANGUAGE plpgsql AS $$ "
            "BEGIN IF NEW.MeasuredAt IS NULL THEN NEW.MeasuredAt := taurex_moment(NEW.DateTimeStr); END IF; "
            "RETURN NEW; END $$"));
        statements.prepend(QStringLiteral(
            "CREATE OR REPLACE FUNCTION taurex_moment(wall text) RETURNS timestamptz LANGUAGE plpgsql STABLE AS $$ "
            "BEGIN IF wall ~ '^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}$' THEN "
            "RETURN wall::timestamp::timestamptz; END IF; RETURN NULL; "
            "EXCEPTION WHEN others THEN RETURN NULL; END $$"));
        statements << ResultViewStatements();
    }
    return statements;
}
} // namespace

bool IsRowRefusal(const QString& sqlState)
{
    // Data exceptions, integrity constraints, a statement the row's text made invalid,
    // and a value too large for an index.
    return sqlState.startsWith(QLatin1String("22")) || sqlState.startsWith(QLatin1String("23"))
        || sqlState == QLatin1String("42601") || sqlState == QLatin1String("42804") || sqlState == QLatin1String("54000");
}

ServerFailure ClassifyServerError(const QString& sqlState, const QString& text)
{
    // The server's statement time-out (57014) and a lock it could not get in time.
    if (sqlState == QLatin1String("57014") || sqlState == QLatin1String("55P03"))
        return ServerFailure::TimedOut;
    if (sqlState == QLatin1String("53100"))
        return ServerFailure::DiskFull;
    if (sqlState.startsWith(QLatin1String("28")))
        return ServerFailure::Authentication;
    if (sqlState == QLatin1String("3D000"))
        return ServerFailure::NoDatabase;
    if (sqlState == QLatin1String("42501"))
        return ServerFailure::NoPermission;
    if (sqlState.startsWith(QLatin1String("08")) || sqlState.startsWith(QLatin1String("57P"))
        || sqlState.startsWith(QLatin1String("53")))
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
    case ServerFailure::TimedOut:
        text = Pick(language, "结果服务器没有及时应答（超时）。", "The result server did not answer in time (time-out).");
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

ResultServer::ResultServer(const ResultStoreSettings& settings, int connectTimeout, std::shared_ptr<ServerCallWatch> watch)
    : settings_(settings)
    , connectTimeout_(qMax(2, connectTimeout))
    , watch_(watch ? std::move(watch) : std::make_shared<ServerCallWatch>())
    , connectionName_(NextConnectionName())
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
    lastState_.clear();
    return false;
}

bool ResultServer::FailFromError(const QSqlError& error)
{
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    const QString state = error.nativeErrorCode();
    // The state says what happened where the words may not (a time-out, a refused row).
    const bool showState = !state.isEmpty() && !text.contains(state);
    Fail(ClassifyServerError(state, error.text()), showState ? QStringLiteral("%1 (SQL state %2)").arg(text, state) : text);
    lastState_ = state;
    return false;
}

template <typename Call>
bool ResultServer::Bounded(Call call)
{
    if (!open_)
        return Fail(ServerFailure::Unreachable, QStringLiteral("not connected"));
    if (!watch_->Arm(StatementBoundMs))
        return Fail(ServerFailure::TimedOut, QStringLiteral("the upload was stopped"));
    const bool ok = call();
    if (watch_->Disarm()) {
        // The socket is shut: this connection is done for (closed when the server object
        // goes, after the queries that still refer to it).
        open_ = false;
        return Fail(ServerFailure::TimedOut, watch_->Aborted() ? QStringLiteral("no answer before the upload had to stop")
                                                               : QStringLiteral("no answer within %1 s").arg(StatementBoundMs / 1000));
    }
    return ok;
}

bool ResultServer::Exec(QSqlQuery& query, const QString& statement)
{
    return Bounded([&] { return query.exec(statement) || FailFromError(query.lastError()); });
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
    if (watch_->Aborted())
        return Fail(ServerFailure::TimedOut, QStringLiteral("the upload was stopped"));
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName_);
        db.setHostName(settings_.Host);
        db.setPort(settings_.Port);
        db.setDatabaseName(settings_.Database);
        db.setUserName(settings_.User);
        // No password here: libpq reads PGPASSWORD, PGPASSFILE or ~/.pgpass itself. A
        // vanished server must not hold the uploader for long: the connection attempt is
        // bounded, the server ends a statement after 20 s, and the socket gives up when
        // the other end stops acknowledging (user time-out) or answering keepalives. The
        // server's notices (an upgrade step finding its work done) stay off stderr.
        QString options = QStringLiteral("connect_timeout=%1;application_name=taurex;"
                                         "keepalives=1;keepalives_idle=10;keepalives_interval=3;keepalives_count=3;"
                                         "tcp_user_timeout=15000;options='-c statement_timeout=20000 -c client_min_messages=warning';sslmode=%2")
                              .arg(connectTimeout_)
                              .arg(settings_.SslMode);
        if (!settings_.SslRootCert.isEmpty())
            options += QStringLiteral(";sslrootcert=") + ConnectionValue(settings_.SslRootCert);
        db.setConnectOptions(options);
        ok = db.open();
        if (!ok) {
            FailFromError(db.lastError());
        } else {
            const QVariant handle = db.driver()->handle();
            // Qt names the type after libpq's struct ("pg_conn*") or its typedef.
            if (handle.isValid() && (qstrcmp(handle.typeName(), "pg_conn*") == 0 || qstrcmp(handle.typeName(), "PGconn*") == 0))
                connection_ = *static_cast<PGconn* const*>(handle.data());
        }
    }
    if (!ok) {
        QSqlDatabase::removeDatabase(connectionName_);
        return false;
    }
    watch_->Attach(connection_ ? PQsocket(static_cast<PGconn*>(connection_)) : -1);
    open_ = true;
    registered_ = true;
    // The server turns the stored date-time texts (this station's wall clock) into moments
    // in the session's zone: this station's own. A zone the server does not know leaves
    // the server's default.
    const QString zone = QString::fromUtf8(QTimeZone::systemTimeZoneId());
    static const QRegularExpression zoneName(QStringLiteral("^[A-Za-z0-9_/+-]+$"));
    if (zoneName.match(zone).hasMatch()) {
        QSqlQuery setZone(Database());
        if (!Exec(setZone, QStringLiteral("SET TIME ZONE '%1'").arg(zone))) {
            if (!open_)
                return false;
            failure_ = ServerFailure::None;
            lastError_.clear();
        }
    }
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
    if (!registered_)
        return;
    {
        QSqlDatabase db = Database();
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName_);
    open_ = false;
    registered_ = false;
    connection_ = nullptr;
    watch_->Attach(-1);
}

bool ResultServer::Ping()
{
    QSqlQuery query(Database());
    return Exec(query, QStringLiteral("SELECT 1"));
}

bool ResultServer::Encrypted() const
{
    return open_ && connection_ && PQsslInUse(static_cast<PGconn*>(connection_)) == 1;
}

QString ResultServer::ProblemText(quint8 language) const
{
    return ServerFailureText(failure_, lastError_, language);
}

bool ResultServer::ExecAll(const QStringList& statements)
{
    QSqlQuery query(Database());
    for (const QString& statement : statements) {
        if (!Exec(query, statement))
            return false;
    }
    return true;
}

int ResultServer::SchemaVersion()
{
    if (!open_)
        return -1;
    QSqlQuery query(Database());
    if (!Exec(query, QStringLiteral("SELECT to_regclass('taurexresultschema') IS NOT NULL")))
        return -1;
    if (!query.next()) {
        FailFromError(query.lastError());
        return -1;
    }
    if (!query.value(0).toBool())
        return 0;
    if (!Exec(query, QStringLiteral("SELECT max(Version) FROM TaurexResultSchema")))
        return -1;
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
    if (!Bounded([&] { return db.transaction() || FailFromError(db.lastError()); }))
        return false;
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
    if (ok && version < target)
        ok = ExecAll({QStringLiteral("DELETE FROM TaurexResultSchema"),
                      QStringLiteral("INSERT INTO TaurexResultSchema (Version) VALUES (%1)").arg(target)});
    if (ok)
        ok = Bounded([&] { return db.commit() || FailFromError(db.lastError()); });
    if (!ok && open_)
        Bounded([&] { return db.rollback(); });
    return ok;
}

namespace {
// The literal of a text for a statement, escaped by the driver of the connection.
QString TextLiteral(const QSqlDriver* driver, const QString& text)
{
    QSqlField field(QString(), QMetaType(QMetaType::QString));
    field.setValue(text);
    return driver->formatValue(field);
}

QString RowKey(const QString& station, const QString& setUid, qint64 localId)
{
    return station + QChar(0x1f) + setUid + QChar(0x1f) + QString::number(localId);
}
} // namespace

bool ResultServer::InsertRows(ResultKind kind, const QString& setName, const QVector<UploadRow>& rows,
                              QVector<qint64>* inserted)
{
    // One statement for the whole batch (one round trip); RETURNING names the rows that
    // were new, so that the others can be compared with what the server holds.
    const ResultKindInfo& info = KindInfo(kind);
    const int valueCount = info.Columns.size() + 1;
    QSqlDatabase db = Database();
    const QSqlDriver* driver = db.driver();
    const QString name = TextLiteral(driver, setName);
    // The serial number is named only when a row has one, so that rows without go to the
    // tables of any version.
    const bool withSerial = std::any_of(rows.cbegin(), rows.cend(), [](const UploadRow& row) { return !row.Serial.isEmpty(); });
    QStringList tuples;
    tuples.reserve(rows.size());
    for (const UploadRow& row : rows) {
        QStringList values;
        for (int i = 0; i < valueCount; ++i)
            values << TextLiteral(driver, row.Values.value(i));
        values << TextLiteral(driver, row.Station) << name << TextLiteral(driver, row.SetUid) << QString::number(row.LocalId);
        if (withSerial)
            values << (row.Serial.isEmpty() ? QStringLiteral("NULL") : TextLiteral(driver, row.Serial));
        tuples << QLatin1Char('(') + values.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    const QString statement = QStringLiteral("INSERT INTO %1 (DateTimeStr,%2,Station,ResultSet,SetUid,LocalId%4) VALUES %3 "
                                             "ON CONFLICT (Station, SetUid, LocalId) DO NOTHING RETURNING LocalId, Station, SetUid")
                                  .arg(info.Table, info.Columns.join(QLatin1Char(',')), tuples.join(QLatin1Char(',')),
                                       withSerial ? QStringLiteral(",Serial") : QString());
    QSqlQuery insert(db);
    insert.setForwardOnly(true);
    if (!Exec(insert, statement))
        return false;
    while (insert.next())
        *inserted << insert.value(0).toLongLong();
    return true;
}

bool ResultServer::FindClashes(ResultKind kind, const QVector<UploadRow>& rows, const QVector<qint64>& inserted,
                               StoredRows* outcome)
{
    // Rows the server did not take already had their key there: the same content means a
    // row sent again (done); other content is a clash that must not be dropped.
    QVector<const UploadRow*> taken;
    const QSet<qint64> fresh(inserted.cbegin(), inserted.cend());
    for (const UploadRow& row : rows) {
        if (fresh.contains(row.LocalId))
            outcome->Done << row.LocalId;
        else
            taken << &row;
    }
    outcome->Inserted += int(inserted.size());
    if (taken.isEmpty())
        return true;
    const ResultKindInfo& info = KindInfo(kind);
    QSqlDatabase db = Database();
    const QSqlDriver* driver = db.driver();
    QStringList keys;
    for (const UploadRow* row : taken)
        keys << QStringLiteral("(%1,%2,%3)").arg(TextLiteral(driver, row->Station), TextLiteral(driver, row->SetUid))
                    .arg(row->LocalId);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!Exec(query, QStringLiteral("SELECT Station, SetUid, LocalId, DateTimeStr, %1 FROM %2 WHERE (Station, SetUid, LocalId) IN (%3)")
                         .arg(info.Columns.join(QLatin1Char(',')), info.Table, keys.join(QLatin1Char(',')))))
        return false;
    QHash<QString, QStringList> held;
    while (query.next()) {
        QStringList values;
        for (int i = 0; i <= info.Columns.size(); ++i)
            values << query.value(3 + i).toString();
        held.insert(RowKey(query.value(0).toString(), query.value(1).toString(), query.value(2).toLongLong()), values);
    }
    for (const UploadRow* row : taken) {
        const auto found = held.constFind(RowKey(row->Station, row->SetUid, row->LocalId));
        if (found != held.constEnd() && *found == row->Values)
            outcome->Done << row->LocalId;
        else
            outcome->Clashing << row->LocalId;
    }
    return true;
}

bool ResultServer::FindRefusals(ResultKind kind, const QString& setName, const QVector<UploadRow>& rows,
                                QVector<QPair<qint64, QString>>* refused)
{
    // Each row tried alone under a savepoint of a transaction that is rolled back at the
    // end: only the server's answers are kept.
    QSqlDatabase db = Database();
    if (!Bounded([&] { return db.transaction() || FailFromError(db.lastError()); }))
        return false;
    QSqlQuery savepoint(db);
    bool ok = true;
    for (const UploadRow& row : rows) {
        QVector<qint64> ignored;
        ok = Exec(savepoint, QStringLiteral("SAVEPOINT taurex_row"));
        if (!ok)
            break;
        if (!InsertRows(kind, setName, {row}, &ignored)) {
            if (!open_ || !IsRowRefusal(lastState_)) {
                ok = false;
                break;
            }
            refused->append({row.LocalId, lastError_});
        }
        ok = Exec(savepoint, QStringLiteral("ROLLBACK TO SAVEPOINT taurex_row"));
        if (!ok)
            break;
    }
    const ServerFailure failure = failure_;
    const QString error = lastError_;
    if (open_)
        Bounded([&] { return db.rollback(); });
    return ok || Fail(failure, error);
}

bool ResultServer::StoreRows(ResultKind kind, const QString& setName, const QVector<UploadRow>& rows, StoredRows* outcome)
{
    StoredRows own;
    StoredRows& result = outcome ? *outcome : own;
    result = StoredRows{};
    if (!open_)
        return Fail(ServerFailure::Unreachable, QStringLiteral("not connected"));
    if (rows.isEmpty())
        return true;
    QVector<qint64> inserted;
    if (InsertRows(kind, setName, rows, &inserted))
        return FindClashes(kind, rows, inserted, &result);
    if (!open_ || !IsRowRefusal(lastState_))
        return false;
    // The server refused the batch for the data of some row: those rows are found one by
    // one and set aside, and the others go in one statement as before.
    if (!FindRefusals(kind, setName, rows, &result.Refused))
        return false;
    QVector<UploadRow> kept;
    for (const UploadRow& row : rows)
        if (std::none_of(result.Refused.cbegin(), result.Refused.cend(), [&row](const auto& r) { return r.first == row.LocalId; }))
            kept << row;
    if (kept.isEmpty())
        return true;
    return InsertRows(kind, setName, kept, &inserted) && FindClashes(kind, kept, inserted, &result);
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
    if (!Bounded([&] { return query.exec() || FailFromError(query.lastError()); }))
        return names;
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
    if (!Exec(query, QStringLiteral("SELECT DISTINCT Station FROM %1 ORDER BY 1").arg(KindInfo(kind).Table)))
        return names;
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
