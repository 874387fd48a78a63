/*
 * Keeps appended values with the extremes of each complete block, level upon level, so that a
 * range query reads few entries. Appending fills the summaries and a query climbs them, so both
 * must group by the same fanOut. Values past the last complete block have no summary and are read
 * directly.
 */
#include "minmax_pyramid.h"

#include <algorithm>
#include <limits>

namespace {

void widen(MinMax &extremes, double min, double max) {
    extremes.min = std::min(extremes.min, min);
    extremes.max = std::max(extremes.max, max);
}

} // namespace

void MinMaxPyramid::append(double value) {
    m_values.append(value);
    const qsizetype count = m_values.size();
    if (count % fanOut != 0)
        return;

    MinMax block{value, value};
    for (qsizetype i = count - fanOut; i < count - 1; ++i)
        widen(block, m_values[i], m_values[i]);
    // A finished block carries upwards like a digit: at a fan-out of 16, value 256 completes the
    // 16th summary of level 0, which yields the first of level 1.
    for (std::size_t level = 0;; ++level) {
        if (level == m_levels.size())
            m_levels.emplace_back();
        std::vector<MinMax> &summaries = m_levels[level];
        summaries.push_back(block);
        if (summaries.size() % fanOut != 0)
            return;
        block = summaries.back();
        for (auto it = summaries.end() - fanOut; it != summaries.end(); ++it)
            widen(block, it->min, it->max);
    }
}

void MinMaxPyramid::clear() {
    m_values.clear();
    m_levels.clear();
}

MinMax MinMaxPyramid::range(qsizetype begin, qsizetype end) const {
    // An empty range returns these inverted infinities unchanged.
    MinMax extremes{std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    // Take the unaligned ends at each level, then climb with the aligned middle.
    while (begin < end && begin % fanOut != 0) {
        const double v = m_values[begin++];
        widen(extremes, v, v);
    }
    while (end > begin && end % fanOut != 0) {
        const double v = m_values[--end];
        widen(extremes, v, v);
    }
    // At a fan-out of 16, [5, 40) has now read 5 to 15 and 32 to 39; the rest becomes [1, 2),
    // summary 1 of level 0.
    begin /= fanOut;
    end /= fanOut;
    for (std::size_t level = 0; begin < end; ++level) {
        const std::vector<MinMax> &summaries = m_levels[level];
        while (begin < end && begin % fanOut != 0) {
            const MinMax &s = summaries[std::size_t(begin++)];
            widen(extremes, s.min, s.max);
        }
        while (end > begin && end % fanOut != 0) {
            const MinMax &s = summaries[std::size_t(--end)];
            widen(extremes, s.min, s.max);
        }
        begin /= fanOut;
        end /= fanOut;
    }
    return extremes;
}
