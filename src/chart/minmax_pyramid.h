#pragma once

#include "chunked_array.h"

#include <algorithm>
#include <limits>
#include <vector>

template <typename T> struct Extremes {
    T min;
    T max;

    void widen(T low, T high) {
        min = std::min(min, low);
        max = std::max(max, high);
    }
};

using MinMax = Extremes<double>;

// The smallest and largest value of every aligned block of fanOut, fanOut², fanOut³, ... values of a column kept
// elsewhere, so that the extremes of any index range come out in O(fanOut · log n). Only complete blocks are
// summarised. `values` is anything indexed like an array: the column's storage, handed in by its owner on every call.
template <typename T, qsizetype fanOut> class MinMaxLevels {
public:
    // The column has grown by one value to `count` values.
    template <typename Values> void grow(const Values &values, qsizetype count) {
        if (count % fanOut != 0)
            return;
        Extremes<T> block{values[count - 1], values[count - 1]};
        for (qsizetype i = count - fanOut; i < count - 1; ++i)
            block.widen(values[i], values[i]);
        for (std::size_t level = 0;; ++level) {
            if (level == m_levels.size())
                m_levels.emplace_back();
            ChunkedArray<Extremes<T>> &summaries = m_levels[level];
            summaries.append(block);
            const qsizetype summarised = summaries.size();
            if (summarised % fanOut != 0)
                return;
            for (qsizetype i = summarised - fanOut; i < summarised - 1; ++i)
                block.widen(summaries[i].min, summaries[i].max);
        }
    }

    // Extremes of the values with index in [begin, end), which must not be empty.
    template <typename Values> Extremes<T> range(const Values &values, qsizetype begin, qsizetype end) const {
        Extremes<T> extremes{std::numeric_limits<T>::max(), std::numeric_limits<T>::lowest()};
        // The unaligned ends at each level, then up a level with the aligned middle.
        widenByEnds(extremes, values, begin, end, [](const Values &v, qsizetype i) { return Extremes<T>{v[i], v[i]}; });
        for (std::size_t level = 0; begin < end; ++level) {
            widenByEnds(extremes, m_levels[level], begin, end,
                        [](const ChunkedArray<Extremes<T>> &s, qsizetype i) { return s[i]; });
        }
        return extremes;
    }

    void clear() { m_levels.clear(); }

private:
    // Takes in what lies before the first and after the last aligned block of [begin, end), and leaves begin and end
    // at the aligned blocks in the numbering of the level above.
    template <typename Items, typename Read>
    static void widenByEnds(Extremes<T> &extremes, const Items &items, qsizetype &begin, qsizetype &end, Read read) {
        const qsizetype alignedBegin = std::min(end, (begin + fanOut - 1) / fanOut * fanOut);
        const qsizetype alignedEnd = std::max(alignedBegin, end / fanOut * fanOut);
        for (qsizetype i = begin; i < alignedBegin; ++i) {
            const Extremes<T> item = read(items, i);
            extremes.widen(item.min, item.max);
        }
        for (qsizetype i = alignedEnd; i < end; ++i) {
            const Extremes<T> item = read(items, i);
            extremes.widen(item.min, item.max);
        }
        begin = alignedBegin / fanOut;
        end = alignedEnd / fanOut;
    }

    // m_levels[k][b] summarises values b · fanOut^(k+1) up to (b + 1) · fanOut^(k+1).
    std::vector<ChunkedArray<Extremes<T>>> m_levels;
};

// Values in appended order with the summaries of MinMaxLevels at a fan-out of 16, which cost about one byte per value.
class MinMaxPyramid {
public:
    void append(double value) {
        m_values.append(value);
        m_levels.grow(m_values, m_values.size());
    }
    void clear() {
        m_values.clear();
        m_levels.clear();
    }

    double value(qsizetype index) const { return m_values[index]; }
    qsizetype size() const { return m_values.size(); }

    // Extremes of the values with index in [begin, end); the range must not be empty.
    MinMax range(qsizetype begin, qsizetype end) const { return m_levels.range(m_values, begin, end); }

private:
    ChunkedArray<double> m_values;
    MinMaxLevels<double, 16> m_levels;
};
