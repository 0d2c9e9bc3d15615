#include "control/LoadControl.h"

#include "app/DataStru.h"
#include "app/Messages.h"
#include "app/TimerUtil.h"
#include "app/Waits.h"
#include "control/ConsoleFlags.h"
#include "link/LoadLink.h"
#include "link/codec/LoadCommands.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int ApplyWaitMs = 100;

int ValidModeOf(int mode)
{
    return mode >= ModeCV && mode <= ModeCW ? mode : int(ModeCC);
}
} // namespace

LoadControl& LoadControl::Of(LoadLink& link)
{
    if (auto* control = link.findChild<LoadControl*>(QString(), Qt::FindDirectChildrenOnly))
        return *control;
    return *new LoadControl(link);
}

LoadControl::LoadControl(LoadLink& link)
    : QObject(&link), link_(link)
{
}

// ---- Lease ------------------------------------------------------------------------------

OwnerLease LoadControl::Acquire(LoadOwner owner, QString* refusal)
{
    if (IsHeld()) {
        if (refusal)
            *refusal = LoadBusyText(holder_, UILanguage);
        return {};
    }
    holder_ = owner;
    token_ = ++lastToken_;
    restores_.clear();
    emit holderChanged(holder_);
    return OwnerLease(this, owner, token_);
}

OwnerLease LoadControl::AcquireOrTell(LoadOwner owner)
{
    QString refusal;
    OwnerLease lease = Acquire(owner, &refusal);
    if (!lease)
        ShowMessage(MessageKind::Warning, refusal);
    return lease;
}

void LoadControl::ReleaseLease(quint64 token)
{
    if (!IsCurrent(token))
        return;
    // The load is free from here on, even if a restore action waits and runs events.
    holder_ = LoadOwner::None;
    token_ = 0;
    std::vector<std::function<void()>> restores;
    restores.swap(restores_);
    link_.SetPollPlan(PollPlan{});
    // Whatever way the run ended, polling runs again (unless a routine has the line, or
    // the program is closing: PollEnabled then stays off by itself).
    if (!link_.IsLineHeld())
        PollEnabled = true;
    for (auto it = restores.rbegin(); it != restores.rend(); ++it)
        if (*it)
            (*it)();
    emit holderChanged(LoadOwner::None);
}

void LoadControl::SetLeasePlan(quint64 token, const PollPlan& plan)
{
    if (IsCurrent(token))
        link_.SetPollPlan(plan);
}

void LoadControl::AddRestore(quint64 token, std::function<void()> restore)
{
    if (IsCurrent(token))
        restores_.push_back(std::move(restore));
}

LoadControl::LineUse::LineUse(LoadControl& control, int waitMs)
    : control_(control)
{
    ++control_.lineUses_;
    control_.link_.HoldLine();
    PollEnabled = false;
    WaitReply(waitMs);
}

LoadControl::LineUse::~LineUse()
{
    control_.link_.ReleaseLine();
    if (--control_.lineUses_ == 0 && !control_.link_.IsLineHeld())
        PollEnabled = true;
}

// ---- Set values -------------------------------------------------------------------------

double LoadControl::ClampSetValue(int mode, double value)
{
    const double maximum = std::max(0.0, SystemPara.knob(ValidModeOf(mode)).MAX);
    if (!std::isfinite(value))
        return std::isinf(value) && value > 0 ? maximum : 0.0;
    // Set values have the console knob's resolution (a millionth), so a value reaches the
    // load the same whether it came through the knob or not.
    return std::clamp(std::round(value * 1e6) / 1e6, 0.0, maximum);
}

bool LoadControl::IsApplying() const
{
    return SetValueBusy;
}

RequestOutcome LoadControl::ApplySetValue(double value)
{
    // The value belongs to the mode it was asked in; should the console switch meanwhile,
    // the new mode's own value goes out instead.
    const int askedMode = ValidModeOf(LoadStatus.Mode);
    return ApplyFromSource([askedMode, value](int mode) { return mode == askedMode ? value : PresetFor(LoadStatus, mode); });
}

