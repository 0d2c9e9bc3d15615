#include "console/SwitchController.h"

#include "app/DataStru.h"
#include "app/Messages.h"
#include "app/Waits.h"
#include "console/ConsoleView.h"
#include "control/LoadControl.h"
#include "console/LampRules.h"
#include "console/ModeController.h"
#include "link/LoadLink.h"
#include "ui/SwitchImage.h"

#include <QApplication>
#include <QPointer>

namespace {
constexpr int SwitchWaitMs = 200;
} // namespace

SwitchController::SwitchController(LoadLink& link, ConsoleView& view, ModeController& modes, QObject* parent)
    : QObject(parent)
    , control_(LoadControl::Of(link))
    , view_(view)
{
    Q_UNUSED(modes);
    connect(&control_, &LoadControl::switchStatesChanged, this, &SwitchController::ShowSwitchStates);
    connect(view_.ImageRemoteState, &SwitchImage::pressed, this, &SwitchController::ImageRemoteStateMouseDown);
    connect(view_.ImageOutputState, &SwitchImage::pressed, this, &SwitchController::ImageOutputStateMouseDown);
    connect(view_.ImageShortCircuitState, &SwitchImage::pressed, this, &SwitchController::ImageShortCircuitStateMouseDown);
    connect(view_.ImageRWLockState, &SwitchImage::pressed, this, &SwitchController::ImageRWLockStateMouseDown);
    connect(view_.ImageSenseState, &SwitchImage::pressed, this, &SwitchController::ImageSenseStateMouseDown);
}

void SwitchController::SetImageControlState(SwitchImage* image, bool on)
{
    if (image)
        image->setOn(on);
}

void SwitchController::ShowSwitchStates()
{
    SetImageControlState(view_.ImageRemoteState, LoadStatus.Remote);
    SetImageControlState(view_.ImageOutputState, LoadStatus.InputOn);
    SetImageControlState(view_.ImageShortCircuitState, LoadStatus.ShortCircuit);
    SetImageControlState(view_.ImageRWLockState, LoadStatus.RWLock);
    SetImageControlState(view_.ImageSenseState, LoadStatus.Sense);
}

void SwitchController::RefreshLamps()
{
    view_.ShowLamps(LampStatesFor(LoadStatus, CommOK));
}

template <typename Action>
void SwitchController::RunSwitch(SwitchImage* image, Qt::MouseButton button, Action action)
{
    if (button != Qt::LeftButton || !control_.ConsoleMayDrive())
        return;
    // With the link down the load would never get the command: the switch stays where
    // it is and the operator is told why.
    if (control_.Link().MessageDlgCommFailed())
        return;
    // Disabled until the commands are through: a second press while the waits pump
    // events is ignored.
    QPointer<SwitchImage> guard(image);
    // Disabling a focused widget hands the focus to the next one, so a key pressed while
    // the commands go out would work the next switch (Space twice on the input switch
    // would short-circuit the load). The focus waits on the switch panel, which ignores
    // keys, and comes back afterwards unless the operator has moved it meanwhile.
    const bool hadFocus = image->hasFocus();
    QPointer<QWidget> parking = hadFocus ? image->parentWidget() : nullptr;
    if (parking)
        parking->setFocus(Qt::OtherFocusReason);
    image->setEnabled(false);
    action();
    if (guard) {
        guard->setEnabled(true);
        if (hadFocus && guard->isEnabled() && (!parking || QApplication::focusWidget() == parking))
            guard->setFocus(Qt::OtherFocusReason);
    }
}

void SwitchController::ImageRemoteStateMouseDown(Qt::MouseButton button)
{
    RunSwitch(view_.ImageRemoteState, button, [this] {
        const bool on = !LoadStatus.Remote;
        control_.SwitchRemote(on, SwitchWaitMs);
    });
}

void SwitchController::ImageOutputStateMouseDown(Qt::MouseButton button)
{
    RunSwitch(view_.ImageOutputState, button, [this] {
        const bool on = !LoadStatus.InputOn;
        control_.SwitchInput(on, SwitchWaitMs);
    });
}

void SwitchController::ImageShortCircuitStateMouseDown(Qt::MouseButton button)
{
    RunSwitch(view_.ImageShortCircuitState, button, [this] {
        const bool on = !LoadStatus.ShortCircuit;
        control_.SwitchShortCircuit(on, SwitchWaitMs);
    });
}

void SwitchController::ImageRWLockStateMouseDown(Qt::MouseButton button)
{
    if (button != Qt::LeftButton)
        return;
    // The refusal comes first, link or not: the operator must take PC control first.
    if (LoadStatus.RWLock && !LoadStatus.Remote) {
        ShowMessage(MessageKind::Warning, tr("Please switch to PC control mode for operation!"));
        return;
    }
    RunSwitch(view_.ImageRWLockState, button, [this] {
        const bool enableLocalKeys = !LoadStatus.RWLock;
        control_.SwitchLocalKeys(enableLocalKeys, SwitchWaitMs);
    });
}

void SwitchController::ImageSenseStateMouseDown(Qt::MouseButton button)
{
    RunSwitch(view_.ImageSenseState, button, [this] {
        const bool on = !LoadStatus.Sense;
        // The load switches its input off when sensing changes (the load control clears
        // InputOn once the load took the change, and the pictures follow).
        control_.SwitchSense(on, SwitchWaitMs);
    });
}
