#include "quick/DynamicModeController.h"

#include "app/DataStru.h"
#include "app/FeatureParaFiles.h"
#include "app/Messages.h"
#include "app/Waits.h"
#include "console/ConsoleController.h"
#include "console/ConsoleView.h"
#include "control/FeatureHost.h"
#include "control/LoadControl.h"
#include "link/LoadLink.h"
#include "quick/QuickTexts.h"
#include "ui/Lamp.h"

#include <QScopeGuard>

namespace {
constexpr int LineFreeWaitMs = 200;   // for an outstanding poll, and the input-on command
constexpr int DynamicWaitMs = 160;    // parameter frame, start command and trigger coil
} // namespace

DynamicModeController::DynamicModeController(LoadLink& link, ConsoleController& console, FeatureHost& host,
                                             QObject* parent)
    : QObject(parent)
    , link_(link)
    , control_(LoadControl::Of(link))
    , console_(console)
    , host_(host)
{
}

DynamicModeController::StartResult DynamicModeController::SetLoadDynamicMode(int index)
{
    // A second click while a start waits for the line or the answer is not a new start.
    if (index < 1 || index > DynamicParaStru::SetCount || starting_ || IsRunning())
        return StartResult::Declined;
    if (link_.MessageDlgCommFailed())
        return StartResult::NoLink;
    OwnerLease lease = control_.AcquireOrTell(LoadOwner::Transient);
    if (!lease)
        return StartResult::Declined;
    starting_ = true;
    const auto done = qScopeGuard([this] { starting_ = false; });
    // The question comes before the line is taken: polling and supervision go on while
    // the box waits for the operator, so the readouts stay live and a lost link shows.
    const bool askedInputOn = !LoadStatus.InputOn;
    if (askedInputOn && ShowMessage(MessageKind::Confirmation, InputOffConfirmText()) != MessageAnswer::Yes)
        return StartResult::Declined;
    // The lease (a close) or the link may have gone while the box was open.
    if (!lease || AppClosing)
        return StartResult::Declined;
    if (link_.MessageDlgCommFailed())
        return StartResult::NoLink;
    {
        LoadControl::LineUse line(control_, LineFreeWaitMs);
        // The input switch follows what the load acknowledged.
        if (askedInputOn && !LoadStatus.InputOn)
            control_.SwitchInputCommandOnly(true, LineFreeWaitMs);
        host_.LockFormControls(false, keep_);
        lease.OnRelease([this] { host_.LockFormControls(true); });

        const int set = index - 1;
        const auto value = [set](DynamicParaIndex param) { return DynamicPara.Value[param][set]; };
        link_.SendLoadSetDynamicModePara(DynamicPara.DynamicTrigger, DynamicWaitMs, value(DynamicLevelA),
                                         value(DynamicWidthA), value(DynamicRising), value(DynamicLevelB),
                                         value(DynamicWidthB), value(DynamicFalling), DynamicWaitMs);
    }
    lease_ = std::move(lease);

    runningIndex_ = index;
    console_.View().iLedTran->setLit(true);
    emit started(index);
    return StartResult::Started;
}

void DynamicModeController::ButtonDynamicTriggerClick()
{
    // The next lamp refresh puts the trigger lamp out again.
    console_.View().iLedTrigger->setLit(true);
    LoadControl::LineUse line(control_, LineFreeWaitMs);
    link_.SendLoadSetTriggerState(true, DynamicWaitMs);
}

void DynamicModeController::ButtonDynamicStopClick()
{
    // Another run's load is not this transient's to hand back.
    if (!lease_ && control_.IsHeld())
        return;
    if (lease_)
        lease_.Release();
    else
        host_.LockFormControls(true);
    runningIndex_ = 0;
    console_.View().iLedTran->setLit(false);
    emit stopped();
    // The static value of the console mode with its mode's command ends the transient.
    control_.ApplyConsoleSetValue();
}

bool DynamicModeController::SelectTriggerMode(int mode)
{
    if (mode < 0 || mode > 2 || mode == DynamicPara.DynamicTrigger)
        return false;
    DynamicPara.DynamicTrigger = mode;
    WriteDynamicPara();
    return true;
}
