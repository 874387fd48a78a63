#include "sample_block.h"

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
        // The pool finishes its work before the program ends, so the memory is given back in any case.
        QThreadPool::globalInstance()->start([block] { delete block; });
    });
}

SampleBlock::SampleBlock(qint32 capacity) : m_capacity(capacity), m_times(zeroedColumn(capacity)) {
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
