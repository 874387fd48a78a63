#include "sample_array.h"

#include <cstdlib>
#include <new>

SampleArray::SampleArray(qint32 capacity)
    // calloc hands out untouched zero pages for a block this size, where new[] would write every entry.
    : m_entries(static_cast<qint32 *>(std::calloc(std::size_t(capacity) + 1, sizeof(qint32)))) {
    if (!m_entries)
        throw std::bad_alloc();
}

SampleArray::~SampleArray() {
    std::free(m_entries);
}
