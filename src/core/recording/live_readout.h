#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class RecordingState;

// What the main window's readout fields are to show: the device clock, the distance and the device-time text of the
// newest accepted sample, and the head of the newest chunk read. Noting formats nothing and allocates nothing, so
// every tick can note what it read; the texts are made when the window takes them, once per screen refresh, however
// many ticks came in between.
class LiveReadout {
public:
    // The raw-text field shows the head of a chunk: a line edit laying out a megabyte of text would stall the window.
    static constexpr qsizetype rawTextShown = 1024;

    // A field's text, or none when nothing was noted for it since the last take.
    struct Texts {
        std::optional<QString> hours;
        std::optional<QString> minutes;
        std::optional<QString> seconds;
        std::optional<QString> milliseconds;
        std::optional<QString> distance;
        std::optional<QString> deviceTime;
        std::optional<QString> rawText;
    };

    // What a tick read: the state's chunk, and when it was accepted, its sample with the device time split already.
    void noteRead(const RecordingState &state, bool accepted);
    // The distance text alone, as Clear sets it.
    void noteDistance(const QByteArray &text);

    // The texts of what was noted since the last take, each from the newest note.
    Texts take();

private:
    QByteArray m_chunk;
    QByteArray m_distance;
    QByteArray m_deviceTime;
    qint32 m_hours = 0;
    qint32 m_minutes = 0;
    qint32 m_seconds = 0;
    qint32 m_milliseconds = 0;
    bool m_chunkNoted = false;
    bool m_distanceNoted = false;
    bool m_clockNoted = false;
};
