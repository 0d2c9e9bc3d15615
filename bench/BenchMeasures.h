#pragma once
// What the benchmark programs measure about their own process: CPU time used and the
// resident memory.

#include <QFile>
#include <sys/resource.h>
#include <unistd.h>

// User + system CPU seconds of the process (RUSAGE_SELF) or of the calling thread
// (RUSAGE_THREAD).
inline double CpuSeconds(int who = RUSAGE_SELF)
{
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The CPU seconds of CpuSeconds() split into user and system time, and the number of
// times the process or thread went to sleep waiting (voluntary context switches): on a
// virtual machine each such wake-up costs system time that the program's own work does not.
struct CpuUse {
    double user = 0, system = 0;
    long waits = 0;
};
inline CpuUse CpuUseOf(int who = RUSAGE_SELF)
{
    rusage usage{};
    getrusage(who, &usage);
    return {double(usage.ru_utime.tv_sec) + double(usage.ru_utime.tv_usec) / 1e6,
            double(usage.ru_stime.tv_sec) + double(usage.ru_stime.tv_usec) / 1e6, usage.ru_nvcsw};
}

// Resident set of the process in MiB, from /proc/self/statm (second field, in pages);
// -1 where it cannot be read.
inline double ResidentMiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : -1;
}
