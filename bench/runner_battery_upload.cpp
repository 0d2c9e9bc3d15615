// How long a row of a battery job waits before it is on the result server: taurex-run
// runs a battery job logging a row every second against the simulated load, with a
// private PostgreSQL server as its result server; this program watches the job's local
// file (every 2 ms) for each new row and afterwards compares the moment it saw the row
// with the server's UploadedAt of it. Prints p50, p99 and the worst of that delay
// (the watching sees a commit up to about 2 ms late, so the delays are short by as much).
//   bench_runner_battery_upload [seconds of the battery job, default 120]
#include "app/DataStru.h"
#include "app/FeatureParaFiles.h"
#include "app/FeatureParaStru.h"
#include "app/IniFile.h"
#include "app/Waits.h"
#include "bench/BenchPercentile.h"
#include "bench/BenchResultServer.h"
#include "bench/BenchRunnerJob.h"
#include "sim/LoadSimulator.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <vector>

namespace {

// Watches the local file on a connection of its own, kept open.
class LocalFileWatch {
public:
    explicit LocalFileWatch(const QString& path) : path_(path) {}
    ~LocalFileWatch()
    {
        if (open_) {
            {
                QSqlDatabase db = QSqlDatabase::database(QStringLiteral("watch"), false);
                db.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("watch"));
        }
    }
    // The highest row number in the file (0 while there is none).
    qint64 LastRow()
    {
        if (!open_) {
            if (!QFile::exists(path_))
                return 0;
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("watch"));
            db.setDatabaseName(path_);
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5"));
            open_ = db.open();
            if (!open_)
                return 0;
        }
        QSqlQuery query(QSqlDatabase::database(QStringLiteral("watch"), false));
        if (query.exec(QStringLiteral("SELECT MAX(AUTOINC) FROM TestBattery")) && query.next())
            return query.value(0).toLongLong();
        return 0;
    }

private:
    QString path_;
    bool open_ = false;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const int seconds = argc > 1 ? std::max(10, QString::fromLatin1(argv[1]).toInt()) : 120;
    PrivatePgCluster cluster;
    if (!StartBenchServer(cluster))
        return 1;

    QTemporaryDir dir;
    LoadSimulator sim;
    const QString settings = StartBenchRunnerLoad(dir, sim);
    if (settings.isEmpty())
        return 1;
    SimDeviceConfig battery = SimDefaultDevice(SimDeviceKind::Battery);
    battery.capacityAh = 1000;
    sim.setDevice(battery);
    WriteResultStoreSettings(settings, BenchServerSettings(cluster.Port(), QStringLiteral("Bench")));

    const QString job = WriteBenchBatteryJob(dir);
    const QString maxTime = BenchMaxTimeText(seconds);
    const QString runnerCopy = CopyBenchRunnerInto(dir);
    const QString local = dir.filePath(QStringLiteral("Battery/Cell.db"));

    std::printf("battery job of %d s, a row each second, result server on this machine\n", seconds);
    std::fflush(stdout);
    QProcess runner;
    runner.start(runnerCopy, {QStringLiteral("battery"), job, QStringLiteral("--config"), settings, QStringLiteral("--quiet"),
                              QStringLiteral("--max-time"), maxTime, QStringLiteral("--db"), QStringLiteral("Cell")});
    if (!runner.waitForStarted(5000))
        return 1;
    QHash<qint64, qint64> seen;   // row number -> ms since the epoch when first seen
    qint64 last = 0;
    LocalFileWatch watch(local);
    while (runner.state() == QProcess::Running) {
        runner.waitForFinished(2);
        const qint64 now = watch.LastRow();
        const qint64 at = QDateTime::currentMSecsSinceEpoch();
        for (qint64 row = last + 1; row <= now; ++row)
            seen.insert(row, at);
        last = std::max(last, now);
    }
    const QVector<QStringList> rows = cluster.Rows(
        QStringLiteral("bench"), QStringLiteral("SELECT LocalId, (extract(epoch FROM UploadedAt) * 1000)::bigint FROM TestBattery"));
    std::vector<double> delays;
    for (const QStringList& r : rows) {
        const auto found = seen.constFind(r.value(0).toLongLong());
        if (found != seen.constEnd())
            delays.push_back(double(r.value(1).toLongLong() - *found));
    }
    std::printf("rows logged %lld, on the server %lld, exit code %d\n", (long long)last, (long long)rows.size(), runner.exitCode());
    std::printf("commit -> server while the job runs: p50 %.0f ms  p99 %.0f ms  max %.0f ms  (%zu rows)\n",
                Percentile(delays, 0.5), Percentile(delays, 0.99), Percentile(delays, 1.0), delays.size());
    return 0;
}
