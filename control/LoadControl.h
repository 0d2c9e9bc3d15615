#pragma once
// The one road by which anything changes the load: set values in a mode (register,
// 0 … the mode's maximum, the mode's command), the input and the other switches, and the
// owner lease that decides who drives the load. No widget: the console is a view on it
// (it follows the signals) and the run engines, the remote server and the job runner
// call it.
//
// Everything runs on the GUI thread. The waits for the load's replies run other events,
// so a call may run inside another call's wait; the line use below keeps polling away
// while a routine's requests are on the line.

#include "control/LoadOwner.h"
#include "control/OwnerLease.h"
#include "link/PollPlan.h"
#include "link/RequestResult.h"

#include <QObject>
#include <functional>
#include <vector>

class LoadLink;

class LoadControl : public QObject {
    Q_OBJECT
public:
    // The control of this link: made on first use, owned by the link (one per link).
    static LoadControl& Of(LoadLink& link);

    LoadLink& Link() const { return link_; }

    // ---- Who drives the load -----------------------------------------------------------
    // Takes the load for `owner`. When another run holds it the lease is empty and
    // `refusal` (if given) says who holds it.
    OwnerLease Acquire(LoadOwner owner, QString* refusal = nullptr);
    // The same, telling the operator in a warning box when the load is taken.
    OwnerLease AcquireOrTell(LoadOwner owner);
    bool IsHeld() const { return holder_ != LoadOwner::None; }
    LoadOwner Holder() const { return holder_; }
    // True while the run with this token holds the load.
    bool IsCurrent(quint64 token) const { return token != 0 && token == token_; }
    // The console's own input (knob, keypad, mode buttons, switches, hotkeys) drives the
    // load only while no run holds it.
    bool ConsoleMayDrive() const { return !IsHeld(); }

    // Pauses polling while a routine's requests are on the line: the line is held, an
    // outstanding poll is answered or timed out first (up to waitMs), and polling runs
    // again when the last line use ends (unless the holder's plan pauses it).
    class LineUse {
    public:
        LineUse(LoadControl& control, int waitMs);
        ~LineUse();
        LineUse(const LineUse&) = delete;
        LineUse& operator=(const LineUse&) = delete;

    private:
        LoadControl& control_;
    };

    // ---- Set values -------------------------------------------------------------------
    // The set value at the knob's resolution (a millionth), clamped to 0 … the mode's
    // maximum (SystemPara); not a number gives 0.
    static double ClampSetValue(int mode, double value);
    // Applies `value` as the set value of the console's mode (LoadStatus.Mode): stored as
    // the mode's preset and written with the command that switches the load into the
    // mode (CC: one block; CW after a mode change with the input on: input off and on
    // around it). If the mode changes while the value goes out, the new mode's value goes
    // out as well. Dropped (result Dropped) while another apply is running.
    RequestOutcome ApplySetValue(double value);
    // The console's apply: the value is taken from `valueOfMode` once the line is free
    // (a knob moved meanwhile is applied at its latest position).
    RequestOutcome ApplyFromSource(const std::function<double(int mode)>& valueOfMode);
    // Applies the console's own set value again (the preset of the console's mode, or
    // what the console's source gives).
    RequestOutcome ApplyConsoleSetValue();
    void SetConsoleValueSource(std::function<double(int mode)> source) { consoleSource_ = std::move(source); }
    // True while an apply is on the line.
    bool IsApplying() const;
    // True when a write's outcome shows that the load does not have the value: the set
    // value shown and stored goes back to what it was.
    static bool LoadDidNotTake(const RequestOutcome& outcome);
    // Writes a value to the mode's register with the mode's command (as the Go/NoGo test
    // does: CC as register 0x0A01 and command 1), clamped; the console is not touched.
    RequestOutcome WriteModeValue(int mode, double value, int waitMs);
    // The register of the mode's value without a command (clamped): the test's value
    // frame when its command follows on its own.
    RequestOutcome WriteModeRegister(int mode, double value, int waitMs);
    // A discharge current (CC register, clamped to the CC maximum) and the battery
    // discharge command as two requests.
    RequestOutcome WriteDischargeCurrent(double current, int waitMs);
    // Switches the console's mode (the console reconfigures itself); sends nothing.
    void SelectMode(int mode);

    // ---- Switches ---------------------------------------------------------------------
    // Each sends its command and waits up to waitMs per request. LoadStatus takes the new
    // state only when the load acknowledged it; switchStatesChanged follows either way.
    RequestOutcome SwitchInput(bool on, int waitMs);          // on: command 42, then the console's set value
    RequestOutcome SwitchInputCommandOnly(bool on, int waitMs);  // 42 or 43 alone
    RequestOutcome SwitchShortCircuit(bool on, int waitMs);   // on: command 26; off: the set value again
    RequestOutcome SwitchRemote(bool on, int waitMs);
    RequestOutcome SwitchLocalKeys(bool enabled, int waitMs);
    RequestOutcome SwitchSense(bool on, int waitMs);          // the load drops its input: InputOn cleared
    RequestOutcome Trigger(int waitMs);

signals:
    // A set value is being applied in `mode` (the console shows it on the knob and the
    // set-value displays and drops the keypad entry).
    void setValueApplying(int mode, double value);
    // The console should switch to `mode` (SelectMode).
    void modeSelectRequested(int mode);
    // A switch changed LoadStatus (Remote, InputOn, ShortCircuit, RWLock, Sense).
    void switchStatesChanged();
    // A run took the load (owner) or gave it back (None).
    void holderChanged(LoadOwner holder);

private:
    friend class OwnerLease;
    explicit LoadControl(LoadLink& link);
    void ReleaseLease(quint64 token);
    void SetLeasePlan(quint64 token, const PollPlan& plan);
    void AddRestore(quint64 token, std::function<void()> restore);
    RequestOutcome WriteSetValue(int mode, double value);

    LoadLink& link_;
    LoadOwner holder_ = LoadOwner::None;
    quint64 token_ = 0;
    quint64 lastToken_ = 0;
    std::vector<std::function<void()>> restores_;
    std::function<double(int mode)> consoleSource_;
    int lineUses_ = 0;
};
