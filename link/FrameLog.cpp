#include "link/FrameLog.h"

#include <algorithm>

FrameLog::FrameLog(int capacity)
    : capacity_(std::max(1, capacity))
{
}

void FrameLog::append(FrameRecord record)
{
    record.seq = endSeq_;
    const size_t slot = size_t(endSeq_ % quint64(capacity_));
    // The ring grows to its capacity as frames come, then overwrites the oldest.
    if (slot < ring_.size())
        ring_[slot] = std::move(record);
    else
        ring_.push_back(std::move(record));
    ++endSeq_;
    size_ = std::min(size_ + 1, capacity_);
}

const FrameRecord& FrameLog::at(quint64 seq) const
{
    return ring_[size_t(seq % quint64(capacity_))];
}

void FrameLog::clear()
{
    // Drops the bytes as well; the slots are refilled from where the sequence stands.
    ring_.clear();
    size_ = 0;
    endSeq_ = endSeq_ + quint64(capacity_) - endSeq_ % quint64(capacity_);
}
