#pragma once

#include "frame_parser.h"

#include <QByteArray>
#include <QByteArrayView>

#include <utility>

// One poll of the device: the bytes of one read in, the frame rules run on them, and the whole frames found after the
// first one on request. A serial line hands over bytes, not frames, so a read may end inside a frame; the begun frame
// is kept and put in front of the next read, where its tail arrives.
class AcquisitionStep {
public:
    // No legal frame is this long: a begun frame that grows past it will never end.
    static constexpr qsizetype keptLimit = 512;

    // Puts the kept bytes in front of `read` and stores the joined text in `chunk`, runs the frame rules on it into
    // `fields` and returns their verdict. Afterwards, whatever the verdict, it keeps the text from the chunk's last
    // "YY" when no "E" follows that "YY", or else a final "Y" (the split fell between the two), or else nothing.
    // A read that begins with "YY" is not joined to what was kept: the device started a new frame.
    bool take(QByteArray read, QByteArray &chunk, FrameFields &fields);

    // The whole frames of `chunk` after the one the frame rules read first (`first`, the fields of the last take()):
    // each "YY" that begins after the first frame's "E", up to the next "E", read by the same rules on its own. Calls
    // `frame` with the fields of each one the rules accept, in order. A frame begun at the chunk's end is no whole
    // frame: it is kept for the next read.
    template <typename Frame> static void forEachLaterFrame(QByteArrayView chunk, const FrameFields &first, Frame frame);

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

template <typename Frame>
void AcquisitionStep::forEachLaterFrame(QByteArrayView chunk, const FrameFields &first, Frame frame) {
    if (first.POCZ2 == 0)
        return;
    FrameFields fields;
    // Positions count from 1: the first frame's "E" is at index POCZ2 - 1.
    qsizetype from = first.POCZ2;
    for (;;) {
        const qsizetype start = chunk.indexOf("YY", from);
        if (start < 0)
            return;
        const qsizetype end = chunk.indexOf('E', start + 2);
        if (end < 0)
            return;
        if (ParseDeviceFrame(chunk.sliced(start, end - start + 1), fields))
            frame(std::as_const(fields));
        from = end + 1;
    }
}
