#pragma once
// The newest frames on the line to the load, kept in a ring of fixed size: each frame
// sent, each frame or bytes received, and each request that ended without a reply. The
// bytes are shared with the frames the link sent and received (no copy is made, unless a
// frame sits in a much larger buffer: then the monitor keeps a copy of the frame alone).

#include <QByteArray>
#include <QtGlobal>
#include <vector>

enum class FrameDirection : quint8 {
    Sent,
    Received,
    None,   // no frame: a request ended without one (time-out, dropped)
};

enum class FrameFault : quint8 {
    None,
    TimeOut,
    CrcError,    // bytes that never formed a frame with a valid CRC
    Foreign,     // a frame from another address or of the wrong length
    Exception,   // the load's Modbus exception reply
    Late,        // a reply that came after its request had ended
    Dropped,     // the port closed or vanished while the request was in flight
};

struct FrameRecord {
    quint64 seq = 0;
    double timeMs = 0;        // ms since the monitor started
    QByteArray bytes;         // the frame (empty for a request that ended without one)
    QByteArray request;       // the request this row belongs to (a sent row: its own bytes)
    float rttMs = -1;         // round trip of an accepted or exception reply; < 0: none
    FrameDirection direction = FrameDirection::None;
    FrameFault fault = FrameFault::None;
    bool retry = false;       // a sent request that repeats one that failed
};

class FrameLog {
public:
    static constexpr int kDefaultCapacity = 100000;
    explicit FrameLog(int capacity = kDefaultCapacity);

    // Adds a record as the newest and gives it the next sequence number; the oldest
    // record goes when the ring is full.
    void append(FrameRecord record);
    // Sequence numbers of the records held: firstSeq() ... endSeq() - 1.
    quint64 firstSeq() const { return endSeq_ - quint64(size_); }
    quint64 endSeq() const { return endSeq_; }
    int size() const { return size_; }
    int capacity() const { return capacity_; }
    // The record with sequence number `seq`, which must be held.
    const FrameRecord& at(quint64 seq) const;
    // Forgets every record; sequence numbers go on from where they were.
    void clear();

private:
    std::vector<FrameRecord> ring_;
    int capacity_;
    int size_ = 0;
    quint64 endSeq_ = 0;
};
