/*
 * A watchdog std::thread started in the constructor sleeps on a wait condition under mutex_ and
 * shuts the attached socket down when an armed call passes its deadline or the abort moment
 * arrives. Arm, Disarm, Abort and AbortAt change that shared state under the same mutex and wake
 * the thread so it works out its next wake time. Once aborted_ is set, Arm refuses every later
 * call.
 */
#include "results/ServerCallWatch.h"

#include <QDeadlineTimer>
#include <QMutexLocker>
#include <algorithm>
#include <sys/socket.h>

ServerCallWatch::ServerCallWatch()
    : thread_([this] { Watch(); })
{
}

ServerCallWatch::~ServerCallWatch()
{
    {
        QMutexLocker lock(&mutex_);
        stopping_ = true;
        changed_.wakeAll();
    }
    thread_.join();
}

void ServerCallWatch::Attach(int socket)
{
    QMutexLocker lock(&mutex_);
    socket_ = socket;
}

bool ServerCallWatch::Arm(int milliseconds)
{
    QMutexLocker lock(&mutex_);
    if (aborted_)
        return false;
    armed_ = true;
    // Cleared so that a cut of the previous call is not reported by this call's Disarm.
    cut_ = false;
    deadline_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    changed_.wakeAll();
    return true;
}

bool ServerCallWatch::Disarm()
{
    QMutexLocker lock(&mutex_);
    armed_ = false;
    const bool cut = cut_;
    cut_ = false;
    changed_.wakeAll();
    return cut;
}

void ServerCallWatch::Abort()
{
    QMutexLocker lock(&mutex_);
    aborted_ = true;
    if (armed_)
        CutLocked();
    changed_.wakeAll();
}

void ServerCallWatch::AbortAt(std::chrono::steady_clock::time_point moment)
{
    QMutexLocker lock(&mutex_);
    // The earliest moment wins: a later AbortAt never postpones an abort already set.
    abortAt_ = std::min(abortAt_, moment);
    changed_.wakeAll();
}

void ServerCallWatch::CutLocked()
{
    // Shut down, not closed: the descriptor stays libpq's, and no other file can take
    // its number while libpq still uses it.
    if (socket_ >= 0 && !cut_)
        ::shutdown(socket_, SHUT_RDWR);
    // Set even with no socket attached, so Disarm still reports that the bound ended the call.
    cut_ = true;
}

void ServerCallWatch::Watch()
{
    using Clock = std::chrono::steady_clock;
    QMutexLocker lock(&mutex_);
    while (!stopping_) {
        const Clock::time_point now = Clock::now();
        if (!aborted_ && now >= abortAt_) {
            aborted_ = true;
            if (armed_)
                CutLocked();
        }
        if (armed_ && !cut_ && now >= deadline_)
            CutLocked();
        Clock::time_point wake = aborted_ ? Clock::time_point::max() : abortAt_;
        if (armed_ && !cut_)
            wake = std::min(wake, deadline_);
        if (wake == Clock::time_point::max()) {
            changed_.wait(&mutex_);
            continue;
        }
        // Truncated to whole milliseconds; the +1 below makes 2.7 ms left wait 3 ms, so the thread
        // wakes after the moment instead of just before it.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(wake - now).count();
        changed_.wait(&mutex_, QDeadlineTimer(qint64(left) + 1));
    }
}
