#pragma once

#include <QtGlobal>

// One column of the current recording's sample block, indexed 1 to capacity: the names the windows and the export
// read the store by. It owns nothing and writes nothing; a reset points it at the new block's column.
class SampleArray {
public:
    explicit SampleArray(const qint32 *entries) : m_entries(entries) {}

    qint32 operator[](qint32 k) const { return m_entries[k]; }

private:
    const qint32 *m_entries;
};
