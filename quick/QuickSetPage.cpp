/*
 * Builds the QuickSet page's controllers and panels and places each panel in the main-window panel
 * given for it. It then wires them together. The console's mode changes refill the hotkey and scan
 * panels, and the link's capture step feeds the scan engine. The engine's end-of-scan request
 * redraws the I-V curve.
 */
#include "quick/QuickSetPage.h"

#include "app/DataStru.h"
#include "console/ConsoleController.h"
#include "console/ModeController.h"
#include "link/LoadLink.h"
#include "quick/DynamicModeController.h"
#include "quick/DynamicPanel.h"
#include "quick/HotKeyPanel.h"
#include "quick/IVCurvePanel.h"
#include "quick/QuickScanEngine.h"
#include "quick/ScanPanel.h"

#include <QBoxLayout>
#include <QWidget>

namespace {

// Puts content into a panel of the main window, below the panel's title (the panel's
// own layout holds the title and a stretch; the content goes between them).
void PlaceInPanel(QWidget* panel, QWidget* content)
{
    // If the panel already has a box layout, the content goes at index 1, after the title and
    // before the stretch. An empty layout gets it at index 0.
    if (auto* box = qobject_cast<QBoxLayout*>(panel->layout())) {
        box->insertWidget(std::min(1, box->count()), content);
        return;
    }
    // If there is no box layout yet, a new column holds the content with a stretch below it.
    auto* box = new QVBoxLayout(panel);
    box->addWidget(content);
    box->addStretch(1);
}

} // namespace

// Initializers run in member declaration order, which puts dynamic_ before dynamicPanel_ and scan_
// before scanPanel_, as their constructors dereference them.
QuickSetPage::QuickSetPage(LoadLink& link, ConsoleController& console, FeatureHost& host, const Panels& panels,
                           QObject* parent)
    : QObject(parent)
    , hotKeys_(new HotKeyPanel(console, panels.hotKeyMain))
    , dynamic_(new DynamicModeController(link, console, host, this))
    , dynamicPanel_(new DynamicPanel(*dynamic_, panels.dynamicMain))
    , scan_(new QuickScanEngine(link, console, host, this))
    , scanPanel_(new ScanPanel(*scan_, panels.voltageScanMain))
    , ivCurve_(new IVCurvePanel(panels.voltageScanIV))
    , ivFrame_(panels.voltageScanIV)
{
    PlaceInPanel(panels.hotKeyMain, hotKeys_);
    PlaceInPanel(panels.dynamicMain, dynamicPanel_);
    PlaceInPanel(panels.voltageScanMain, scanPanel_);
    dynamic_->SetKeptControls({panels.dynamicMain});
    // A running scan leaves its own panel and both monitor plots usable.
    scan_->SetKeptControls({panels.voltageScanMain, panels.monitorPlots[0], panels.monitorPlots[1]});

    ModeController& modes = console.Modes();
    connect(&modes, &ModeController::SetHotKeyParaRequested, hotKeys_, &HotKeyPanel::SetHotKeyPara);
    connect(&modes, &ModeController::SetScanParaRequested, scanPanel_, &ScanPanel::SetScanPara);
    connect(&modes, &ModeController::IVCurveAvailabilityChanged, this, [this](bool available) {
        scanPanel_->ShowIVCurveButton(available);
        // When availability is lost, the whole I-V frame is hidden, not only its button.
        if (!available && ivFrame_)
            ivFrame_->hide();
    });
    // Each capture step of the link lets the engine try to record one reading.
    connect(&link, &LoadLink::scanSampleStep, scan_, &QuickScanEngine::CaptureScanSample);
    connect(scan_, &QuickScanEngine::ivCurveRefreshRequested, ivCurve_, &IVCurvePanel::ButtonVoltageScanIVRefreshClick);
    connect(scanPanel_, &ScanPanel::ivCurveButtonClicked, ivCurve_, &IVCurvePanel::ButtonVoltageScanIVCurveClick);

    // The page shows the console's current mode from the start.
    hotKeys_->SetHotKeyPara(LoadStatus.Mode);
    scanPanel_->SetScanPara(LoadStatus.Mode);
    // At start the I-V button follows the same rule as the availability signal later: it is shown
    // only in CV mode.
    scanPanel_->ShowIVCurveButton(LoadStatus.Mode == ModeCV);
    SetDynamicPara();
}

void QuickSetPage::SetDynamicPara()
{
    dynamicPanel_->SetDynamicPara();
}

void QuickSetPage::ChangeLanguage(quint8 language)
{
    hotKeys_->ChangeLanguage(language);
    dynamicPanel_->ChangeLanguage(language);
    scanPanel_->ChangeLanguage(language);
    ivCurve_->ChangeLanguage(language);
}

void QuickSetPage::FormClosing()
{
    // Shutdown stops the step timer and releases the load without applying another value. The
    // dynamic stop is called only for a running transient.
    scan_->Shutdown();
    if (dynamic_->IsRunning())
        dynamic_->ButtonDynamicStopClick();
}
