/*
 * Keeps the minimum and maximum of each block of values so that minMax answers a stretch by
 * scanning only its ragged ends and combining the whole blocks between them. Positions count from
 * the last clear (dropped_ plus the index among held values), so block borders stay put while the
 * front is dropped, and firstBlock_ maps a block number to its place in the deque.
 */
#include "ui/BlockMinMax.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
constexpr double Infinity = std::numeric_limits<double>::infinity();
}

// A block fed only NaN keeps its starting +inf and -inf, so min stays above max, which minMax
// reads as no finite value.
void BlockMinMax::Include(Block& block, double value)
{
    // NaN fails both comparisons and so changes neither figure.
    if (std::isnan(value))
        block.anyEmpty = true;
    if (value < block.min)
        block.min = value;
    if (value > block.max)
        block.max = value;
}

void BlockMinMax::append(double value)
{
    // For example, after 10 dropped and 120 held the new value is position 130, in block 2.
    const std::int64_t index = dropped_ + count_;
    const std::int64_t blockNumber = index / BlockSize;
    // With no blocks held, after a clear or once every block has been dropped, the front block
    // number is taken from this value's position.
    if (blocks_.empty())
        firstBlock_ = blockNumber;
    if (blockNumber >= firstBlock_ + std::int64_t(blocks_.size()))
        blocks_.push_back(Block{Infinity, -Infinity, false});
    Include(blocks_.back(), value);
    ++count_;
}

void BlockMinMax::dropFront(int count)
{
    count = std::clamp(count, 0, count_);
    // For example, with firstBlock_ 0 and dropped_ now 70, block 0 (positions 0 to 63) is wholly
    // gone and is popped below.
    dropped_ += count;
    count_ -= count;
    // A block still partly held stays: a stretch never covers it whole again, so its
    // figures, which include dropped values, are never read.
    while (!blocks_.empty() && (firstBlock_ + 1) * BlockSize <= dropped_) {
        blocks_.pop_front();
        ++firstBlock_;
    }
}

void BlockMinMax::clear()
{
    blocks_.clear();
    dropped_ = 0;
    firstBlock_ = 0;
    count_ = 0;
}

void BlockMinMax::rebuild(const double* values, int count, int stride)
{
    clear();
    // Each value is stride doubles from the previous one, so values can be read from within larger
    // records.
    for (int i = 0; i < count; ++i)
        append(values[std::int64_t(i) * stride]);
}

bool BlockMinMax::minMax(const double* values, int stride, int from, int to, double* min, double* max,
                         bool* anyEmpty) const
{
    from = std::max(from, 0);
    to = std::min(to, count_);
    Block result{Infinity, -Infinity, false};
    const auto scan = [&](std::int64_t begin, std::int64_t end) {
        for (std::int64_t i = begin; i < end; ++i)
            Include(result, values[i * stride]);
    };
    // Whole blocks inside the stretch, counted in positions since the last clear.
    const std::int64_t first = dropped_ + from;
    const std::int64_t last = dropped_ + to;
    // Rounding first up and last down keeps only the blocks lying wholly inside. With dropped_ 10,
    // from 0 and to 200: first 10, last 210, blocks 1 and 2 (positions 64 to 191) come from the
    // summary, and held indices 0 to 53 and 182 to 199 are scanned.
    const std::int64_t firstWhole = (first + BlockSize - 1) / BlockSize;
    const std::int64_t lastWhole = last / BlockSize;   // one past
    if (firstWhole >= lastWhole) {
        scan(from, to);
    } else {
        scan(from, firstWhole * BlockSize - dropped_);
        for (std::int64_t b = firstWhole; b < lastWhole; ++b) {
            const Block& block = blocks_[std::size_t(b - firstBlock_)];
            result.min = std::min(result.min, block.min);
            result.max = std::max(result.max, block.max);
            result.anyEmpty = result.anyEmpty || block.anyEmpty;
        }
        scan(lastWhole * BlockSize - dropped_, to);
    }
    if (anyEmpty)
        *anyEmpty = result.anyEmpty;
    // Still +inf and -inf when the stretch is empty or holds only NaN; min and max are then left
    // untouched.
    if (result.min > result.max)
        return false;
    *min = result.min;
    *max = result.max;
    return true;
}
