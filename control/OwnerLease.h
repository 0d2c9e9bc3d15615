#pragma once
// A run's hold on the load. Taken from LoadControl::Acquire at the start of a run and
// given back by Release() or by its destructor, whatever the way out of the run (Stop,
// end, error, link loss, window or program close, an early return). Giving it back runs
// the run's own restore actions (window lock, gauge) in reverse order, drops the run's
// poll plan and lets polling run again.
//
// Each lease carries a token: a timer tick or a routine that waited (the waits run other
// events) checks that its run is still the current one and does nothing when it is not.

#include "control/LoadOwner.h"

#include <QtGlobal>
#include <functional>

class LoadControl;
struct PollPlan;

class OwnerLease {
public:
    OwnerLease() = default;
    ~OwnerLease();
    OwnerLease(OwnerLease&& other) noexcept;
    OwnerLease& operator=(OwnerLease&& other) noexcept;
    OwnerLease(const OwnerLease&) = delete;
    OwnerLease& operator=(const OwnerLease&) = delete;

    // True while this lease holds the load.
    explicit operator bool() const;
    LoadOwner Owner() const { return owner_; }
    quint64 Token() const { return token_; }

    // How the line is polled while this lease holds the load.
    void SetPollPlan(const PollPlan& plan);
    // Runs when the lease is given back (last added runs first).
    void OnRelease(std::function<void()> restore);
    // Gives the load back; nothing when it is not held (any more).
    void Release();

private:
    friend class LoadControl;
    OwnerLease(LoadControl* control, LoadOwner owner, quint64 token);

    LoadControl* control_ = nullptr;
    LoadOwner owner_ = LoadOwner::None;
    quint64 token_ = 0;
};
