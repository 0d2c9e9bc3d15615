/*
 * Turns one built reply into timed writes by applying the fault settings in a fixed order: drop,
 * exception replacement, foreign address, CRC corruption, delay, leading noise, then chunking.
 * Counted faults are used up through Consume as they apply, and faults is taken by reference, so a
 * caller that keeps passing the same SimFaults sees the counts run down.
 */
#include "sim/ReplyFaults.h"

#include "link/codec/FrameCodec.h"
#include "sim/ModbusSlave.h"

namespace {
// A counted fault applies when its count is -1 (always) or positive; a positive count is
// used up by one.
bool Consume(int& count)
{
    if (count == 0)
        return false;
    if (count > 0)
        --count;
    return true;
}
}

ReplyPlan PlanReply(const QByteArray& reply, qint64 replyNumber, SimFaults& faults)
{
    ReplyPlan plan;
    // A dropped reply returns before any counted fault is used up.
    if (faults.dropEveryNth > 0 && replyNumber % faults.dropEveryNth == 0) {
        plan.dropped = true;
        return plan;
    }
    QByteArray bytes = reply;
    if (bytes.size() >= 2 && faults.exceptionCode != 0 && Consume(faults.exceptionCount))
        bytes = ExceptionReply(quint8(bytes[0]), quint8(bytes[1]) & 0x7F, faults.exceptionCode);
    if (!bytes.isEmpty() && Consume(faults.foreignCount)) {
        bytes.chop(2);
        bytes[0] = char(faults.foreignAddress);
        AppendCrc(bytes);
    }
    if (Consume(faults.corruptCrc) && !bytes.isEmpty())
        bytes[bytes.size() - 1] = char(bytes[bytes.size() - 1] ^ 0x5A);
    const double delay = Consume(faults.delayCount) ? qMax(0, faults.delayMs) : 0.0;
    if (!faults.noise.isEmpty() && Consume(faults.noiseCount))
        plan.writes.append({delay, faults.noise});

    if (faults.chunkSizes.isEmpty()) {
        plan.writes.append({delay, bytes});
        return plan;
    }
    int position = 0, chunk = 0;
    while (position < bytes.size()) {
        int size = faults.chunkSizes[qMin(chunk, int(faults.chunkSizes.size()) - 1)];
        if (size <= 0)
            size = bytes.size() - position;
        // Chunk k goes out k pauses after the first; e.g. sizes {5,8}, a 20 ms pause and a 20-byte
        // reply give 5 bytes at 0, 8 at 20 and the remaining 7 at 40 ms.
        plan.writes.append({delay + double(chunk) * qMax(0, faults.chunkPauseMs), bytes.mid(position, size)});
        position += size;
        ++chunk;
    }
    return plan;
}
