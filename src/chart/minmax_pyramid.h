#pragma once

#include "chunked_array.h"

#include <vector>

struct MinMax {
    double min;
    double max;
};

// Values in appended order with the smallest and largest value of every aligned block of 16, 256, 4096, ...
// values, so the extremes of any index range come out in O(log n) while the summaries cost about one byte per
// value.
class MinMaxPyramid {
public:
    void append(double value);
    void clear();

    double value(qsizetype index) const { return m_values[index]; }
    qsizetype size() const { return m_values.size(); }

    // Extremes of the values with index in [begin, end); the range must not be empty.
    MinMax range(qsizetype begin, qsizetype end) const;

private:
    static constexpr qsizetype fanOut = 16;

    ChunkedArray<double> m_values;
    // m_levels[k][b] summarises values b * 16^(k+1) up to (b + 1) * 16^(k+1); only complete blocks are summarised.
    std::vector<std::vector<MinMax>> m_levels;
};
