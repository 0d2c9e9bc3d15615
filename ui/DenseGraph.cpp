#include "ui/DenseGraph.h"

#include "ui/PixelColumns.h"

#include <algorithm>
#include <cmath>

namespace {
// Pixel positions far beyond the plot are held here before they become whole numbers.
constexpr double FarPixel = 1e9;

double Clamped(double pixel)
{
    return std::clamp(pixel, -FarPixel, FarPixel);
}

KeyToPixel MapOf(const QCPAxis* keyAxis)
{
    const QCPRange range = keyAxis->range();
    const double left = keyAxis->coordToPixel(range.lower);
    KeyToPixel map;
    map.pixelsPerKey = (keyAxis->coordToPixel(range.upper) - left) / range.size();
    map.keyAtZero = range.lower - left / map.pixelsPerKey;
    return map;
}
} // namespace

DenseGraph::DenseGraph(QCPAxis* keyAxis, QCPAxis* valueAxis)
    : QCPGraph(keyAxis, valueAxis)
{
    setAdaptiveSampling(true);
}

void DenseGraph::appendPoint(double key, double value)
{
    const bool inOrder = mDataContainer->isEmpty() || key >= (mDataContainer->constEnd() - 1)->key;
    mDataContainer->add(QCPGraphData(key, value));
    // A point that goes in among the others moves the positions the summary counts by:
    // it is left out, the counts then differ, and the next use summarises anew.
    if (inOrder)
        summary_.append(value);
}

int DenseGraph::dropOldest(int count)
{
    const int before = mDataContainer->size();
    if (count <= 0 || before == 0)
        return 0;
    // The container keeps freed room at its front: dropping the oldest points copies
    // nothing of the points that stay.
    if (count >= before)
        mDataContainer->clear();
    else
        mDataContainer->removeBefore((mDataContainer->constBegin() + count)->key);
    if (mDataContainer->size() == before)   // equal keys at the front: drop that key
        mDataContainer->remove(mDataContainer->constBegin()->key);
    const int removed = before - mDataContainer->size();
    summary_.dropFront(removed);
    return removed;
}

void DenseGraph::clearPoints()
{
    mDataContainer->clear();
    summary_.clear();
}

const BlockMinMax& DenseGraph::summary() const
{
    if (summary_.count() != mDataContainer->size()) {
        const int count = mDataContainer->size();
        summary_.rebuild(count > 0 ? &mDataContainer->constBegin()->value : nullptr, count, 2);
    }
    return summary_;
}

bool DenseGraph::keysMapToColumns() const
{
    // Pixel columns follow the keys left to right on a linear horizontal key axis.
    const QCPAxis* keyAxis = mKeyAxis.data();
    return keyAxis && mValueAxis && keyAxis->orientation() == Qt::Horizontal && keyAxis->scaleType() == QCPAxis::stLinear
        && !keyAxis->rangeReversed();
}

bool DenseGraph::isDense(const QCPGraphDataContainer::const_iterator& begin,
                         const QCPGraphDataContainer::const_iterator& end) const
{
    // The same rule as the ordinary thinning: at least two points a pixel on average.
    const double pixelSpan = std::abs(mKeyAxis->coordToPixel((end - 1)->key) - mKeyAxis->coordToPixel(begin->key));
    return mAdaptiveSampling && (end - begin) >= 2 * pixelSpan + 2;
}

bool DenseGraph::drawsAsColumns(const QCPPainter* painter) const
{
    return keysMapToColumns() && mValueAxis->scaleType() == QCPAxis::stLinear && mLineStyle == lsLine
        && mScatterStyle.isNone() && mBrush.style() == Qt::NoBrush && !selected() && mPen.style() == Qt::SolidLine
        && mPen.widthF() <= 1.0 && !painter->modes().testFlag(QCPPainter::pmVectorized);
}

void DenseGraph::draw(QCPPainter* painter)
{
    applyDefaultAntialiasingHint(painter);
    if (!drawsAsColumns(painter) || mKeyAxis->range().size() <= 0 || mDataContainer->isEmpty()) {
        QCPGraph::draw(painter);
        return;
    }
    QCPGraphDataContainer::const_iterator begin, end;
    getVisibleDataBounds(begin, end, QCPDataRange(0, dataCount()));
    if (begin == end)
        return;
    if (!isDense(begin, end)) {
        QCPGraph::draw(painter);   // few points: every one of them is drawn
        return;
    }
    drawColumns(painter, begin, end);
}

