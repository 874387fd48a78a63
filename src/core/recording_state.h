#pragma once

#include "clock_time.h"
#include "frame_parser.h"
#include "sample_array.h"

#include <QByteArray>
#include <span>

// All measurement data of a run: the values of the last chunk read, the device clock behind the readout, the chart's
// x counter, the start and save times and the sample store (samples 1..T1 in TIME and PERIODARRAY).
class RecordingState : public FrameFields {
public:
    static constexpr qint32 capacity = 9'999'000;

    void setStartTime(const ClockTime &time);
    void setSaveTime(const ClockTime &time);
    ClockTime startTime() const { return {HOUR1, MIN1, SEC1, HSEC1}; }
    ClockTime saveTime() const { return {HOUR2, MIN2, SEC2, HSEC2}; }

    // Splits the accepted device time CZAS into H, MIN, SEK and SETNE. Hours keep counting past 59.
    void splitDeviceTime();

    // Empties the store for a new recording; entries above the count are left as they are and never read.
    void reset();

    enum class Append { Stored, Full };
    // Stores (CZAS, ODLEGLOSC) as the next sample and advances the count and XX together. A full store keeps what
    // it has and reports Full.
    Append appendSample();
    // True once per recording: the first time a sample found the store full since the last reset.
    bool takeFullNotice();

    std::span<const qint32> storedTimes() const { return {TIME.from(1), std::size_t(T1)}; }
    std::span<const qint32> storedDistances() const { return {PERIODARRAY.from(1), std::size_t(T1)}; }

    QByteArray ODCZYT;
    qint32 T1 = 0; // the sample count n
    qint32 SETNE = 0;
    qint32 SEK = 0;
    qint32 MIN = 0;
    qint32 H = 0;
    qint32 XX = 0;
    quint16 HOUR1 = 0, MIN1 = 0, SEC1 = 0, HSEC1 = 0;
    quint16 HOUR2 = 0, MIN2 = 0, SEC2 = 0, HSEC2 = 0;
    SampleArray TIME{capacity};
    SampleArray PERIODARRAY{capacity};

private:
    enum class FullNotice { NotDue, Due, Given };
    FullNotice m_fullNotice = FullNotice::NotDue;
};
