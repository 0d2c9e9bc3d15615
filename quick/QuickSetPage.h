#pragma once
// The quick functions of the QuickSet page put together: the hotkey, dynamic-mode and
// scan panels with their controllers, and the I-V curve panel, placed into the panels
// the main window gives, and bound to the console's mode hand-over and the link's
// I-V capture step.

#include <QObject>

class ConsoleController;
class DynamicModeController;
class DynamicPanel;
class FeatureHost;
class HotKeyPanel;
class IVCurvePanel;
class LoadLink;
class QuickScanEngine;
class QWidget;
class ScanPanel;

class QuickSetPage : public QObject {
    Q_OBJECT
public:
    struct Panels {
        QWidget* hotKeyMain;        // PanelHotKeyMain
        QWidget* dynamicMain;       // PanelDynamicMain
        QWidget* voltageScanMain;   // PanelVoltageScanMain
        QWidget* voltageScanIV;     // PanelVoltageScanIV
        QWidget* monitorPlots[2];   // kept usable while a scan runs
    };

    QuickSetPage(LoadLink& link, ConsoleController& console, FeatureHost& host, const Panels& panels,
                 QObject* parent = nullptr);

    // The dynamic captions and trigger choice from the record (after every read of it).
    void SetDynamicPara();
    void ChangeLanguage(quint8 language);
    // The program closes: the scan stops without sending more, and a running transient
    // ends with the console's static value, so the load is not left switching levels.
    void FormClosing();

    HotKeyPanel& HotKeys() { return *hotKeys_; }
    DynamicModeController& Dynamic() { return *dynamic_; }
    DynamicPanel& DynamicView() { return *dynamicPanel_; }
    QuickScanEngine& Scan() { return *scan_; }
    ScanPanel& ScanView() { return *scanPanel_; }
    IVCurvePanel& IVCurve() { return *ivCurve_; }

private:
    HotKeyPanel* hotKeys_;
    DynamicModeController* dynamic_;
    DynamicPanel* dynamicPanel_;
    QuickScanEngine* scan_;
    ScanPanel* scanPanel_;
    IVCurvePanel* ivCurve_;
    QWidget* ivFrame_;
};
