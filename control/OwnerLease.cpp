/*
 * Holds a run's token and passes poll plans, restore actions and the release on to LoadControl
 * under that token. A move empties the source (null control, owner None, token 0), so only one
 * lease ever releases a given token, and an emptied lease's destructor does nothing.
 */
#include "control/OwnerLease.h"

#include "control/LoadControl.h"

OwnerLease::OwnerLease(LoadControl* control, LoadOwner owner, quint64 token)
    : control_(control), owner_(owner), token_(token)
{
}

OwnerLease::~OwnerLease()
{
    Release();
}

OwnerLease::OwnerLease(OwnerLease&& other) noexcept
    : control_(other.control_), owner_(other.owner_), token_(other.token_)
{
    other.control_ = nullptr;
    other.owner_ = LoadOwner::None;
    other.token_ = 0;
}

OwnerLease& OwnerLease::operator=(OwnerLease&& other) noexcept
{
    if (this != &other) {
        // The lease being overwritten gives back its own hold first, so assigning over a live
        // lease never leaves its token held.
        Release();
        control_ = other.control_;
        owner_ = other.owner_;
        token_ = other.token_;
        other.control_ = nullptr;
        other.owner_ = LoadOwner::None;
        other.token_ = 0;
    }
    return *this;
}

OwnerLease::operator bool() const
{
    // A non-null control is not enough: the control decides whether this token is still the
    // current one.
    return control_ && control_->IsCurrent(token_);
}

void OwnerLease::SetPollPlan(const PollPlan& plan)
{
    if (control_)
        control_->SetLeasePlan(token_, plan);
}

void OwnerLease::OnRelease(std::function<void()> restore)
{
    if (control_)
        control_->AddRestore(token_, std::move(restore));
}

void OwnerLease::Release()
{
    // The fields are cleared before the control is called, so a later Release or the destructor
    // finds nothing left to give back.
    LoadControl* control = control_;
    const quint64 token = token_;
    control_ = nullptr;
    owner_ = LoadOwner::None;
    token_ = 0;
    if (control)
        control->ReleaseLease(token);
}
