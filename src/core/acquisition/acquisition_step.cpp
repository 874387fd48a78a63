#include "acquisition_step.h"

#include <algorithm>

bool AcquisitionStep::take(QByteArray read, QByteArray &chunk, FrameFields &fields) {
    if (m_seekingFrameStart) {
        // Only a final "Y" is kept while seeking: the split may fall between the two.
        QByteArray joined = m_kept.isEmpty() ? std::move(read) : QByteArray(m_kept).append(read);
        const qsizetype start = joined.indexOf("YY");
        if (start < 0) {
            m_kept = joined.endsWith('Y') ? QByteArray("Y") : QByteArray();
            m_rejected = false;
            chunk = std::move(joined);
            return false;
        }
        m_seekingFrameStart = false;
        m_kept.clear();
        read = start == 0 ? std::move(joined) : joined.sliced(start);
    }
    // A read that begins with "YY" starts a new frame: whatever was kept would never end.
    if (read.startsWith("YY"))
        m_kept.clear();
    if (m_kept.isEmpty())
        chunk = std::move(read);
    else
        chunk = QByteArray(m_kept).append(read);
    const bool accepted = ParseDeviceFrame(chunk, fields);
    keepBegunFrame(chunk);
    m_rejected = !accepted && m_kept.isEmpty() &&
                 std::any_of(chunk.cbegin(), chunk.cend(), [](char c) { return static_cast<unsigned char>(c) > ' '; });
    return accepted;
}

void AcquisitionStep::keepBegunFrame(const QByteArray &chunk) {
    const qsizetype start = chunk.lastIndexOf("YY");
    if (start >= 0 && chunk.indexOf('E', start + 2) < 0)
        m_kept = chunk.sliced(start);
    else if (chunk.endsWith('Y'))
        m_kept = chunk.last(1);
    else
        m_kept.clear();
    if (m_kept.size() > keptLimit)
        m_kept.clear();
}
