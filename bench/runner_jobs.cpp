// What taurex-run costs: the time from starting the process to the first frame the load
// receives (the goal is under 300 ms), and the process's CPU share and memory during a
// battery job logged every second (under 1 % of a core, under 40 MB): a 10-minute
// discharge by default. The run clock is the wall clock, so the job takes its time; give
// fewer seconds to shorten it (the simulated battery is large enough for any length).
// The runner is started as a process against the simulated load in this process; its CPU
// time and resident memory are read from /proc while it runs.
//   bench_runner_jobs [seconds of the battery job, default 600] [start-up samples, default 10]
#include "app/DataStru.h"
#include "bench/BenchRunnerJob.h"
#include "app/FeatureParaFiles.h"
#include "app/FeatureParaStru.h"
#include "app/IniFile.h"
#include "app/Waits.h"
#include "sim/LoadSimulator.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

// utime + stime of a process in seconds, from /proc/<pid>/stat; -1 when it is gone.
double ProcessCpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // Fields after the command name in parentheses; utime and stime are fields 14 and 15.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return (fields[11].toDouble() + fields[12].toDouble()) / double(sysconf(_SC_CLK_TCK));
}

// A field of /proc/<pid>/status in MiB (VmRSS, VmHWM); -1 when it cannot be read.
double ProcessMiB(qint64 pid, const char* field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field)) + 1).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

QString WriteLoopJob(const QTemporaryDir& dir)
{
    ResetFeatureParaState();
    ProgramPara.Mode[ModeCC - 1].ProgramStepTotalIndex = 1;
    ProgramPara.Mode[ModeCC - 1].GrdSet[0] = QStringLiteral("1.000");
    ProgramPara.Mode[ModeCC - 1].GrdDelay[0] = QStringLiteral("0.500");
    ProgramPara.Mode[ModeCC - 1].GrdSet[1] = QStringLiteral("1.500");
    ProgramPara.Mode[ModeCC - 1].GrdDelay[1] = QStringLiteral("0.500");
    const QString path = dir.filePath(QStringLiteral("job.Par"));
    WriteProgramParaAllModes(path);
    return path;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const int longSeconds = argc > 1 ? std::max(10, QString::fromLatin1(argv[1]).toInt()) : 600;
    const int samples = argc > 2 ? std::max(1, QString::fromLatin1(argv[2]).toInt()) : 10;
    QTemporaryDir dir;
    LoadSimulator sim;
    const QString settings = StartBenchRunnerLoad(dir, sim);
    if (settings.isEmpty())
        return 1;
    const QString job = WriteLoopJob(dir);

    // Start to first frame: the first request the load receives after the process starts.
    std::vector<double> firstFrameMs;
    for (int i = 0; i < samples; ++i) {
        sim.clearLog();
        QProcess runner;
        QElapsedTimer clock;
        clock.start();
        runner.start(BenchRunnerPath(), {QStringLiteral("list"), job, QStringLiteral("--config"), settings,
                                QStringLiteral("--quiet"), QStringLiteral("--mode"), QStringLiteral("CC")});
        if (!sim.waitForRequests(1, 5000)) {
            std::fprintf(stderr, "no frame from taurex-run\n");
            return 1;
        }
        firstFrameMs.push_back(double(clock.nsecsElapsed()) / 1e6);
        runner.waitForFinished(10000);
    }
    std::sort(firstFrameMs.begin(), firstFrameMs.end());
    std::printf("start to first frame on the wire: median %.1f ms, worst %.1f ms (%d starts; goal < 300 ms)\n",
                firstFrameMs[firstFrameMs.size() / 2], firstFrameMs.back(), samples);

    // The battery job: 1 A from a battery that lasts far longer, a row every second.
    SimDeviceConfig battery = SimDefaultDevice(SimDeviceKind::Battery);
    battery.capacityAh = 1000;
    sim.setDevice(battery);
    const QString batteryJob = WriteBenchBatteryJob(dir);
    const QString maxTime = BenchMaxTimeText(longSeconds);
    const QString runnerCopy = CopyBenchRunnerInto(dir);
    sim.clearLog();
    QProcess runner;
    runner.start(runnerCopy, {QStringLiteral("battery"), batteryJob, QStringLiteral("--config"), settings,
                            QStringLiteral("--quiet"), QStringLiteral("--max-time"), maxTime,
                            QStringLiteral("--db"), QStringLiteral("bench_runner_jobs")});
    if (!runner.waitForStarted(5000))
        return 1;
    const qint64 pid = runner.processId();
    // The start-up is left out of the CPU share: measured from the discharge on.
    DelayMsUntil([&] { return sim.state().inputOn; }, 10000);
    QElapsedTimer clock;
    clock.start();
    const double cpuStart = ProcessCpuSeconds(pid);
    double cpuEnd = cpuStart;
    double rssMax = 0;
    double peak = 0;
    while (runner.state() == QProcess::Running) {
        runner.waitForFinished(1000);
        const double cpu = ProcessCpuSeconds(pid);
        if (cpu < 0)
            break;
        cpuEnd = cpu;
        rssMax = std::max(rssMax, ProcessMiB(pid, "VmRSS:"));
        peak = std::max(peak, ProcessMiB(pid, "VmHWM:"));
    }
    const double wallS = clock.elapsed() / 1000.0;
    std::printf("battery job: %.0f s at 1 s logging: CPU %.2f %% of a core, "
                "resident %.1f MiB (peak %.1f MiB); %d requests served; exit code %d\n",
                wallS, 100.0 * (cpuEnd - cpuStart) / std::max(1e-9, wallS), rssMax, peak, sim.requestCount(),
                runner.exitCode());
    return 0;
}
