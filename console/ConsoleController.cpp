/*
 * Creates the console's mode, switch and monitor controllers on one link and view, and routes the
 * link's signals to them. It also forwards the program-wide entry points to whichever controller
 * does the work.
 */
#include "console/ConsoleController.h"

#include "app/DataStru.h"
#include "console/ConsoleView.h"
#include "console/ModeController.h"
#include "console/MonitorController.h"
#include "console/SwitchController.h"
#include "control/LoadControl.h"
#include "link/LoadLink.h"

// The switch and monitor controllers take the mode controller, so modes_ must be built first. The
// members are declared in that order. All three controllers are QObject children of this object.
ConsoleController::ConsoleController(LoadLink& link, ConsoleView& view, QObject* parent)
    : QObject(parent)
    , link_(link)
    , view_(view)
    , modes_(new ModeController(link, view, this))
    , switches_(new SwitchController(link, view, *modes_, this))
    , monitor_(new MonitorController(view, *modes_, this))
{
    AttachLinkSignals();
}

ConsoleController::~ConsoleController() = default;

void ConsoleController::AttachLinkSignals()
{
    // Connecting twice would make every reaction below run twice per signal.
    if (attached_)
        return;
    attached_ = true;
    // The controller given as context ends the lambda's connection when that controller is
    // destroyed.
    connect(&link_, &LoadLink::readingDecoded, monitor_, [this] { monitor_->ShowReadings(); });
    connect(&link_, &LoadLink::plotSampleDue, monitor_, [this] { monitor_->AddPlotSample(); });
    connect(&link_, &LoadLink::outageGap, monitor_, &MonitorController::AddOutageGap);
    // The readouts look stale from the moment the load stops answering (or answers with
    // invalid readings, which break the curves too) until the next valid reading.
    connect(&link_, &LoadLink::outageGap, monitor_, &MonitorController::ShowReadingsLost);
    connect(&link_, &LoadLink::statusBarChanged, monitor_, [this] {
        // A status bar change only blanks the readouts while CommOK is false.
        if (!CommOK)
            monitor_->ShowReadingsLost();
    });
    connect(&link_, &LoadLink::lampRefresh, switches_, &SwitchController::RefreshLamps);
    connect(&link_, &LoadLink::switchStatesRead, switches_, &SwitchController::ShowSwitchStates);
    connect(&link_, &LoadLink::inputSwitchedOffByProtection, switches_,
            [this] { SwitchController::SetImageControlState(view_.ImageOutputState, false); });
    // The mode is taken from LoadStatus each time the link asks, not from the view.
    connect(&link_, &LoadLink::modeRefreshRequested, modes_, [this] { modes_->SetLoadOperationMode(LoadStatus.Mode); });
}

LoadControl& ConsoleController::Control()
{
    return LoadControl::Of(link_);
}

void ConsoleController::SetLoadOperationMode(int mode)
{
    modes_->SetLoadOperationMode(mode);
}

void ConsoleController::iKnobVCRPPositionChangeFinished()
{
    modes_->iKnobVCRPPositionChangeFinished();
}

void ConsoleController::SetCurveLineWidth()
{
    monitor_->SetCurveLineWidth();
}

void ConsoleController::ResetMonitorPlotData()
{
    monitor_->ResetMonitorPlotData();
}

void ConsoleController::ChangeLanguage(quint8 language)
{
    view_.ChangeLanguage(language);
}
