/*
 * Feeds a channel's points into one or more DenseGraphs made on the given axes, kept in drawing
 * order, and holds the total number of points within capacity by trimming from the front.
 * Non-finite values are stored as NaN so the graph breaks its line there. Only finite values move
 * the running figures, which are not changed when old points are dropped. Pen, name and visibility
 * are kept on the channel so that a block added later takes them too.
 */
#include "ui/CurveChannel.h"

#include <algorithm>
#include <cmath>
#include <limits>

// A capacity below 1 is raised to 1; the first block is made here, and clear keeps it, so blocks_
// is never empty.
CurveChannel::CurveChannel(QCPAxis* keyAxis, QCPAxis* valueAxis, int capacity)
    : keyAxis_(keyAxis), valueAxis_(valueAxis), capacity_(std::max(1, capacity))
{
    addBlock();
}

DenseGraph* CurveChannel::addBlock()
{
    auto* graph = new DenseGraph(keyAxis_, valueAxis_);   // owned by the plot
    graph->setLineStyle(QCPGraph::lsLine);
    graph->setPen(pen_);
    graph->setName(name_);
    graph->setVisible(visible_);
    blocks_.push_back(graph);
    return graph;
}

void CurveChannel::removeBlock(DenseGraph* graph)
{
    blocks_.erase(std::find(blocks_.begin(), blocks_.end(), graph));
    graph->parentPlot()->removeGraph(graph);
}

void CurveChannel::append(double key, double value)
{
    const bool finite = std::isfinite(value);
    // A requested block opens only once the last block holds points, so repeated startBlock calls,
    // or one on an empty channel, add no empty graph.
    if (startBlock_ && !blocks_.back()->data()->isEmpty())
        addBlock();
    startBlock_ = false;
    blocks_.back()->appendPoint(key, finite ? value : std::numeric_limits<double>::quiet_NaN());
    ++points_;
    // For example, with capacity 3, a fourth point makes dropOldest remove one point from the
    // front.
    if (points_ > capacity_)
        dropOldest();
    if (!finite)
        return;
    Stats& s = stats_;
    // The first finite value sets min and max directly, since the zeros of a fresh Stats are not
    // real figures.
    if (s.count == 0) {
        s.min = s.max = value;
        s.largestKey = key;
    } else {
        s.min = std::min(s.min, value);
        s.max = std::max(s.max, value);
        s.largestKey = std::max(s.largestKey, key);
    }
    s.last = value;
    ++s.count;
    sum_ += value;
    // The mean covers every finite value since the last clear, including values already dropped.
    s.mean = sum_ / double(s.count);
}

void CurveChannel::appendGap(double key)
{
    append(key, std::numeric_limits<double>::quiet_NaN());
}

void CurveChannel::startBlock()
{
    startBlock_ = true;
}

void CurveChannel::dropOldest()
{
    while (points_ > capacity_) {
        DenseGraph* front = blocks_.front();
        const int excess = points_ - capacity_;
        // A front block no larger than the excess goes whole unless it is the only block;
        // otherwise it loses points from its front. DenseGraph::dropOldest removes by key and
        // reports how many points went, which can differ from the excess, so the loop repeats
        // until the count fits.
        if (front->dataCount() <= excess && blocks_.size() > 1) {
            points_ -= front->dataCount();
            removeBlock(front);
            continue;
        }
        points_ -= front->dropOldest(excess);
    }
    // A gap left at the very front breaks nothing and goes as well.
    for (;;) {
        DenseGraph* front = blocks_.front();
        const QSharedPointer<QCPGraphDataContainer> data = front->data();
        if (data->isEmpty()) {
            // The only block stays even when empty, keeping blocks_ non-empty.
            if (blocks_.size() == 1)
                return;
            removeBlock(front);
            continue;
        }
        int leading = 0;
        for (auto it = data->constBegin(); it != data->constEnd() && std::isnan(it->value); ++it)
            ++leading;
        if (leading == 0)
            return;
        points_ -= front->dropOldest(leading);
    }
}

void CurveChannel::clear()
{
    while (blocks_.size() > 1)
        removeBlock(blocks_.back());
    // The first block is emptied rather than removed, so the channel still has a graph to draw
    // with.
    blocks_.front()->clearPoints();
    startBlock_ = false;
    points_ = 0;
    stats_ = Stats{};
    sum_ = 0;
}

// For example, points 1, NaN, 2, 3, NaN, NaN, 4 in one block make 3 segments.
int CurveChannel::segmentCount() const
{
    int segments = 0;
    for (const DenseGraph* block : blocks_) {
        ++segments;
        bool afterGap = false;
        const QSharedPointer<QCPGraphDataContainer> data = block->data();
        for (auto it = data->constBegin(); it != data->constEnd(); ++it) {
            const bool gap = std::isnan(it->value);
            if (afterGap && !gap)
                ++segments;
            afterGap = gap;
        }
    }
    return segments;
}

QVector<QCPGraphData> CurveChannel::points() const
{
    QVector<QCPGraphData> all;
    all.reserve(points_);
    for (const DenseGraph* block : blocks_)
        for (auto it = block->data()->constBegin(); it != block->data()->constEnd(); ++it)
            all.append(*it);
    return all;
}

bool CurveChannel::pointNear(double key, double* px, double* py) const
{
    const QCPGraphData* best = nullptr;
    for (const DenseGraph* block : blocks_) {
        const QSharedPointer<QCPGraphDataContainer> data = block->data();
        if (data->isEmpty())
            continue;
        auto after = data->findBegin(key, false);   // first point with a key >= key
        // Only the first point at or after key and the one just before it can be nearest. Across
        // blocks a strictly nearer key wins, so on a tie the earlier block's point stays.
        for (auto it : {after, after == data->constBegin() ? data->constEnd() : after - 1}) {
            if (it != data->constEnd() && (!best || std::abs(it->key - key) < std::abs(best->key - key)))
                best = &*it;
        }
    }
    if (!best || !std::isfinite(best->value))
        return false;
    *px = best->key;
    *py = best->value;
    return true;
}

bool CurveChannel::keyRange(QCPRange* range) const
{
    bool any = false;
    for (const DenseGraph* block : blocks_) {
        bool found = false;
        const QCPRange keys = block->getKeyRange(found);
        // Blocks without keys are skipped; each other block widens the range.
        if (!found)
            continue;
        *range = any ? QCPRange(std::min(range->lower, keys.lower), std::max(range->upper, keys.upper)) : keys;
        any = true;
    }
    return any;
}

bool CurveChannel::ownsGraph(const QCPAbstractPlottable* plottable) const
{
    return std::find(blocks_.begin(), blocks_.end(), plottable) != blocks_.end();
}

void CurveChannel::setPen(const QPen& pen)
{
    // Stored so that blocks added later get the same pen.
    pen_ = pen;
    for (DenseGraph* block : blocks_)
        block->setPen(pen);
}

void CurveChannel::setName(const QString& name)
{
    name_ = name;
    for (DenseGraph* block : blocks_)
        block->setName(name);
}

void CurveChannel::setVisible(bool visible)
{
    visible_ = visible;
    for (DenseGraph* block : blocks_)
        block->setVisible(visible);
}
