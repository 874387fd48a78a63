#include "live_readout.h"

#include "readout.h"
#include "recording_state.h"

#include <cstdlib>

void LiveReadout::noteRead(const RecordingState &state, bool accepted) {
    m_chunk = state.ODCZYT;
    m_chunkNoted = true;
    if (!accepted)
        return;
    m_distance = state.PERIOD;
    m_deviceTime = state.TIME1;
    m_hours = state.H;
    m_minutes = state.MIN;
    m_seconds = state.SEK;
    m_milliseconds = state.SETNE;
    m_distanceNoted = true;
    m_clockNoted = true;
}

void LiveReadout::noteDistance(const QByteArray &text) {
    m_distance = text;
    m_distanceNoted = true;
}

LiveReadout::Texts LiveReadout::take() {
    Texts texts;
    if (m_clockNoted) {
        // A negative device time (from a file; the device's are above 110) has every part negative: the sign goes in
        // front of the hours, as on a clock counting down.
        const bool negative = m_hours < 0 || m_minutes < 0 || m_seconds < 0 || m_milliseconds < 0;
        texts.hours = (negative ? QStringLiteral("-") : QString()) + L0(quint32(std::abs(m_hours)));
        texts.minutes = L0(quint32(std::abs(m_minutes)));
        texts.seconds = L0(quint32(std::abs(m_seconds)));
        texts.milliseconds = L0(quint32(std::abs(m_milliseconds)));
        texts.deviceTime = QString::fromLatin1(m_deviceTime);
    }
    if (m_distanceNoted)
        texts.distance = QString::fromLatin1(m_distance);
    if (m_chunkNoted)
        texts.rawText = QString::fromLatin1(m_chunk.left(rawTextShown));
    // Only its head was wanted, and a chunk may hold a megabyte.
    m_chunk.clear();
    m_chunkNoted = m_distanceNoted = m_clockNoted = false;
    return texts;
}
