#pragma once
// The quick scan: steps the set value of the console mode from start to stop, holding
// each value for the delay, through the console's apply routine; in CV every step also
// records one (voltage, current) reading for the I-V curve. Windowless: the scan panel
// shows what the signals report.

#include "app/FeatureParaStru.h"
#include "control/OwnerLease.h"
#include "link/RequestResult.h"
#include "quick/ScanPlan.h"

#include <QList>
#include <QObject>
#include <QTimer>

class ConsoleController;
class FeatureHost;
class LoadControl;
class LoadLink;
class QWidget;

class QuickScanEngine : public QObject {
    Q_OBJECT
public:
    QuickScanEngine(LoadLink& link, ConsoleController& console, FeatureHost& host, QObject* parent = nullptr);

    // Controls that stay usable while the console is locked for a scan.
    void SetKeptControls(const QList<QWidget*>& keep) { keep_ = keep; }

    // Run with these start, stop, step and delay: false (after the message) when the
    // link is down, the values are refused or another run holds the load.
    bool ButtonVoltageRunClick(const ScanModeParaStru& para);
    // Pause ⇄ resume.
    void ButtonVoltagePauseClick();
    // Ends the scan; the load keeps the last applied value.
    void ButtonVoltageStopClick();
    void TimerVoltageScanTimer();
    // One reading while a sample is requested (the dispatcher's I-V capture step).
    void CaptureScanSample();
    // The program closes: the step timer stops and nothing more is sent.
    void Shutdown();

    qint32 StepsTotal() const { return plan_.StepsTotal; }
    qint32 StepNow() const { return ScanStepNow; }
    double StepDelta() const { return plan_.StepDelta; }

    QTimer TimerVoltageScan;

signals:
    void started(qint32 stepsTotal, double startValue);
    void stepShown(qint32 stepNow, double value);
    void pausedChanged(bool paused);
    void stopped();
    // The last sample after the end of a scan was recorded: redraw the I-V curve.
    void ivCurveRefreshRequested();

private:
    // Applies a value through the load control (which clamps it; the knob follows).
    RequestOutcome ApplyValue(double value);

    LoadLink& link_;
    LoadControl& control_;
    OwnerLease lease_;
    ConsoleController& console_;
    FeatureHost& host_;
    QList<QWidget*> keep_;
    ScanPlanStru plan_;
    qint32 ScanStepNow = 1;
    double start_ = 0;
    double stop_ = 0;
};
