#pragma once

#include <QtGlobal>

// A fixed array of signed 32-bit samples, indexed 1 to capacity, allocated once and never moved. Its memory comes
// zero-filled from the system and is not touched here, so an unused store costs address space, not resident memory.
class SampleArray {
public:
    explicit SampleArray(qint32 capacity);
    ~SampleArray();
    SampleArray(const SampleArray &) = delete;
    SampleArray &operator=(const SampleArray &) = delete;

    qint32 &operator[](qint32 k) { return m_entries[k]; }
    qint32 operator[](qint32 k) const { return m_entries[k]; }
    // Entries first..first+count-1 in order, for readers that take a contiguous run.
    const qint32 *from(qint32 first) const { return m_entries + first; }

private:
    qint32 *m_entries;
};
