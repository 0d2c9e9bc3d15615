#include "charts/PixelColumns.h"

#include <algorithm>
#include <cmath>

namespace {
// Far outside the plot the exact column no longer matters; this keeps it in range.
constexpr double FarPixel = 1e15;

std::int64_t ColumnOf(double pixel)
{
    return std::int64_t(std::floor(std::clamp(pixel, -FarPixel, FarPixel)));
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
        const QCPGraphData* next = std::lower_bound(points + index, points + to, nextColumnKey,
                                                    [](const QCPGraphData& point, double key) { return point.key < key; });
        int end = int(next - points);
        if (end <= index)   // rounding at the edge: the point belongs here all the same
            end = index + 1;
        column.first = index;
        column.last = end - 1;
        column.anyFinite = summary.minMax(values, Stride, index, end, &column.min, &column.max);
        columns.push_back(column);
        index = end;
    }
    return columns;
}
