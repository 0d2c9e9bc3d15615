#pragma once
// Splits the points of a curve, sorted by key, into the pixel columns they fall in: per
// column the first and the last point and the smallest and largest value. A curve of a
// million points over a few hundred columns is drawn from these figures (a vertical bar
// per column and the joins between columns) instead of from every point.
// An empty point (NaN) breaks the line, so a point with empty points on both sides
// draws nothing, as a line of one point would not: such a point counts for neither the
// smallest nor the largest value of its column.

#include "ui/BlockMinMax.h"

#include <qcustomplot.h>

#include <cstdint>
#include <vector>

struct PixelColumn {
    std::int64_t x = 0;   // the pixel column, counted from the plot's left edge
    int first = 0;        // index of the first point in the column
    int last = 0;         // index of the last point in the column
    bool anyEmpty = false;    // the column holds an empty point
    bool anyFinite = false;   // a point of the column lies on a line
    double min = 0;       // smallest and largest value on a line (when anyFinite)
    double max = 0;
};

// A linear mapping of keys to horizontal pixels: pixel = (key - keyAtZero) * pixelsPerKey.
struct KeyToPixel {
    double keyAtZero = 0;
    double pixelsPerKey = 1;   // positive: keys grow to the right
    double pixel(double key) const { return (key - keyAtZero) * pixelsPerKey; }
    double key(double pixel) const { return keyAtZero + pixel / pixelsPerKey; }
};

// The columns of points [from, to) of `points` (held oldest first, all of them
// summarised by `summary` with index 0 at points[0]).
std::vector<PixelColumn> SplitIntoPixelColumns(const QCPGraphData* points, int from, int to,
                                               const BlockMinMax& summary, const KeyToPixel& map);
