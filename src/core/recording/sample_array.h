#pragma once

#include <QtGlobal>

// One column of the current recording's sample block, indexed 1 to capacity, under the store's own names (TIME,
// PERIODARRAY): the recording engine reads its last sample by them, and the view the windows are shown carries them
// for the tests, which read single samples by them. It owns nothing and writes nothing; a reset points it at the new
// block's column.
class SampleArray {
public:
    explicit SampleArray(const qint32 *entries) : m_entries(entries) {}

    qint32 operator[](qint32 k) const { return m_entries[k]; }

private:
    const qint32 *m_entries;
};
