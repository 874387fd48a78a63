/*
 * Holds the running recording's samples and the clock fields around them. A reset swaps in a fresh
 * block rather than clearing the old one, so whoever still shares that block keeps its samples.
 */
#include "recording_state.h"

RecordingState::RecordingState() {
    startBlock();
}

void RecordingState::startBlock() {
    m_samples = std::make_shared<SampleBlock>(capacity);
    TIME = SampleArray(m_samples->m_times);
    PERIODARRAY = SampleArray(m_samples->m_distances);
}

void RecordingState::setStartTime(const ClockTime &time) {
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
    // For example, 3723004 ms gives SETNE 4, SEK 3, MIN 2 and H 1.
    qint32 rest = CZAS;
    SETNE = rest % 1000;
    rest /= 1000;
    SEK = rest % 60;
    rest /= 60;
    MIN = rest % 60;
    H = rest / 60;
}

void RecordingState::reset() {
    startBlock();
    T1 = 0;
    XX = 0;
    m_fullNotice = FullNotice::NotDue;
}

RecordingState::Append RecordingState::appendSample() {
    if (T1 == capacity) {
        // Only NotDue becomes Due, so more samples arriving at a full store cannot raise a notice
        // already given.
        if (m_fullNotice == FullNotice::NotDue)
            m_fullNotice = FullNotice::Due;
        return Append::Full;
    }
    TIME[T1 + 1] = CZAS;
    PERIODARRAY[T1 + 1] = ODLEGLOSC;
    ++XX;
    ++T1;
    // Last, once both entries are written, since publishing makes the sample final.
    m_samples->publish(T1);
    return Append::Stored;
}

bool RecordingState::takeFullNotice() {
    if (m_fullNotice != FullNotice::Due)
        return false;
    m_fullNotice = FullNotice::Given;
    return true;
}
