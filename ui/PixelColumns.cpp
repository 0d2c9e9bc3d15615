#include "ui/PixelColumns.h"

#include <algorithm>
#include <cmath>

namespace {
// Far outside the plot the exact column no longer matters; this keeps it in range.
constexpr double FarPixel = 1e15;

std::int64_t ColumnOf(double pixel)
{
    return std::int64_t(std::floor(std::clamp(pixel, -FarPixel, FarPixel)));
}

// Minimum and maximum of the points [from, to) that have a finite neighbour (the held
// points before `from` and after `to` count as neighbours); false when there are none.
bool MinMaxOnLines(const QCPGraphData* points, int held, int from, int to, double* min, double* max)
{
    const auto finite = [&](int i) { return i >= 0 && i < held && std::isfinite(points[i].value); };
    bool any = false;
    for (int i = from; i < to; ++i) {
        if (!finite(i) || (!finite(i - 1) && !finite(i + 1)))
            continue;
        const double value = points[i].value;
        *min = any ? std::min(*min, value) : value;
        *max = any ? std::max(*max, value) : value;
        any = true;
    }
    return any;
}
} // namespace

std::vector<PixelColumn> SplitIntoPixelColumns(const QCPGraphData* points, int from, int to,
                                               const BlockMinMax& summary, const KeyToPixel& map)
{
    std::vector<PixelColumn> columns;
    const double* values = &points[0].value;
    static_assert(sizeof(QCPGraphData) == 2 * sizeof(double), "a point is its key and its value");
    constexpr int Stride = 2;
    int index = from;
    while (index < to) {
        PixelColumn column;
        column.x = ColumnOf(map.pixel(points[index].key));
        // The first point at or right of the column's right edge starts the next column.
        const double nextColumnKey = map.key(double(column.x + 1));
        // The next column starts near: gallop towards it, then search the last stride.
        int stride = 1;
        while (index + stride < to && points[index + stride].key < nextColumnKey)
            stride *= 2;
        const QCPGraphData* next = std::lower_bound(points + index + stride / 2, points + std::min(to, index + stride),
                                                    nextColumnKey,
                                                    [](const QCPGraphData& point, double key) { return point.key < key; });
        int end = int(next - points);
        if (end <= index)   // rounding at the edge: the point belongs here all the same
            end = index + 1;
        column.first = index;
        column.last = end - 1;
        column.anyFinite = summary.minMax(values, Stride, index, end, &column.min, &column.max, &column.anyEmpty);
        if (column.anyEmpty)   // look closer: a point between empty points lies on no line
            column.anyFinite = MinMaxOnLines(points, summary.count(), index, end, &column.min, &column.max);
        columns.push_back(column);
        index = end;
    }
    return columns;
}
