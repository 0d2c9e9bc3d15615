#pragma once
// Cuts the byte stream a Modbus-RTU slave receives into request frames. A frame's length
// follows from its function code (0x01..0x06: 8 bytes; 0x0F, 0x10: 9 + byte count); for
// a function the slave does not know, the shortest run of bytes with a valid CRC counts
// as the frame. Bytes that form no valid frame are dropped one at a time until a frame
// fits again, and a silence on the line ends any partial frame.

#include <QByteArray>
#include <QList>

class RtuFramer {
public:
    // Appends received bytes; returns the complete, CRC-valid frames now found.
    QList<QByteArray> feed(const QByteArray& bytes);
    // The line went quiet: returns the frames still hidden in the leftover bytes and drops
    // everything else, so the next byte starts a new frame.
    QList<QByteArray> flushAtSilence();
    bool hasPendingBytes() const { return !m_buffer.isEmpty(); }
    qint64 discardedBytes() const { return m_discarded; }
    void reset() { m_buffer.clear(); }

    enum class Fit { Complete, NeedMore, Invalid };
    // How the bytes at `offset` of `buffer` fit a frame; `length` gets the frame length
    // when Complete.
    static Fit FitAt(const QByteArray& buffer, int offset, int& length);
    // Frame length for a function code: > 0 fixed, 0 length in byte 6 (0x0F, 0x10),
    // -1 unknown function.
    static int LengthByFunction(quint8 function);

private:
    void dropFront(int count);
    QByteArray m_buffer;
    qint64 m_discarded = 0;
};
