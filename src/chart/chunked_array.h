#pragma once

#include <QtGlobal>

#include <memory>
#include <vector>

// An append-only array stored in fixed-size chunks. A long series grows without ever copying what it holds and
// without the spare half a doubling vector keeps, so its memory stays at the size of its elements plus one chunk.
template <typename T> class ChunkedArray {
public:
    void append(T value) {
        const qsizetype offset = m_size & chunkMask;
        if (offset == 0)
            m_chunks.push_back(std::make_unique_for_overwrite<T[]>(chunkSize));
        m_chunks.back()[offset] = value;
        ++m_size;
    }

    T operator[](qsizetype index) const { return m_chunks[index >> chunkBits][index & chunkMask]; }
    qsizetype size() const { return m_size; }

    void clear() {
        m_chunks.clear();
        m_chunks.shrink_to_fit();
        m_size = 0;
    }

private:
    static constexpr int chunkBits = 14;
    static constexpr qsizetype chunkSize = qsizetype(1) << chunkBits;
    static constexpr qsizetype chunkMask = chunkSize - 1;

    std::vector<std::unique_ptr<T[]>> m_chunks;
    qsizetype m_size = 0;
};
