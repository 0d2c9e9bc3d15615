#include "runner/BatteryJob.h"

#include "app/DataStru.h"
#include "app/FeatureParaStru.h"
#include "app/Waits.h"
#include "battery/BatteryStepModel.h"
#include "control/LoadControl.h"
#include "link/LoadLink.h"
#include "results/ResultSchema.h"
#include "runner/RunnerLanguage.h"
#include "runner/RunnerProgress.h"
#include "runner/StopSignals.h"

#include <QJsonObject>
#include <limits>

namespace {
// Polling reads the load every few tens of milliseconds; a load that gives no reading in
// this time is not there.
constexpr int FirstReadingWaitMs = 2000;
// A discharge logs once a second at most and its end conditions change over seconds: the
// job polls every 50 ms (readings and capacity each ten times a second) instead of the
// window's 10 ms, which kept an unattended runner busy at about 2.5 % of a core.
constexpr int BatteryPollMs = 50;
} // namespace

BatteryJob::BatteryJob(LoadLink& link, const RunnerOptions& options, const QString& programFolder,
                       RunnerProgress& progress, StopSignals& stop)
    : link_(link)
    , options_(options)
    , progress_(progress)
    , stop_(stop)
    , store_(programFolder)
{
    store_.SetSerial(options.serial);
}

BatteryJob::~BatteryJob()
{
    delete engine_;
    delete steps_;
}

double BatteryJob::CapVoltageStart() const
{
    return BatteryTestPara.CapVoltageStart;
}

double BatteryJob::CapVoltageStop() const
{
    return BatteryTestPara.CapVoltageStop;
}

void BatteryJob::SelectStepRow(int step)
{
    const double elapsedS = elapsed_.isValid() ? elapsed_.elapsed() / 1000.0 : 0.0;
    // The end comes from the voltage or the capacity, so the time left is known only
    // when the run time ends it.
    const double remainingS = BatteryTestPara.CheckRunTime ? std::max(0.0, BatteryTestPara.RunTimeTotal - elapsedS) : -1;
    progress_.Step(QStringLiteral("battery"), step, steps_ ? steps_->StepCount() : 0, 1, elapsedS, remainingS);
}

void BatteryJob::ResendConsoleSetValue()
{
    LoadControl::Of(link_).ApplyConsoleSetValue();
}

bool BatteryJob::Open(const QString& name, QString* error)
{
    const bool opened = store_.Open(name, error);
    storeFailed_ = storeFailed_ || !opened;
    return opened;
}

bool BatteryJob::Append(const BatteryResultRow& row, QString* error)
{
    const bool stored = store_.Append(row, error);
    if (stored)
        ++rowsStored_;
    else
        storeFailed_ = true;
    return stored;
}

QString BatteryJob::EndText(RunEnd end)
{
    switch (end) {
    case RunEnd::SafeVoltage: return RunnerText("ended at the safe voltage", "到达安全电压结束");
    case RunEnd::RunTime: return RunnerText("ended after the run time", "运行时间到结束");
    case RunEnd::Capacity: return RunnerText("ended at the capacity", "到达容量结束");
    case RunEnd::None: break;
    }
    return RunnerText("no end condition reached", "未到达结束条件");
}

