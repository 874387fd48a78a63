#include "sample_block.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <cstdlib>
#include <new>

namespace {

qint32 *zeroedColumn(qint32 capacity) {
    // calloc hands out untouched zero pages for a block this size, where new[] would write every entry. Index 0 is
    // never used, so the column runs 1 to capacity.
    auto *entries = static_cast<qint32 *>(std::calloc(std::size_t(capacity) + 1, sizeof(qint32)));
    if (!entries)
        throw std::bad_alloc();
    return entries;
}

} // namespace

std::shared_ptr<SampleBlock> SampleBlock::create(qint32 capacity) {
    return std::shared_ptr<SampleBlock>(new SampleBlock(capacity), [](SampleBlock *block) {
        // Freed on the pool, off the user-interface thread. The application's end waits for the pool's threads, so
        // the memory is given back in any case. Without an application, or once it has ended, nothing would wait
        // for them, and on Windows a pool thread still alive when the program unloads Qt can keep it from ever
        // ending: the block is freed here then.
        if (!QCoreApplication::instance()) {
            delete block;
            return;
        }
        QThreadPool::globalInstance()->start([block] { delete block; });
    });
}

SampleBlock::SampleBlock(qint32 capacity)
    : m_capacity(capacity), m_summaries(capacity), m_times(zeroedColumn(capacity)), m_timeline(capacity) {
    try {
        m_distances = zeroedColumn(capacity);
    } catch (...) {
        std::free(m_times);
        throw;
    }
}

SampleBlock::~SampleBlock() {
    std::free(m_times);
    std::free(m_distances);
}

SampleSums SampleBlock::sums(qint32 first, qint32 last) const {
    return m_summaries.sums(first, last, [this](qint32 sample) {
        return SampleSummaries::Sample{elapsedMs(sample), m_distances[sample]};
    });
}
