/*
 * Collects received bytes and splits them into CRC-checked Modbus-RTU request frames. feed and
 * flushAtSilence both call FitAt on the front of the buffer. FitAt uses LengthByFunction to decide
 * whether the length is fixed, is read from the byte count, or must be found by scanning for a
 * valid CRC. Bytes that cannot start a frame are removed one at a time through dropFront, which
 * also adds them to m_discarded. The buffer persists between feed calls, so one frame may arrive
 * over several of them.
 */
#include "sim/RtuFramer.h"

#include "link/codec/FrameCodec.h"

namespace {
constexpr int kMinFrame = 4;     // address, function, CRC
constexpr int kMaxFrame = 256;   // Modbus-RTU ADU limit
}

int RtuFramer::LengthByFunction(quint8 function)
{
    switch (function) {
    case 0x01: case 0x02: case 0x03: case 0x04: case 0x05: case 0x06:
        return 8;
    case 0x0F: case 0x10:
        return 0;
    default:
        return -1;
    }
}

RtuFramer::Fit RtuFramer::FitAt(const QByteArray& buffer, int offset, int& length)
{
    const int available = buffer.size() - offset;
    if (available < 2)
        return Fit::NeedMore;
    const int byFunction = LengthByFunction(quint8(buffer[offset + 1]));
    const QByteArray rest = buffer.mid(offset);
    if (byFunction >= 0) {
        int expected = byFunction;
        if (expected == 0) {
            if (available < 7)
                return Fit::NeedMore;
            // Byte 6 of a 0x0F/0x10 request is its byte count. Address, function, start, quantity
            // and count take 7 bytes and the CRC takes 2, so a count of 4 gives 13.
            expected = 9 + quint8(buffer[offset + 6]);
        }
        if (available < expected)
            return Fit::NeedMore;
        if (!CheckCrc(rest, expected))
            return Fit::Invalid;
        length = expected;
        return Fit::Complete;
    }
    // Unknown function: the first prefix with a valid CRC is the frame.
    const int longest = qMin(available, kMaxFrame);
    for (int candidate = kMinFrame; candidate <= longest; ++candidate) {
        if (CheckCrc(rest, candidate)) {
            length = candidate;
            return Fit::Complete;
        }
    }
    // Once 256 bytes hold no valid CRC prefix, the front byte cannot start a frame; with fewer
    // bytes, a longer frame may still be arriving.
    return available >= kMaxFrame ? Fit::Invalid : Fit::NeedMore;
}

void RtuFramer::dropFront(int count)
{
    m_buffer.remove(0, count);
    m_discarded += count;
}

QList<QByteArray> RtuFramer::feed(const QByteArray& bytes)
{
    m_buffer.append(bytes);
    QList<QByteArray> frames;
    while (!m_buffer.isEmpty()) {
        int length = 0;
        const Fit fit = FitAt(m_buffer, 0, length);
        if (fit == Fit::Complete) {
            frames.append(m_buffer.left(length));
            m_buffer.remove(0, length);
            continue;
        }
        if (fit == Fit::Invalid) {
            dropFront(1);
            continue;
        }
        // Waiting for more bytes. A known function is probably a frame still arriving; an
        // unknown one is more likely noise, so look whether a whole frame follows it.
        if (m_buffer.size() >= 2 && LengthByFunction(quint8(m_buffer[1])) < 0) {
            int found = -1;
            for (int offset = 1; offset + kMinFrame <= m_buffer.size(); ++offset) {
                int ignored = 0;
                if (FitAt(m_buffer, offset, ignored) == Fit::Complete
                    && LengthByFunction(quint8(m_buffer[offset + 1])) >= 0) {
                    found = offset;
                    break;
                }
            }
            // Skips to the first offset where a known-function frame is complete, discarding the
            // unknown bytes before it; if there is none, the loop stops and waits for more bytes.
            if (found > 0) {
                dropFront(found);
                continue;
            }
        }
        break;
    }
    return frames;
}

QList<QByteArray> RtuFramer::flushAtSilence()
{
    QList<QByteArray> frames;
    while (!m_buffer.isEmpty()) {
        int length = 0;
        if (FitAt(m_buffer, 0, length) == Fit::Complete) {
            frames.append(m_buffer.left(length));
            m_buffer.remove(0, length);
        } else {
            dropFront(1);
        }
    }
    return frames;
}
