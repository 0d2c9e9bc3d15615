#pragma once
// Waits that keep the program alive: they run the event loop (serial receive events,
// timers, input) until their condition holds or the time is up. They sleep between
// events, so an idle program does not spin a core.

// Waits ms milliseconds; returns at once for ms < 1, early when the program is closing.
void DelayMs(int ms);
// Like DelayMs, but returns at the first wake after a valid reply arrived (ReplyReceived).
void DelayMsUntilReply(int ms);
// Waits until no request is outstanding (AwaitingReply is 0); ignores closing.
void WaitReply(int ms);
