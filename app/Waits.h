#pragma once

#include <functional>
// Waits that keep the program alive: they run the event loop (serial receive events,
// timers, input) until their condition holds or the time is up. They sleep between
// events, so an idle program does not spin a core.

// Waits ms milliseconds; returns at once for ms < 1, early when the program is closing.
void DelayMs(int ms);
// Like DelayMs, but returns at the first wake after a valid reply arrived (ReplyReceived).
void DelayMsUntilReply(int ms);
// Waits until no request is outstanding (AwaitingReply is 0); ignores closing.
void WaitReply(int ms);
// Like DelayMs, but returns at the first wake after `done` holds (or the program closes).
// The condition is looked at after every batch of events, so it must change through an
// event of this thread.
void DelayMsUntilCondition(int ms, const std::function<bool()>& done);
// Keeps the program running until `done` holds or ms have passed; tells whether it held.
// The condition is looked at every 10 ms as well, since it may be changed by another
// thread (the simulated load) without any event reaching this one.
bool DelayMsUntil(const std::function<bool()>& done, int ms);