void DenseGraph::drawColumns(QCPPainter* painter, const QCPGraphDataContainer::const_iterator& begin,
                             const QCPGraphDataContainer::const_iterator& end)
{
    const QCPGraphData* points = &*mDataContainer->constBegin();
    const int from = int(begin - mDataContainer->constBegin());
    const int to = int(end - mDataContainer->constBegin());
    const KeyToPixel map = MapOf(mKeyAxis.data());
    const std::vector<PixelColumn> columns = SplitIntoPixelColumns(points, from, to, summary(), map);

    const QCPAxis* valueAxis = mValueAxis.data();
    const auto pixelY = [valueAxis](double value) { return Clamped(valueAxis->coordToPixel(value)); };
    // Bars outside the data area are clipped anyway; rows are held just beyond it.
    const QRect area = clipRect();
    const double rowTop = area.top() - 2.0;
    const double rowBottom = area.bottom() + 2.0;
    const QColor color = mPen.color();
    // Bars are whole pixels, which smoothing would only slow down; the joins between
    // columns apart are drawn as the painter would draw the line, after the bars.
    const bool smoothJoins = painter->antialiasing();
    painter->setAntialiasing(false);
    QVector<QLineF> joins;

    // A column's bar is placed once the next column is known, because the join between
    // neighbouring columns runs partly through each: the part left of their border
    // belongs to the left bar, the rest to the right one.
    struct Bar {
        std::int64_t x = 0;
        double top = 0;
        double bottom = 0;
        void include(double y)
        {
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    };
    QVector<QRect> bars;
    bars.reserve(int(columns.size()));
    const auto addBar = [&](const Bar& bar) {
        if (bar.x < area.left() - 1 || bar.x > area.right() + 1)
            return;
        const int y0 = int(std::floor(std::clamp(bar.top, rowTop, rowBottom)));
        const int y1 = int(std::floor(std::clamp(bar.bottom, rowTop, rowBottom)));
        // Neighbouring bars of the same rows (a flat stretch) are one rectangle.
        if (!bars.isEmpty() && bars.last().right() + 1 == bar.x && bars.last().top() == y0 && bars.last().bottom() == y1)
            bars.last().setRight(int(bar.x));
        else
            bars.append(QRect(int(bar.x), y0, 1, y1 - y0 + 1));
    };
    bool havePrevious = false;   // a bar waits to be drawn
    bool joinPrevious = false;   // and the curve goes on from its last point
    Bar previous;
    QPointF previousLast;
    for (const PixelColumn& column : columns) {
        const QCPGraphData& first = points[column.first];
        const QCPGraphData& last = points[column.last];
        if (!column.anyFinite) {
            if (havePrevious)
                addBar(previous);
            havePrevious = joinPrevious = false;
            continue;
        }
        Bar bar{column.x, std::min(pixelY(column.min), pixelY(column.max)), std::max(pixelY(column.min), pixelY(column.max))};
        const QPointF firstPoint(Clamped(map.pixel(first.key)), pixelY(first.value));
        if (joinPrevious && std::isfinite(first.value)) {
            if (column.x == previous.x + 1) {
                const double border = double(column.x);
                const double run = firstPoint.x() - previousLast.x();
                const double t = run > 0 ? std::clamp((border - previousLast.x()) / run, 0.0, 1.0) : 1.0;
                const double yAtBorder = previousLast.y() + t * (firstPoint.y() - previousLast.y());
                previous.include(yAtBorder);
                bar.include(yAtBorder);
            } else {
                joins.append(QLineF(previousLast, firstPoint));
            }
        }
        if (havePrevious)
            addBar(previous);
        previous = bar;
        havePrevious = true;
        joinPrevious = std::isfinite(last.value);
        previousLast = QPointF(Clamped(map.pixel(last.key)), pixelY(last.value));
    }
    if (havePrevious)
        addBar(previous);
    // All bars in one go: the painter sets up its fill once, not once a bar.
    painter->setPen(Qt::NoPen);
    painter->setBrush(color);
    painter->drawRects(bars);
    painter->setBrush(Qt::NoBrush);
    painter->setAntialiasing(smoothJoins);
    if (!joins.isEmpty()) {
        painter->setPen(mPen);
        painter->drawLines(joins);
    }
}

void DenseGraph::getOptimizedLineData(QVector<QCPGraphData>* lineData, const QCPGraphDataContainer::const_iterator& begin,
                                      const QCPGraphDataContainer::const_iterator& end) const
{
    if (!lineData || begin == end || !keysMapToColumns() || !isDense(begin, end)) {
        QCPGraph::getOptimizedLineData(lineData, begin, end);
        return;
    }
    // Per column its first point, its minimum and maximum, and its last point, so that
    // a line through them covers what the line through every point covers.
    const QCPGraphData* points = &*mDataContainer->constBegin();
    const std::vector<PixelColumn> columns =
        SplitIntoPixelColumns(points, int(begin - mDataContainer->constBegin()), int(end - mDataContainer->constBegin()),
                              summary(), MapOf(mKeyAxis.data()));
    lineData->clear();
    lineData->reserve(int(columns.size()) * 4);
    for (const PixelColumn& column : columns) {
        const QCPGraphData& first = points[column.first];
        const QCPGraphData& last = points[column.last];
        if (column.anyEmpty) {
            // Where the line breaks inside a column, its points go as they are.
            for (int i = column.first; i <= column.last; ++i)
                lineData->append(points[i]);
            continue;
        }
        lineData->append(first);
        if (column.first == column.last)
            continue;
        const double span = last.key - first.key;
        lineData->append(QCPGraphData(first.key + span * 0.25, column.min));
        lineData->append(QCPGraphData(first.key + span * 0.75, column.max));
        lineData->append(last);
    }
}
