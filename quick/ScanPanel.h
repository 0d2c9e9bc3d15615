#pragma once
// The quick-scan panel of the QuickSet page: start, stop, step and delay of the current
// mode (stored on every change by the operator), Run, Pause/Resume and Stop, the step
// display while a scan runs, and the button that shows the I-V curve (CV only).

#include <QWidget>

class QDoubleSpinBox;
class QFrame;
class QLabel;
class QPushButton;
class QuickScanEngine;
class SevenSegmentDisplay;

class ScanPanel : public QWidget {
    Q_OBJECT
public:
    explicit ScanPanel(QuickScanEngine& engine, QWidget* parent = nullptr);

    // The four fields from the mode's stored set, with the mode's MAX as upper bound.
    void SetScanPara(int mode);
    // The I-V curve button is offered in CV only.
    void ShowIVCurveButton(bool available);
    void ButtonVoltageRunClick();
    void ChangeLanguage(quint8 language);

    QLabel* bsLabelVoltageScanStart = nullptr;
    QLabel* bsLabelVoltageScanStop = nullptr;
    QLabel* bsLabelVoltageScanStep = nullptr;
    QLabel* bsLabelVoltageScanDelay = nullptr;
    QDoubleSpinBox* iAnalogVoltageScanStart = nullptr;
    QDoubleSpinBox* iAnalogVoltageScanStop = nullptr;
    QDoubleSpinBox* iAnalogVoltageScanStep = nullptr;
    QDoubleSpinBox* iAnalogVoltageScanDelay = nullptr;
    QLabel* LabelVoltageScanStartUnit = nullptr;
    QLabel* LabelVoltageScanStopUnit = nullptr;
    QLabel* LabelVoltageScanStepUnit = nullptr;
    QLabel* LabelVoltageScanDelayUnit = nullptr;
    QFrame* PanelButtonVoltageRun = nullptr;
    QPushButton* ButtonVoltageRun = nullptr;
    QFrame* PanelButtonVoltagePause = nullptr;
    QPushButton* ButtonVoltagePause = nullptr;
    QFrame* PanelButtonVoltageStop = nullptr;
    QPushButton* ButtonVoltageStop = nullptr;
    QFrame* PanelVoltageScanning = nullptr;
    QLabel* bsLabelVoltageScanStepCount = nullptr;
    QLabel* bsLabelVoltageScanStepCountValue = nullptr;
    QLabel* bsLabelVoltageScanStepNow = nullptr;
    QLabel* bsLabelVoltageScanStepNowValue = nullptr;
    QLabel* bsLabelVoltageScanVoltageStepNow = nullptr;
    SevenSegmentDisplay* iAnalogVoltageScanStepNow = nullptr;
    QFrame* PanelButtonVoltageScanIVCurve = nullptr;
    QPushButton* ButtonVoltageScanIVCurve = nullptr;

signals:
    void ivCurveButtonClicked();

protected:
    void changeEvent(QEvent* event) override;

private:
    // A field changed by the operator: stored in the current mode's set and written.
    void FieldChangedByUser();
    void ShowStarted(qint32 stepsTotal, double startValue);
    void ShowStep(qint32 stepNow, double value);
    void ShowPaused(bool paused);
    void ShowStopped();
    void retranslate();

    QuickScanEngine& engine_;
    bool filling_ = false;
};
