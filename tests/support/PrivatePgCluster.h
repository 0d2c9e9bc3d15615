#pragma once
// A PostgreSQL cluster of its own for tests and benchmarks: initdb into a temporary
// folder, the server on a free loopback port with its socket in that folder, password
// authentication, and stopped (and removed) when the object goes. PostgreSQL refuses to
// run as the super-user, so under root the cluster belongs to "nobody" and its programs
// run through runuser. Stop() and Start() again keep the data, for outages.

#include <QDir>
#include <QSqlRecord>
#include <QVector>
#include <algorithm>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <atomic>
#include <arpa/inet.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

class PrivatePgCluster {
public:
    static constexpr const char* User = "taurex_test";
    static constexpr const char* Password = "bench-and-test secret";

    ~PrivatePgCluster()
    {
        if (running_)
            Stop();
    }

    // Server settings added to the command line ("-c ssl=on …"); before Create.
    void SetServerOptions(const QString& options) { extraOptions_ = options; }

    // Gives a file made for the server to the user the server runs as (a key file must be
    // its own and unreadable to others).
    static bool GiveToServer(const QString& path, mode_t mode)
    {
        if (::chmod(QFile::encodeName(path).constData(), mode) != 0)
            return false;
        if (::geteuid() != 0)
            return true;
        const passwd* nobody = ::getpwnam("nobody");
        return nobody && ::chown(QFile::encodeName(path).constData(), nobody->pw_uid, nobody->pw_gid) == 0;
    }

    // Makes and starts the cluster; false with the reason.
    bool Create(QString* error)
    {
        bin_ = FindBinaries();
        if (bin_.isEmpty())
            return Fail(error, QStringLiteral("PostgreSQL server programs not found (scripts/install-deps.sh installs them)"));
        if (!dir_.isValid())
            return Fail(error, QStringLiteral("no temporary folder"));
        ::chmod(QFile::encodeName(dir_.path()).constData(), 0755);
        const QString pwfile = dir_.filePath(QStringLiteral("pw"));
        {
            QFile file(pwfile);
            if (!file.open(QIODevice::WriteOnly))
                return Fail(error, file.errorString());
            file.write(QByteArray(Password) + '\n');
        }
        if (::geteuid() == 0) {
            const passwd* nobody = ::getpwnam("nobody");
            if (!nobody)
                return Fail(error, QStringLiteral("no user nobody"));
            for (const QString& path : {dir_.path(), pwfile})
                if (::chown(QFile::encodeName(path).constData(), nobody->pw_uid, nobody->pw_gid) != 0)
                    return Fail(error, QStringLiteral("cannot give %1 to nobody").arg(path));
        }
        QString output;
        if (!Run(QStringLiteral("initdb"), {QStringLiteral("-D"), DataDir(), QStringLiteral("-U"), QString::fromLatin1(User),
                                             QStringLiteral("--pwfile=") + pwfile, QStringLiteral("-A"), QStringLiteral("scram-sha-256"),
                                             QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--no-sync"),
                                             QStringLiteral("--locale=C")},
                 &output))
            return Fail(error, QStringLiteral("initdb failed: ") + output);
        // Another program may take the free port before the server does: try a few.
        for (int attempt = 0; attempt < 3; ++attempt) {
            port_ = FreePort();
            if (Start(error))
                return true;
        }
        return false;
    }

