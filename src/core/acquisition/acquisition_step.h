#pragma once

#include "frame_parser.h"

#include <QByteArray>

// One poll of the device: the bytes of one read in, at most one sample out. A serial line hands over bytes, not
// frames, so a read may end inside a frame; the begun frame is kept and put in front of the next read, where its
// tail arrives.
class AcquisitionStep {
public:
    // No legal frame is this long: a begun frame that grows past it will never end.
    static constexpr qsizetype keptLimit = 512;

    // Puts the kept bytes in front of `read` and stores the joined text in `chunk`, runs the frame rules on it into
    // `fields` and returns their verdict. Afterwards, whatever the verdict, it keeps the text from the chunk's last
    // "YY" when no "E" follows that "YY", or else a final "Y" (the split fell between the two), or else nothing.
    // A read that begins with "YY" is not joined to what was kept: the device started a new frame.
    bool take(QByteArray read, QByteArray &chunk, FrameFields &fields);

    // A new connection: bytes of the last one never belong to a frame of the next.
    void forget() { m_kept.clear(); }
    // A recording begins with the frames that arrive from now on; the bytes received until now were thrown away,
    // if there were any. A frame they or the kept bytes began is older than the recording: what comes before the
    // next "YY" belongs to it, and is passed over as no read of its own.
    void startFresh(bool bytesDiscarded) {
        m_seekingFrameStart = bytesDiscarded || !m_kept.isEmpty();
        m_kept.clear();
    }
    const QByteArray &kept() const { return m_kept; }

    // The last take() gave no sample and kept nothing for a frame still arriving, though its chunk held more than
    // blanks and line ends: a frame that failed the rules, or bytes that are no frame. The bytes are lost.
    bool rejected() const { return m_rejected; }

private:
    void keepBegunFrame(const QByteArray &chunk);

    QByteArray m_kept;
    bool m_rejected = false;
    bool m_seekingFrameStart = false;
};
