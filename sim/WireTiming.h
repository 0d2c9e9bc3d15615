#pragma once
// Time a Modbus-RTU exchange takes on a real serial line. A pseudo-terminal moves bytes
// at once whatever the baud rate, so the simulated load waits these times itself.

// One character on the line: start bit, 8 data bits, parity bit or second stop bit, stop
// bit: 11 bits.
constexpr int kBitsPerCharacter = 11;

// Milliseconds that `bytes` characters take at `baud` (0 for baud <= 0).
double TransmissionMs(int bytes, int baud);
// The silence of 3.5 characters that separates two frames; at rates above 19200 baud the
// Modbus rule fixes it at 1.75 ms. 0 for baud <= 0.
double FrameGapMs(int baud);
// How long the load waits after a request arrived complete on the pty before its reply
// is complete: the request's own wire time (the pty delivered it instantly), the gap,
// the load's turnaround and the reply's wire time. 0 for baud <= 0.
double ReplyDueAfterMs(int requestBytes, int replyBytes, int baud, double turnaroundMs);
// The most request/reply exchanges per second a line allows (request, gap, reply).
// 0 means no limit (baud <= 0).
double WireRoundTripsPerSecondLimit(int requestBytes, int replyBytes, int baud);
// Silence after which the load gives up on a partial frame: the frame gap, but at least
// a few milliseconds, because a pty and the scheduler add their own jitter.
double ResyncSilenceMs(int baud);