RequestOutcome LoadControl::ApplyConsoleSetValue()
{
    if (consoleSource_)
        return ApplyFromSource(consoleSource_);
    return ApplyFromSource([](int mode) { return PresetFor(LoadStatus, mode); });
}

RequestOutcome LoadControl::ApplyFromSource(const std::function<double(int mode)>& valueOfMode)
{
    if (SetValueBusy)
        return {RequestResult::Dropped, 0};
    SetValueBusy = true;

    int mode = ValidModeOf(LoadStatus.Mode);
    emit setValueApplying(mode, ClampSetValue(mode, valueOfMode(mode)));
    RequestOutcome outcome;
    {
        LineUse line(*this, ApplyWaitMs);
        // The wait runs events: a mode click or a mode refresh from the load may have
        // switched the console meanwhile. Mode and value are taken now, so the load never
        // gets one mode's value under another mode's command.
        mode = ValidModeOf(LoadStatus.Mode);
        for (;;) {
            const double value = ClampSetValue(mode, valueOfMode(mode));
            const double before = PresetFor(LoadStatus, mode);
            emit setValueApplying(mode, value);
            PresetFor(LoadStatus, mode) = value;
            outcome = WriteSetValue(mode, value);
            if (LoadDidNotTake(outcome)) {
                // The console goes on showing what the load has, not a value it never took.
                PresetFor(LoadStatus, mode) = before;
                emit setValueApplying(mode, before);
            }
            // A mode click while the value went out switched the console, but its own
            // write was dropped as this routine was busy: the new mode goes out as well,
            // or the load would stay in the old mode while the console shows the new one.
            const int shownMode = ValidModeOf(LoadStatus.Mode);
            if (shownMode == mode)
                break;
            mode = shownMode;
        }
    }
    SetValueBusy = false;
    return outcome;
}

bool LoadControl::LoadDidNotTake(const RequestOutcome& outcome)
{
    // Never sent or refused: not taken. Unanswered on a link that has meanwhile been
    // found lost: not taken either (the load is gone). A single reply lost on a live
    // link most likely followed a write the load did take.
    return outcome.result == RequestResult::Dropped || outcome.result == RequestResult::Exception
        || (outcome.result == RequestResult::TimedOut && !CommOK);
}

RequestOutcome LoadControl::WriteSetValue(int mode, double value)
{
    switch (mode) {
    case ModeCV:
        return link_.SendLoadWriteXRAMFloat(LoadMap::RegSetCV, LoadCommand::ActivateCV, value, ApplyWaitMs, ApplyWaitMs);
    case ModeCR:
        return link_.SendLoadWriteXRAMFloat(LoadMap::RegSetCR, LoadCommand::ActivateCR, value, ApplyWaitMs, ApplyWaitMs);
    case ModeCW: {
        // Entering CW (or leaving a short circuit in CW) with the input on: the load
        // takes the new power only with its input switched off and on around the write.
        const bool rearm = LoadStatus.InputOn && CwRearmPending;
        if (rearm)
            link_.SendLoadWriteCMD(LoadCommand::InputOff, ApplyWaitMs);
        RequestOutcome outcome =
            link_.SendLoadWriteXRAMFloat(LoadMap::RegSetCW, LoadCommand::ActivateCW, value, ApplyWaitMs, ApplyWaitMs);
        if (rearm) {
            const RequestOutcome on = link_.SendLoadWriteCMD(LoadCommand::InputOn, ApplyWaitMs);
            if (outcome.Ok())
                outcome = on;
            ResetTimer(link_.TimerAutoReadVCRP, false, 0);
        }
        CwRearmPending = false;
        return outcome;
    }
    default:
        return link_.SendLoadWriteCCBlock(ApplyWaitMs, value);
    }
}

RequestOutcome LoadControl::WriteModeRegister(int mode, double value, int waitMs)
{
    mode = ValidModeOf(mode);
    return link_.SendLoadWriteXRAMFloat(SetValueRegister(mode), 0, ClampSetValue(mode, value), waitMs, 0);
}

RequestOutcome LoadControl::WriteModeValue(int mode, double value, int waitMs)
{
    mode = ValidModeOf(mode);
    return link_.SendLoadWriteXRAMFloat(SetValueRegister(mode), ModeCommand(mode), ClampSetValue(mode, value), waitMs,
                                        waitMs);
}

