#pragma once
// What the benchmarks of taurex-run share: the runner beside the benchmark, a battery job
// that logs a row every second from a battery that lasts, and a run time as
// --max-time takes it.

#include "app/FeatureParaFiles.h"
#include "app/FeatureParaStru.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

inline QString BenchRunnerPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("taurex-run"));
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
