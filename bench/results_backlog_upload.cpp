// A day's battery log sent to the result server over a slow network: 86 400 rows waiting
// in one local file (as after a day without the server) go to a private PostgreSQL server
// through a loopback relay that delays every passed chunk by 1 ms each way. Prints the
// time the upload took and the rows per second.
//
//     bench_results_backlog_upload [--rows 86400] [--delay-ms 1]
#include "bench/BenchApplication.h"
#include "bench/BenchResultServer.h"
#include "results/ResultServer.h"
#include "results/ResultStore.h"
#include "results/UploadEngine.h"
#include "tests/support/LoopbackRelay.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char** argv)
{
    BenchApplication app(argc, argv);
    int rows = 86400;
    int delayMs = 1;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--rows"))
            rows = qMax(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--delay-ms"))
            delayMs = qMax(0, args[i + 1].toInt());
    }
    PrivatePgCluster cluster;
    if (!StartBenchServer(cluster))
        return 1;
    LoopbackRelay relay(cluster.Port(), delayMs);
    const ResultStoreSettings settings = BenchServerSettings(relay.Port(), QStringLiteral("Bench"));
    SetActiveResultStoreSettings(settings);

    // The waiting rows: the first through the result store (tables, identity, mark), the
    // rest added in one transaction, as a day of 1-second rows would have left them.
    QTemporaryDir folder;
    const QDateTime start(QDate(2024, 3, 5), QTime(0, 0, 0));
    {
        BatteryResultLog log;
        if (log.Open(folder.path(), QStringLiteral("Day")) != SaveResult::Saved || !log.Append({start, 12.6, 2.0, 0.0})) {
            std::fprintf(stderr, "cannot write the local file\n");
            return 1;
        }
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
        db.setDatabaseName(log.Path());
        db.open();
        QSqlQuery fill(db);
        db.transaction();
        fill.prepare(QStringLiteral("INSERT INTO TestBattery (DateTimeStr, ReadVoltage, ReadCurrent, Capacity) VALUES (?, ?, ?, ?)"));
        QSqlQuery mark(db);
        mark.prepare(QStringLiteral("INSERT INTO UploadWaiting (AUTOINC, Station, SetUid) "
                                    "SELECT ?, Station, SetUid FROM UploadWaiting WHERE AUTOINC = 1"));
        for (int second = 1; second < rows; ++second) {
            fill.addBindValue(ResultDateTimeText(start.addSecs(second)));
            fill.addBindValue(ResultReadingText(12.6 - second * 1e-5));
            fill.addBindValue(ResultReadingText(2.0));
            fill.addBindValue(ResultCapacityText(second / 1800.0));
            fill.exec();
            mark.addBindValue(fill.lastInsertId());
            mark.exec();
        }
        db.commit();
        fill = QSqlQuery();
        mark = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
    {
        // The tables exist before the clock starts, as on a server in use.
        ResultServer ready(settings);
        if (!ready.Open()) {
            std::fprintf(stderr, "server: %s\n", qPrintable(ready.ProblemText(1)));
            return 1;
        }
    }

    QElapsedTimer clock;
    clock.start();
    const WaitingRowsUpload upload = UploadWaitingRowsFor(folder.path(), settings, 3600);
    const double seconds = clock.elapsed() / 1000.0;
    std::printf("%d waiting rows through a relay of %d ms each way: %.1f s (%.0f rows/s), %lld sent, %d still waiting%s%s\n",
                rows, delayMs, seconds, upload.Sent / std::max(1e-9, seconds), (long long)upload.Sent, upload.Waiting,
                upload.Problem.isEmpty() ? "" : ": ", qPrintable(upload.Problem));
    SetActiveResultStoreSettings(ResultStoreSettings{});
    return 0;
}
