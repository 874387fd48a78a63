/*
 * Holds the current recording's samples, counters and start and save times. A block, whether new
 * or read from a file, enters through useBlock(), which repoints the column views and restarts the
 * counters from it. After that, appendSample() moves block, counters and integrity figures forward
 * together.
 */
#include "recording_state.h"

RecordingState::RecordingState(qint32 storeCapacity) {
    startBlock(storeCapacity);
}

void RecordingState::startBlock(qint32 storeCapacity) {
    useBlock(SampleBlock::create(storeCapacity));
}

void RecordingState::useBlock(std::shared_ptr<SampleBlock> samples) {
    m_samples = std::move(samples);
    // Assigned in place: the chart window's integrity line holds on to this object.
    m_integrity = RecordingIntegrity(m_samples);
    // The empty span at entry 0 yields the column's base address, so TIME[k] needs no offset.
    TIME = SampleArray(m_samples->times(0, 0).data());
    PERIODARRAY = SampleArray(m_samples->distances(0, 0).data());
    m_count = m_samples->published();
    m_x = m_count;
    m_fullNotice = FullNotice::NotDue;
}

void RecordingState::setStartTime(const ClockTime &time) {
    m_runStart = time;
    setRecordingStart(time);
}

void RecordingState::setRecordingStart(const ClockTime &time) {
    HOUR1 = time.hour;
    MIN1 = time.minute;
    SEC1 = time.second;
    HSEC1 = time.hundredths;
}

void RecordingState::setSaveTime(const ClockTime &time) {
    HOUR2 = time.hour;
    MIN2 = time.minute;
    SEC2 = time.second;
    HSEC2 = time.hundredths;
}

void RecordingState::splitDeviceTime() {
    // For example, 3725250 splits into H 1, MIN 2, SEK 5 and SETNE 250; CZAS itself stays
    // unchanged.
    qint32 rest = CZAS;
    SETNE = rest % 1000;
    rest /= 1000;
    SEK = rest % 60;
    rest /= 60;
    MIN = rest % 60;
    H = rest / 60;
}

void RecordingState::reset() {
    startBlock(storeCapacity());
    setRecordingStart(m_runStart);
}

void RecordingState::adopt(std::shared_ptr<SampleBlock> samples, const ClockTime &start,
                           const RecordingIntegrity &integrity) {
    useBlock(std::move(samples));
    // Must follow useBlock(), which overwrites the figures with fresh ones.
    m_integrity = integrity;
    setRecordingStart(start);
}

RecordingState::Append RecordingState::appendSample() {
    if (!m_samples->append(CZAS, ODLEGLOSC)) {
        // Later refusals leave Due or Given alone, so the notice is handed out once per block.
        if (m_fullNotice == FullNotice::NotDue)
            m_fullNotice = FullNotice::Due;
        return Append::Full;
    }
    ++m_x;
    ++m_count;
    m_integrity.takeSample();
    return Append::Stored;
}

bool RecordingState::takeFullNotice() {
    if (m_fullNotice != FullNotice::Due)
        return false;
    m_fullNotice = FullNotice::Given;
    return true;
}
