#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <functional>

// Where the recording takes the device's bytes from: an open port's receive side, which other threads fill. The
// recording's thread polls it; every call returns at once.
class ByteSource {
public:
    virtual ~ByteSource() = default;

    // How many received bytes wait.
    virtual qint64 waiting() const = 0;
    // Every byte waiting, in arrival order; empty when none waits.
    virtual QByteArray take() = 0;
    // Throws away every byte received so far; false when there was none.
    virtual bool discard() = 0;
    // Calls `arrived` on a thread of the source's whenever bytes arrive, for a taker that reads as they come instead
    // of polling; an empty function ends the calls.
    virtual void setArrivalHandler(std::function<void()> arrived) = 0;
};