RequestOutcome LoadControl::WriteDischargeCurrent(double current, int waitMs)
{
    const RequestOutcome value =
        link_.SendLoadWriteXRAMFloat(LoadMap::RegSetCC, 0, ClampSetValue(ModeCC, current), waitMs, 0);
    if (value.result == RequestResult::Dropped)
        return value;
    return link_.SendLoadWriteCMD(LoadCommand::StartBatteryDischarge, waitMs);
}

void LoadControl::SelectMode(int mode)
{
    emit modeSelectRequested(ValidModeOf(mode));
}

// ---- Switches ---------------------------------------------------------------------------

// The switch flags (and so the switch pictures and the lamps) take a new state only when
// the load acknowledged the command: a command that timed out, was refused or never went
// out (port closed, cable pulled) leaves them showing what the load still has.

RequestOutcome LoadControl::SwitchInputCommandOnly(bool on, int waitMs)
{
    const RequestOutcome outcome = link_.SendLoadWriteCMD(on ? LoadCommand::InputOn : LoadCommand::InputOff, waitMs);
    if (outcome.Ok())
        LoadStatus.InputOn = on;
    emit switchStatesChanged();
    return outcome;
}

RequestOutcome LoadControl::SwitchInput(bool on, int waitMs)
{
    LineUse line(*this, waitMs);
    if (!on)
        return SwitchInputCommandOnly(false, waitMs);
    const RequestOutcome outcome = link_.SendLoadWriteCMD(LoadCommand::InputOn, waitMs);
    if (outcome.Ok()) {
        // The load gets the mode and set value again with the input on.
        ApplyConsoleSetValue();
        LoadStatus.InputOn = true;
    }
    emit switchStatesChanged();
    return outcome;
}

RequestOutcome LoadControl::SwitchShortCircuit(bool on, int waitMs)
{
    LineUse line(*this, waitMs);
    if (on) {
        const RequestOutcome outcome = link_.SendLoadWriteCMD(LoadCommand::ShortCircuitOn, waitMs);
        if (outcome.Ok())
            LoadStatus.ShortCircuit = true;
        emit switchStatesChanged();
        return outcome;
    }
    // Releasing has no command of its own: writing the mode's set value puts the load
    // back into its mode.
    const bool cw = LoadStatus.Mode == ModeCW;
    if (cw)
        CwRearmPending = true;
    const RequestOutcome outcome = ApplyConsoleSetValue();
    if (outcome.Ok())
        LoadStatus.ShortCircuit = false;
    emit switchStatesChanged();
    if (outcome.Ok() && cw && LoadStatus.InputOn) {
        // Give the load time to settle in CW before the polling reads again.
        PollEnabled = false;
        DelayMs(waitMs);
    }
    return outcome;
}

RequestOutcome LoadControl::SwitchRemote(bool on, int waitMs)
{
    LineUse line(*this, waitMs);
    const RequestOutcome outcome = link_.SendLoadSetRemoteState(on, waitMs);
    if (outcome.Ok())
        LoadStatus.Remote = on;
    emit switchStatesChanged();
    return outcome;
}

RequestOutcome LoadControl::SwitchLocalKeys(bool enabled, int waitMs)
{
    LineUse line(*this, waitMs);
    const RequestOutcome outcome = link_.SendLoadSetRWLockState(enabled, waitMs);
    if (outcome.Ok())
        LoadStatus.RWLock = enabled;
    emit switchStatesChanged();
    return outcome;
}

RequestOutcome LoadControl::SwitchSense(bool on, int waitMs)
{
    LineUse line(*this, waitMs);
    const RequestOutcome outcome = link_.SendLoadSetSenseState(on, waitMs, waitMs);
    if (outcome.Ok()) {
        LoadStatus.Sense = on;
        // The load switches its input off when sensing changes.
        LoadStatus.InputOn = false;
    }
    emit switchStatesChanged();
    return outcome;
}

RequestOutcome LoadControl::Trigger(int waitMs)
{
    LineUse line(*this, waitMs);
    return link_.SendLoadSetTriggerState(true, waitMs);
}
