#include "sample_summaries.h"

#include <cstdlib>
#include <new>
#include <type_traits>

namespace {

// calloc gives the array as untouched zero pages. Zero bytes are empty sums, and the sums are trivial, so the memory
// holds them as it is.
static_assert(std::is_trivially_copyable_v<SampleSums> && std::is_trivially_destructible_v<SampleSums>);

SampleSums *zeroedSums(qint32 count) {
    auto *sums = static_cast<SampleSums *>(std::calloc(std::size_t(count) + 1, sizeof(SampleSums)));
    if (!sums)
        throw std::bad_alloc();
    return sums;
}

} // namespace

SampleSummaries::SampleSummaries(qint32 capacity) : m_blocks(zeroedSums(capacity / blockSize)), m_groups(nullptr) {
    try {
        m_groups = zeroedSums(capacity / blockSize / groupSize);
    } catch (...) {
        std::free(m_blocks);
        throw;
    }
}

SampleSummaries::~SampleSummaries() {
    std::free(m_blocks);
    std::free(m_groups);
}

void SampleSummaries::closeBlock(qint32 block) {
    m_blocks[block] = m_open;
    m_openGroup.add(m_open);
    m_open = {};
    if ((block + 1) % groupSize == 0) {
        m_groups[block / groupSize] = m_openGroup;
        m_openGroup = {};
    }
}

// Samples one by one up to the first whole block, blocks up to the first whole group, the whole groups, and back down
// the same way at the end; always in the order of the samples, so that ties name the first sample.
SampleSums SampleSummaries::sums(qint32 first, qint32 last, const SampleReader &read) const {
    SampleSums result;
    const auto addSamples = [&](qint32 from, qint32 to) {
        for (qint32 k = from; k <= to; ++k) {
            const Sample sample = read(k);
            result.add(k, sample.elapsedMs, sample.distance);
        }
    };
    const auto addBlocks = [&](qint32 from, qint32 end) {
        for (qint32 b = from; b < end; ++b)
            result.add(m_blocks[b]);
    };
    // Block b holds samples b · blockSize + 1 to (b + 1) · blockSize.
    const qint32 firstBlock = (first - 1 + blockSize - 1) / blockSize;
    const qint32 endBlock = last / blockSize;
    if (firstBlock >= endBlock) {
        addSamples(first, last);
        return result;
    }
    addSamples(first, firstBlock * blockSize);
    const qint32 firstGroup = (firstBlock + groupSize - 1) / groupSize;
    const qint32 endGroup = endBlock / groupSize;
    if (firstGroup >= endGroup) {
        addBlocks(firstBlock, endBlock);
    } else {
        addBlocks(firstBlock, firstGroup * groupSize);
        for (qint32 g = firstGroup; g < endGroup; ++g)
            result.add(m_groups[g]);
        addBlocks(endGroup * groupSize, endBlock);
    }
    addSamples(endBlock * blockSize + 1, last);
    return result;
}
