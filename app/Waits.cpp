#include "app/Waits.h"

#include "app/DataStru.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace {

// Runs the event loop until `done` holds after a wake or `ms` have passed. A single-shot
// deadline timer guarantees the last wake; between wakes the thread sleeps in the
// event dispatcher. The condition is tested after each batch of dispatched events, so
// the wait ends at the first wake after the watched flag changed.
template <typename Done>
void PumpUntil(int ms, Done done)
{
    if (ms < 1)
        return;
    QElapsedTimer clock;
    clock.start();
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    deadline.start(ms);
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
        if (clock.elapsed() >= ms)
            return;
        if (done())
            return;
    }
}

} // namespace

void DelayMs(int ms)
{
    PumpUntil(ms, [] { return AppClosing; });
}

void DelayMsUntilReply(int ms)
{
    PumpUntil(ms, [] { return ReplyReceived || AppClosing; });
}

void DelayMsUntilCondition(int ms, const std::function<bool()>& done)
{
    PumpUntil(ms, [&done] { return AppClosing || done(); });
}

void WaitReply(int ms)
{
    PumpUntil(ms, [] { return AwaitingReply == 0; });
}

bool DelayMsUntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        DelayMs(10);
    }
    return true;
}