int BatteryJob::Run()
{
    BatteryTestParaStru& para = BatteryTestPara;
    if (!options_.database.isEmpty())
        para.TestDBName = options_.database;
    if (options_.untilVoltage) {
        para.CheckSafeVoltage = true;
        para.SafeVoltage = *options_.untilVoltage;
    }
    if (options_.maxTimeS) {
        para.CheckRunTime = true;
        para.RunTimeH = *options_.maxTimeS / 3600;
        para.RunTimeM = *options_.maxTimeS / 60 % 60;
        para.RunTimeS = *options_.maxTimeS % 60;
        para.RunTimeTotal = *options_.maxTimeS;
    }
    link_.SetPollIntervalMs(BatteryPollMs);
    steps_ = new BatteryStepModel;
    steps_->LoadFrom(para);
    engine_ = new BatteryRunEngine(link_, *steps_, para, *this, clock_, *this);
    elapsed_.start();

    bool lost = false;
    const QMetaObject::Connection watch = QObject::connect(&link_, &LoadLink::statusBarChanged, [&] {
        if (!CommOK && (engine_->IsRunning() || engine_->IsStarting())) {
            lost = true;
            engine_->CloseRun(true);
        }
    });
    const QMetaObject::Connection stopping = QObject::connect(&stop_, &StopSignals::stopRequested, [&] {
        // As when the program ends: rows so far are in the file, the input goes off.
        engine_->CloseRun(true);
    });
    const QMetaObject::Connection readings = QObject::connect(engine_, &BatteryRunEngine::readingShown,
        [&](const QString&, const QString&) {
            progress_.Reading(LoadStatus.Voltage, LoadStatus.Current, LoadStatus.Power, elapsed_.elapsed() / 1000.0);
        });
    // The start compares the voltage with the safe voltage: it needs a reading of the
    // load, which an operator always has on screen but a job that just connected may not.
    bool readingSeen = false;
    const QMetaObject::Connection firstReading =
        QObject::connect(&link_, &LoadLink::readingDecoded, [&](quint32) { readingSeen = true; });
    DelayMsUntilCondition(FirstReadingWaitMs, [&] { return readingSeen || stop_.StopRequested() || !CommOK; });
    QObject::disconnect(firstReading);
    if (!stop_.StopRequested() && CommOK)
        engine_->ButtonStartClick();
    const bool started = engine_->RunStarted();
    if (started)
        DelayMsUntilCondition(std::numeric_limits<int>::max(),
                              [&] { return !engine_->IsRunning() && !engine_->IsStarting(); });
    QObject::disconnect(watch);
    QObject::disconnect(stopping);
    QObject::disconnect(readings);

    int code = RunnerExit::Done;
    QString result = QStringLiteral("done");
    if (stop_.StopRequested()) {
        code = RunnerExit::Interrupted;
        result = QStringLiteral("interrupted");
        progress_.Message(RunnerText("stopped by a signal; the input is off, %1 rows kept",
                                     "被信号停止；输入已关闭，保留 %1 行").arg(rowsStored_));
    } else if (lost || (!CommOK && started)) {
        code = RunnerExit::LoadLost;
        result = QStringLiteral("load lost");
        progress_.Message(RunnerText("the load was lost; %1 rows kept", "与负载的连接中断；保留 %1 行").arg(rowsStored_));
    } else if (storeFailed_) {
        code = RunnerExit::NotStored;
        result = QStringLiteral("not stored");
    } else if (!started) {
        // The engine refused the start and said why (no end condition, no discharge step,
        // the device already at the safe voltage): the job as given cannot run.
        code = RunnerExit::BadCommandLine;
        result = QStringLiteral("refused");
    }
    const QString file = ResultFileShownPath(ResultKind::Battery, para.TestDBName);
    const char* end = "none";
    switch (engine_->LastEnd()) {
    case RunEnd::SafeVoltage: end = "voltage"; break;
    case RunEnd::RunTime: end = "time"; break;
    case RunEnd::Capacity: end = "capacity"; break;
    case RunEnd::None: break;
    }
    progress_.Summary({{QStringLiteral("job"), QStringLiteral("battery")},
                       {QStringLiteral("result"), result},
                       {QStringLiteral("exit_code"), code},
                       {QStringLiteral("ended_by"), QString::fromLatin1(end)},
                       {QStringLiteral("rows_stored"), rowsStored_},
                       {QStringLiteral("capacity_ah"), LoadStatus.Capacity},
                       {QStringLiteral("database"), file},
                       {QStringLiteral("elapsed_s"), elapsed_.elapsed() / 1000.0}},
                      EndText(engine_->LastEnd()) + RunnerText(", %1 rows in %2, %3 Ah", "，%1 行在 %2，%3 Ah")
                          .arg(rowsStored_).arg(file).arg(LoadStatus.Capacity, 0, 'f', 3));
    return code;
}
