#pragma once
// What the benchmarks of taurex-run share: the runner beside the benchmark, a battery job
// that logs a row every second from a battery that lasts, and a run time as
// --max-time takes it.

#include "app/DataStru.h"
#include "app/FeatureParaFiles.h"
#include "app/FeatureParaStru.h"
#include "app/IniFile.h"
#include "sim/LoadSimulator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

inline QString BenchRunnerPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("taurex-run"));
}

// The runner beside the benchmark, a simulated load started and a syscfg.ini in the folder
// that points at it (the program's own settings go to a file nobody reads). The path of the
// settings file, or an empty text with the reason on stderr.
inline QString StartBenchRunnerLoad(const QTemporaryDir& dir, LoadSimulator& sim)
{
    if (!QFile::exists(BenchRunnerPath())) {
        std::fprintf(stderr, "taurex-run not found beside this program\n");
        return {};
    }
    IniPath = dir.filePath(QStringLiteral("unused.ini"));
    if (!sim.start()) {
        std::fprintf(stderr, "the simulated load did not start\n");
        return {};
    }
    const QString settings = dir.filePath(QStringLiteral("syscfg.ini"));
    IniFile(settings).WriteString(QStringLiteral("SystemPara"), QStringLiteral("CommPort"), sim.portPath());
    return settings;
}

// A copy of the runner in the folder: its Battery/ folder is made beside it.
inline QString CopyBenchRunnerInto(const QTemporaryDir& dir)
{
    const QString copy = dir.filePath(QStringLiteral("taurex-run"));
    QFile::copy(BenchRunnerPath(), copy);
    return copy;
}

// battery.Par in the folder: one step of 1 A for a day, a row every second.
inline QString WriteBenchBatteryJob(const QTemporaryDir& dir)
{
    ResetFeatureParaState();
    BatteryTestParaStru para;
    para.TestStepTotal = 1;
    para.Rows[0] = {QStringLiteral("1"), QStringLiteral("86400")};
    para.CheckSafeVoltage = false;
    para.CheckSaveTime = true;
    para.SaveTimeRate = 1;
    para.TestDBName = QStringLiteral("Bench");
    const QString path = dir.filePath(QStringLiteral("battery.Par"));
    WriteBatteryTestPara(path, para);
    return path;
}

// "HH:MM:SS" for --max-time.
inline QString BenchMaxTimeText(int seconds)
{
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}
