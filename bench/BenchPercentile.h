#pragma once
// The value at a fraction of the way through a set of figures (0 the smallest, 0.5 the
// median, 1 the largest), by nearest rank: always one of the figures themselves.

#include <algorithm>
#include <vector>

inline double Percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, size_t(fraction * double(values.size() - 1) + 0.5));
    return values[index];
}
