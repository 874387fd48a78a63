// The statistics of random ranges of a full sample store, and what keeping the summaries costs each stored sample:
// appending to a sample block, which keeps them, beside taking a sample into the summaries alone. Prints numbers;
// never fails.
#include "range_statistics.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Distances as a device sends them: whole units that wander, 10 ms a sample with a little jitter.
std::pair<qint32, qint32> sampleOf(qint32 k, qint32 &distance) {
    distance = std::clamp(distance + int(quint32(k + 1) * 7919u % 21u) - 10, 10, 5000);
    return {1000 + 10 * k + k % 3, distance};
}

double percentile(std::vector<double> &values, double fraction) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(fraction * double(values.size())))];
}

} // namespace

int main() {
    constexpr qint32 capacity = SampleBlock::storeCapacity;

    // Appending with the summaries, as the recording does; best of three fills of a fresh block.
    double appendNs = 1e9;
    std::shared_ptr<SampleBlock> block;
    for (int run = 0; run < 3; ++run) {
        block = SampleBlock::create(capacity);
        qint32 distance = 1000;
        QElapsedTimer timer;
        timer.start();
        for (qint32 k = 0; k < capacity; ++k) {
            const auto [time, value] = sampleOf(k, distance);
            block->append(time, value);
        }
        appendNs = std::min(appendNs, double(timer.nsecsElapsed()) / capacity);
    }

    // The summaries alone: their share of each append.
    double summariesNs = 1e9;
    for (int run = 0; run < 3; ++run) {
        auto summaries = std::make_unique<SampleSummaries>(capacity);
        qint32 distance = 1000;
        QElapsedTimer timer;
        timer.start();
        for (qint32 k = 0; k < capacity; ++k) {
            const auto [time, value] = sampleOf(k, distance);
            summaries->take(k + 1, time - 1000, value);
        }
        summariesNs = std::min(summariesNs, double(timer.nsecsElapsed()) / capacity);
    }
    std::printf("append_with_summaries_ns=%.1f summaries_ns=%.1f append_without_summaries_ns=%.1f\n", appendNs,
                summariesNs, appendNs - summariesNs);

    // Ranges that begin and end anywhere, of any length.
    QRandomGenerator random(36);
    std::vector<double> rangeUs;
    double checksum = 0;
    for (int i = 0; i < 10'000; ++i) {
        qint32 first = qint32(random.bounded(capacity)) + 1;
        qint32 last = qint32(random.bounded(capacity)) + 1;
        if (first > last)
            std::swap(first, last);
        // The fastest of three: a range that waited for another program's turn on the processor is not slow itself.
        double fastestUs = 1e9;
        for (int run = 0; run < 3; ++run) {
            QElapsedTimer timer;
            timer.start();
            const RangeStatistics statistics = rangeStatistics(*block, first, last);
            fastestUs = std::min(fastestUs, double(timer.nsecsElapsed()) / 1e3);
            checksum += statistics.mean;
        }
        rangeUs.push_back(fastestUs);
    }
    const double medianUs = percentile(rangeUs, 0.5);
    const double p99Us = percentile(rangeUs, 0.99);
    const double worstUs = rangeUs.back();
    std::printf("samples=%d ranges=10000 statistics_median_us=%.1f p99_us=%.1f worst_us=%.1f (checksum %.3g)\n",
                capacity, medianUs, p99Us, worstUs, checksum);
    return 0;
}
