#include "quick/QuickScanEngine.h"

#include "app/DataStru.h"
#include "app/Messages.h"
#include "console/ConsoleController.h"
#include "control/FeatureHost.h"
#include "control/LoadControl.h"
#include "link/LoadLink.h"
#include "quick/QuickTexts.h"

#include <QTimer>

namespace {
// A step whose tick comes while another set value is on the line waits this long and
// tries again, so that it is written late rather than dropped.
constexpr int BusyRetryMs = 5;
} // namespace

QuickScanEngine::QuickScanEngine(LoadLink& link, ConsoleController& console, FeatureHost& host, QObject* parent)
    : QObject(parent)
    , link_(link)
    , control_(LoadControl::Of(link))
    , console_(console)
    , host_(host)
{
    TimerVoltageScan.setObjectName(QStringLiteral("TimerVoltageScan"));
    // The steps are a schedule the operator times measurements by.
    TimerVoltageScan.setTimerType(Qt::PreciseTimer);
    connect(&TimerVoltageScan, &QTimer::timeout, this, &QuickScanEngine::TimerVoltageScanTimer);
}

bool QuickScanEngine::ButtonVoltageRunClick(const ScanModeParaStru& para)
{
    if (link_.MessageDlgCommFailed())
        return false;
    switch (CheckScanPara(para.Start, para.Stop, para.Step)) {
    case ScanRefusal::StartEqualsStop:
        ShowMessage(MessageKind::Error, ScanStartEqualsStopText());
        return false;
    case ScanRefusal::StepTooSmall:
        ShowMessage(MessageKind::Error, ScanStepTooSmallText());
        return false;
    case ScanRefusal::None:
        break;
    }
    lease_ = control_.AcquireOrTell(LoadOwner::QuickScan);
    if (!lease_)
        return false;
    // However the scan ends, the window and the gauge are handed back.
    lease_.OnRelease([this] {
        host_.SetGaugeProgressPara(false, 0);
        host_.LockFormControls(true);
    });
    host_.SetGaugeProgressPara(true, 0);
    start_ = para.Start;
    stop_ = para.Stop;
    plan_ = PlanScan(para.Start, para.Stop, para.Step);
    ScanStepNow = 1;
    emit started(plan_.StepsTotal, para.Start);
    host_.LockFormControls(false, keep_);

    ScanRunning = true;
    ScanPaused = false;
    IVPoints.clear();
    IVPointCount = 0;

    if (para.Delay >= 1)
        TimerVoltageScanTimer();
    // The first step may have ended a very short scan (or Stop was pressed meanwhile).
    if (ScanRunning)
        TimerVoltageScan.start(std::max(1, ScanIntervalMs(para.Delay)));
    return true;
}

void QuickScanEngine::TimerVoltageScanTimer()
{
    if (AppClosing) {
        TimerVoltageScan.stop();
        return;
    }
    if (!ScanRunning || !lease_) {
        ButtonVoltageStopClick();
        return;
    }
    const quint64 token = lease_.Token();
    // Another value is still on the line (the stopped scan's last one, say): this step
    // goes out as soon as the line is free, never in its place or skipped.
    if (control_.IsApplying()) {
        QTimer::singleShot(BusyRetryMs, this, [this, token] {
            if (control_.IsCurrent(token) && ScanRunning && !ScanPaused)
                TimerVoltageScanTimer();
        });
        return;
    }
    if (ScanStepNow > plan_.StepsTotal)
        ScanStepNow = plan_.StepsTotal;
    host_.SetGaugeProgressPara(true, double(ScanStepNow) / plan_.StepsTotal);

    const double value = ScanStepValue(ScanStepNow, plan_, start_, stop_);
    emit stepShown(ScanStepNow, value);
    const RequestOutcome applied = ApplyValue(value);
    // The scan was stopped (and perhaps a new one started) while the value went out:
    // this tick belongs to a run that is over and does nothing more.
    if (!control_.IsCurrent(token))
        return;
    ScanSampleRequest = true;
    ScanReadingSeen = false;

    ++ScanStepNow;
    if (ScanStepNow > plan_.StepsTotal) {
        // A last value dropped because another apply was running is sent once more.
        if (applied.result == RequestResult::Dropped)
            ApplyValue(stop_);
        if (control_.IsCurrent(token))
            ButtonVoltageStopClick();
    }
}

RequestOutcome QuickScanEngine::ApplyValue(double value)
{
    if (AppClosing)
        return {};
    return control_.ApplySetValue(value);
}

void QuickScanEngine::ButtonVoltagePauseClick()
{
    if (!ScanRunning)
        return;
    ScanPaused = !ScanPaused;
    if (ScanPaused)
        TimerVoltageScan.stop();
    else
        TimerVoltageScan.start();
    emit pausedChanged(ScanPaused);
}

void QuickScanEngine::ButtonVoltageStopClick()
{
    const bool wasPaused = ScanPaused;
    ScanRunning = false;
    ScanPaused = false;
    // With the link down no reply would ever complete a pending sample.
    if (!CommOK)
        ScanSampleRequest = false;
    TimerVoltageScan.stop();
    if (wasPaused)
        emit pausedChanged(false);
    emit stopped();
    lease_.Release();
}

void QuickScanEngine::CaptureScanSample()
{
    if (!ScanSampleRequest)
        return;
    if (IVPointCount < MaxIVPoints && !ScanPaused && LoadStatus.Mode == ModeCV && ScanReadingSeen) {
        IVPoints.resize(IVPointCount);
        IVPoints.append(QPointF(LoadStatus.Voltage, LoadStatus.Current));
        ++IVPointCount;
        ScanSampleRequest = false;
    }
    if (!ScanRunning && ScanReadingSeen) {
        ScanSampleRequest = false;
        emit ivCurveRefreshRequested();
    }
    if (!ScanReadingSeen)
        ScanReadingSeen = true;
}

void QuickScanEngine::Shutdown()
{
    TimerVoltageScan.stop();
    ScanRunning = false;
    ScanPaused = false;
    ScanSampleRequest = false;
    lease_.Release();
}
