#include "quick/QuickScanEngine.h"

#include "app/DataStru.h"
#include "app/Messages.h"
#include "console/ConsoleController.h"
#include "console/ConsoleFlags.h"
#include "console/ConsoleView.h"
#include "console/FeatureHost.h"
#include "link/LoadLink.h"
#include "quick/QuickTexts.h"
#include "ui/Knob.h"
#include "ui/SevenSegmentDisplay.h"

#include <cmath>

QuickScanEngine::QuickScanEngine(LoadLink& link, ConsoleController& console, FeatureHost& host, QObject* parent)
    : QObject(parent)
    , link_(link)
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
    SetValueBusy = false;   // a stale value must not block the scan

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
    if (!ScanRunning) {
        ButtonVoltageStopClick();
        return;
    }
    if (ScanStepNow > plan_.StepsTotal)
        ScanStepNow = plan_.StepsTotal;
    host_.SetGaugeProgressPara(true, double(ScanStepNow) / plan_.StepsTotal);

    const double value = ScanStepValue(ScanStepNow, plan_, start_, stop_);
    emit stepShown(ScanStepNow, value);
    ApplyValue(value);
    ScanSampleRequest = true;
    ScanReadingSeen = false;

    ++ScanStepNow;
    if (ScanStepNow > plan_.StepsTotal) {
        // A last value dropped because another apply was running is sent once more.
        const ConsoleView& view = console_.View();
        if (std::fabs(view.iAnalogVCRPSetValue->value() - view.iKnobVCRP->position()) >= 0.0001)
            ApplyValue(stop_);
        ButtonVoltageStopClick();
    }
}

void QuickScanEngine::ApplyValue(double value)
{
    if (AppClosing)
        return;
    console_.View().iKnobVCRP->setPosition(value);
    console_.iKnobVCRPPositionChangeFinished();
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
    host_.SetGaugeProgressPara(false, 0);
    host_.LockFormControls(true);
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
}
