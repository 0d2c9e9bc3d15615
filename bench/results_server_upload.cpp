// Many benches, one result server, one outage. Each simulated station logs a battery row
// a second and a 20-step Go/NoGo run every 10 s into its own program folder, with its own
// uploader, into one private PostgreSQL server; the server is stopped once for a while in
// the middle. Prints the rows written, found on the server, lost and duplicated, the time
// from a row's local commit to its arrival on the server (p50/p99, outside the outage and
// for the rows written during it) and the processor time of the uploaders.
//
//     bench_results_server_upload [--stations 8] [--seconds 600] [--outage-at 240] [--outage 30]
#include "bench/BenchApplication.h"
#include "bench/BenchMeasures.h"
#include "bench/BenchPercentile.h"
#include "bench/BenchResultServer.h"
#include "results/ResultServer.h"
#include "results/ResultStore.h"
#include "results/ResultUploader.h"
#include "tests/support/PrivatePgCluster.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Defaults used when a flag is absent; ParseOptions only ever raises a given value to its floor,
// never lowers it.
struct Options {
    int stations = 8;
    int seconds = 600;
    int outageAt = 240;
    int outage = 30;
};

// Walks the arguments one at a time and reads the one after each flag as its value, so a flag
// given last with no value is ignored and a repeated flag keeps its last value. toInt gives 0 for
// text that is not a number, so "--seconds abc" ends at the floor of 10.
Options ParseOptions(const QStringList& args)
{
    Options o;
    for (int i = 1; i + 1 < args.size(); ++i) {
        const int value = args[i + 1].toInt();
        if (args[i] == QLatin1String("--stations")) o.stations = qMax(1, value);
        else if (args[i] == QLatin1String("--seconds")) o.seconds = qMax(10, value);
        else if (args[i] == QLatin1String("--outage-at")) o.outageAt = qMax(0, value);
        else if (args[i] == QLatin1String("--outage")) o.outage = qMax(0, value);
    }
    return o;
}

// Members are destroyed in reverse order: the log first, then the uploader, then the temporary
// folder it works in. batteryRows and testRows count from 1 and give each row the local number it
// is keyed by, which is later matched against the server's LocalId.
struct Station {
    QString name;
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<ResultUploader> uploader;
    BatteryResultLog log;
    qint64 batteryRows = 0;
    qint64 testRows = 0;
    int runs = 0;
};

// Local commit time (ms since the epoch) of every row, by station, kind and local number.
using CommitTimes = QHash<QString, qint64>;
// For example Key("Station 3", "b", 42) gives "Station 3|b|42"; the same form is rebuilt from each
// server row so the two sides meet in one hash.
QString Key(const QString& station, const char* kind, qint64 localId)
{
    return station + QLatin1Char('|') + QLatin1String(kind) + QLatin1Char('|') + QString::number(localId);
}

} // namespace

