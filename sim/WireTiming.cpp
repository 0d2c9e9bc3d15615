/*
 * Converts byte counts and a baud rate into serial-line times; ReplyDueAfterMs adds two
 * transmissions, the frame gap and the turnaround, and the rate limit inverts that sum.
 */
#include "sim/WireTiming.h"

#include <algorithm>

double TransmissionMs(int bytes, int baud)
{
    if (baud <= 0 || bytes <= 0)
        return 0.0;
    return 1000.0 * bytes * kBitsPerCharacter / baud;
}

double FrameGapMs(int baud)
{
    if (baud <= 0)
        return 0.0;
    if (baud > 19200)
        return 1.75;
    // At 9600 baud: 1000 * 3.5 * 11 / 9600 ≈ 4.01 ms.
    return 1000.0 * 3.5 * kBitsPerCharacter / baud;
}

double ReplyDueAfterMs(int requestBytes, int replyBytes, int baud, double turnaroundMs)
{
    if (baud <= 0)
        return 0.0;
    return TransmissionMs(requestBytes, baud) + FrameGapMs(baud) + std::max(0.0, turnaroundMs)
           + TransmissionMs(replyBytes, baud);
}

double WireRoundTripsPerSecondLimit(int requestBytes, int replyBytes, int baud)
{
    const double ms = ReplyDueAfterMs(requestBytes, replyBytes, baud, 0.0);
    return ms > 0.0 ? 1000.0 / ms : 0.0;
}

double ResyncSilenceMs(int baud)
{
    // Above 19200 baud this gives 10 ms.
    return std::max(FrameGapMs(baud), 10.0);
}