    bool Start(QString* error = nullptr)
    {
        const QString options = QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off "
                                               "-c synchronous_commit=off -c full_page_writes=off")
                                    .arg(port_).arg(dir_.path())
                                + (extraOptions_.isEmpty() ? QString() : QLatin1Char(' ') + extraOptions_);
        QString output;
        if (!Run(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), DataDir(), QStringLiteral("-l"), dir_.filePath(QStringLiteral("log")),
                                             QStringLiteral("-o"), options, QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"),
                                             QStringLiteral("start")},
                 &output))
            return Fail(error, QStringLiteral("pg_ctl start failed: ") + output + LogTail());
        running_ = true;
        return true;
    }

    // Fast shutdown: connections are cut as when a server goes down for maintenance.
    bool Stop()
    {
        QString output;
        const bool ok = Run(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), DataDir(), QStringLiteral("-m"), QStringLiteral("fast"),
                                                       QStringLiteral("-w"), QStringLiteral("stop")},
                            &output);
        running_ = false;
        return ok;
    }

    bool Running() const { return running_; }
    int Port() const { return port_; }

    // Runs statements as the cluster's super-user on a database; false with the error.
    bool Exec(const QString& database, const QStringList& statements, QString* error = nullptr)
    {
        bool ok = true;
        WithConnection(database, [&](QSqlDatabase& db) {
            QSqlQuery q(db);
            for (const QString& s : statements) {
                if (!q.exec(s)) {
                    ok = false;
                    if (error)
                        *error = q.lastError().text();
                    return;
                }
            }
        }, &ok, error);
        return ok;
    }

    // The rows of a statement, each as texts.
    QVector<QStringList> Rows(const QString& database, const QString& statement, QString* error = nullptr)
    {
        QVector<QStringList> rows;
        bool ok = true;
        WithConnection(database, [&](QSqlDatabase& db) {
            QSqlQuery q(db);
            if (!q.exec(statement)) {
                if (error)
                    *error = q.lastError().text();
                return;
            }
            while (q.next()) {
                QStringList row;
                for (int i = 0; i < q.record().count(); ++i)
                    row << q.value(i).toString();
                rows << row;
            }
        }, &ok, error);
        return rows;
    }

    // A fresh database for one test.
    bool CreateDatabase(const QString& name, QString* error = nullptr)
    {
        return Exec(QStringLiteral("postgres"), {QStringLiteral("CREATE DATABASE \"%1\"").arg(name)}, error);
    }

    // Makes libpq in this process use the cluster's password (as an operator's
    // environment would).
    static void UsePassword(const QByteArray& password = QByteArray(Password))
    {
        qputenv("PGPASSWORD", password);
        qputenv("PGPASSFILE", "/nonexistent/taurex-test-pgpass");
    }

private:
    static bool Fail(QString* error, const QString& text)
    {
        if (error)
            *error = text;
        return false;
    }

    QString DataDir() const { return dir_.filePath(QStringLiteral("data")); }

    QString LogTail() const
    {
        QFile log(dir_.filePath(QStringLiteral("log")));
        if (!log.open(QIODevice::ReadOnly))
            return {};
        return QStringLiteral("\n") + QString::fromUtf8(log.readAll().right(2000));
    }

    static QString FindBinaries()
    {
        const QDir root(QStringLiteral("/usr/lib/postgresql"));
        QStringList versions = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        std::sort(versions.begin(), versions.end(), [](const QString& a, const QString& b) { return a.toInt() > b.toInt(); });
        for (const QString& v : versions) {
            const QString bin = root.filePath(v + QStringLiteral("/bin"));
            if (QFile::exists(bin + QStringLiteral("/initdb")) && QFile::exists(bin + QStringLiteral("/pg_ctl")))
                return bin;
        }
        return {};
    }

    // A port the system hands out as free on the loopback address.
    static int FreePort()
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        socklen_t length = sizeof(address);
        int port = 0;
        if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0
            && ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port = ntohs(address.sin_port);
        if (fd >= 0)
            ::close(fd);
        return port;
    }

    bool Run(const QString& program, const QStringList& arguments, QString* output) const
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.setWorkingDirectory(dir_.path());
        const QString path = bin_ + QLatin1Char('/') + program;
        if (::geteuid() == 0)
            process.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--"), path} + arguments);
        else
            process.start(path, arguments);
        const bool finished = process.waitForFinished(120000);
        if (output)
            *output = QString::fromLocal8Bit(process.readAll());
        return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }

    template <typename Work>
    void WithConnection(const QString& database, Work work, bool* ok, QString* error)
    {
        static std::atomic<int> counter{0};
        const QString name = QStringLiteral("private_cluster_%1").arg(++counter);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            db.setHostName(QStringLiteral("127.0.0.1"));
            db.setPort(port_);
            db.setDatabaseName(database);
            db.setUserName(QString::fromLatin1(User));
            db.setPassword(QString::fromLatin1(Password));
            if (db.open()) {
                work(db);
            } else {
                *ok = false;
                if (error)
                    *error = db.lastError().text();
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

    QTemporaryDir dir_{QDir::tempPath() + QStringLiteral("/taurex-pg-XXXXXX")};
    QString bin_;
    QString extraOptions_;
    int port_ = 0;
    bool running_ = false;
};