int main(int argc, char** argv)
{
    BenchApplication app(argc, argv);
    const Options options = ParseOptions(app.arguments());
    PrivatePgCluster cluster;
    if (!StartBenchServer(cluster))
        return 1;
    const ResultStoreSettings settings = BenchServerSettings(cluster.Port(), QStringLiteral("Station 1"));
    // Set once here so the table-creating connection below uses the shared settings; each tick
    // later switches it to the station writing.
    SetActiveResultStoreSettings(settings);
    {
        // The tables exist before the clock starts, as on a server in use.
        ResultServer ready(settings);
        // The connection only lives inside this block, so it is closed again before the stations
        // start and the clock runs.
        if (!ready.Open()) {
            std::fprintf(stderr, "server: %s\n", qPrintable(ready.ProblemText(1)));
            return 1;
        }
    }

    std::printf("stations %d, %d s, outage %d s from second %d; battery row 1/s, 20-step Go/NoGo run every 10 s\n",
                options.stations, options.seconds, options.outage, options.outageAt);
    std::fflush(stdout);
    CommitTimes commits;
    std::vector<std::unique_ptr<Station>> stations;
    // Row stamps are start plus whole seconds, so a station's n-th battery row is stamped n
    // seconds after this moment whatever the timer's drift.
    const QDateTime start = QDateTime::currentDateTime();
    for (int i = 0; i < options.stations; ++i) {
        auto s = std::make_unique<Station>();
        s->name = QStringLiteral("Station %1").arg(i + 1);
        s->folder = std::make_unique<QTemporaryDir>();
        ResultStoreSettings own = settings;
        own.Station = s->name;
        // The uploader is started on the folder before the battery log is opened in it.
        s->uploader = std::make_unique<ResultUploader>(s->folder->path(), own);
        s->uploader->Start();
        if (s->log.Open(s->folder->path(), QStringLiteral("Sample1")) != SaveResult::Saved) {
            std::fprintf(stderr, "cannot open the battery file\n");
            return 1;
        }
        stations.push_back(std::move(s));
    }

    QElapsedTimer clock;
    clock.start();
    const double cpuStart = CpuSeconds();
    // Counts both battery appends and Go/NoGo runs that did not report success; these rows get no
    // commit time and so cannot count as lost.
    qint64 writeFailures = 0;
    // One tick every 100 ms; each station writes in its own tenth of the second.
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(100);
    qint64 tickCount = 0;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        // Station i writes on ticks where t % 10 equals i % 10: station index 1 at ticks 1, 11, 21
        // (seconds 0, 1, 2), index 0 at ticks 10, 20 (seconds 1, 2). With more than ten stations,
        // indexes 0 and 10 share a slot.
        const qint64 t = ++tickCount;
        for (int i = 0; i < int(stations.size()); ++i) {
            Station& s = *stations[i];
            if (t % 10 != i % 10)
                continue;
            const qint64 second = t / 10;
            const QDateTime stamp = start.addSecs(second);
            // Each station's rows carry its own name, stamped when written (one process
            // here, so the active choice is switched to the station writing).
            ResultStoreSettings own = settings;
            own.Station = s.name;
            SetActiveResultStoreSettings(own);
            // The commit time is taken only after Append reports success. The second value falls
            // by 1e-4 per second, e.g. 12.54 at second 600.
            if (s.log.Append({stamp, 12.6 - second * 1e-4, 2.0, second / 1800.0})) {
                commits.insert(Key(s.name, "b", ++s.batteryRows), QDateTime::currentMSecsSinceEpoch());
            } else {
                ++writeFailures;
            }
            // A run every 10 s, offset by station: index 3 runs at seconds 3, 13, 23.
            if (second % 10 == (i % 10)) {
                QVector<AutoTestResultRow> run;
                for (int step = 0; step < 20; ++step)
                    run.append({QStringLiteral("CC"), double(step + 1), QStringLiteral("V"), 12.0 + step * 1e-3, 13, 11, 0.1,
                                QStringLiteral("Pass")});
                if (SaveAutoTestRun(s.folder->path(), QStringLiteral("GoNG"), run, stamp) == SaveResult::Saved) {
                    // All 20 steps of a run get the same commit time, taken after the whole run is
                    // saved.
                    const qint64 now = QDateTime::currentMSecsSinceEpoch();
                    for (int step = 0; step < 20; ++step)
                        commits.insert(Key(s.name, "g", ++s.testRows), now);
                    ++s.runs;
                } else {
                    ++writeFailures;
                }
            }
        }
    });
    qint64 outageStart = 0;
    qint64 outageEnd = 0;
    QTimer::singleShot(options.outageAt * 1000, [&] {
        // outageStart is taken before the server stops and outageEnd after it is running again, so
        // the window covers the whole time rows could not arrive.
        outageStart = QDateTime::currentMSecsSinceEpoch();
        cluster.Stop();
        std::printf("server stopped at %.1f s\n", clock.elapsed() / 1000.0);
        std::fflush(stdout);
    });
    QTimer::singleShot((options.outageAt + options.outage) * 1000, [&] {
        cluster.Start();
        outageEnd = QDateTime::currentMSecsSinceEpoch();
        std::printf("server started again at %.1f s\n", clock.elapsed() / 1000.0);
        std::fflush(stdout);
    });
    tick.start();
    // The tick is stopped before quitting so no row is written after the run ends.
    QTimer::singleShot(options.seconds * 1000, &app, [&] { tick.stop(); app.quit(); });
    app.exec();
    const double runSeconds = clock.elapsed() / 1000.0;
    // Covers every thread of the process: the writers with their syncs, the uploaders and the
    // bookkeeping.
    const double cpuRun = CpuSeconds() - cpuStart;

    // Whatever still waits goes within a minute.
    QElapsedTimer drain;
    drain.start();
    // Keeps the event loop turning in 50 ms slices until no uploader reports waiting rows or 60 s
    // pass; the uploader CPU read after it includes this drain.
    const auto waiting = [&] {
        int rows = 0;
        for (const auto& s : stations)
            rows += s->uploader->WaitingRows();
        return rows;
    };
    while (waiting() > 0 && drain.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const int stillWaiting = waiting();
    double uploaderCpu = 0;
    for (const auto& s : stations)
        uploaderCpu += s->uploader->WorkerCpuMicroseconds() / 1e6;

    // What arrived.
    QHash<QString, int> seen;
    std::vector<double> outside;
    std::vector<double> during;
    qint64 serverRows = 0;
    // UploadedAt is turned into ms since the epoch, the same unit as the commit times, so the
    // subtraction below gives milliseconds.
    const QVector<QStringList> rows = cluster.Rows(
        QStringLiteral("bench"),
        QStringLiteral("SELECT Station, 'g', LocalId, (extract(epoch FROM UploadedAt) * 1000)::bigint FROM TestGoNG "
                       "UNION ALL SELECT Station, 'b', LocalId, (extract(epoch FROM UploadedAt) * 1000)::bigint FROM TestBattery"));
    for (const QStringList& r : rows) {
        ++serverRows;
        // Any kind other than "g" is keyed as a battery row.
        const QString key = Key(r[0], r[1] == QLatin1String("g") ? "g" : "b", r[2].toLongLong());
        // Only a key's first copy yields a latency; later copies are counted as duplicates below.
        if (++seen[key] > 1)
            continue;
        const auto committed = commits.constFind(key);
        // Server rows with no local commit time are counted on the server but give no latency.
        if (committed == commits.constEnd())
            continue;
        const double latency = double(r[3].toLongLong() - *committed);
        // Both ends are inclusive. outageStart > 0 is false when the stop never fired, and if the
        // restart never fired outageEnd stays 0, so then every row counts as outside.
        const bool inOutage = *committed >= outageStart && *committed <= outageEnd && outageStart > 0;
        (inOutage ? during : outside).push_back(latency);
    }
    // Duplicates by content too: a battery second or a Go/NoGo step stored twice.
    const QVector<QStringList> contentDuplicates = cluster.Rows(
        QStringLiteral("bench"),
        QStringLiteral("SELECT (SELECT COUNT(*) FROM (SELECT 1 FROM TestBattery GROUP BY Station, DateTimeStr HAVING COUNT(*) > 1) b)"
                       " + (SELECT COUNT(*) FROM (SELECT 1 FROM TestGoNG GROUP BY Station, DateTimeStr, SetValue HAVING COUNT(*) > 1) g)"));
    // A row is lost when its key has no copy on the server at all, even after the drain.
    qint64 lost = 0;
    for (auto it = commits.constBegin(); it != commits.constEnd(); ++it)
        if (!seen.contains(it.key()))
            ++lost;
    // Extra copies only: a key stored three times adds 2.
    qint64 duplicates = serverRows - seen.size();

    qint64 battery = 0, tests = 0;
    for (const auto& s : stations) {
        battery += s->batteryRows;
        tests += s->testRows;
    }
    std::printf("rows committed locally      %lld (battery %lld, Go/NoGo %lld), failed writes %lld\n",
                (long long)(battery + tests), (long long)battery, (long long)tests, (long long)writeFailures);
    std::printf("rows on the server          %lld, still waiting after the run %d\n", (long long)serverRows, stillWaiting);
    std::printf("rows lost                   %lld\n", (long long)lost);
    std::printf("duplicates                  %lld by key, %s by content\n", (long long)duplicates,
                contentDuplicates.isEmpty() ? "?" : qPrintable(contentDuplicates.first().value(0)));
    std::printf("commit -> server, outside the outage  p50 %.0f ms  p99 %.0f ms  max %.0f ms  (%zu rows)\n",
                Percentile(outside, 0.5), Percentile(outside, 0.99), Percentile(outside, 1.0), outside.size());
    std::printf("commit -> server, written in outage   p50 %.0f ms  p99 %.0f ms  max %.0f ms  (%zu rows)\n",
                Percentile(during, 0.5), Percentile(during, 0.99), Percentile(during, 1.0), during.size());
    // For example 1.2 s of uploader CPU for 8 stations over 600 s is 0.025 % per station and 0.2 %
    // in all.
    std::printf("uploader CPU                %.2f s for %d stations in %.0f s: %.3f %% of a core per station, %.3f %% all together\n",
                uploaderCpu, options.stations, runSeconds, 100.0 * uploaderCpu / options.stations / runSeconds,
                100.0 * uploaderCpu / runSeconds);
    std::printf("whole bench process CPU     %.2f s (writers with a full sync per row, uploaders, bookkeeping): %.2f %% of a core\n",
                cpuRun, 100.0 * cpuRun / runSeconds);
    // Clears the process-wide choice set during the run.
    SetActiveResultStoreSettings(ResultStoreSettings{});
    return 0;
}
