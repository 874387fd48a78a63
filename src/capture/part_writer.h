#pragma once

#include "recording_session.h"

#include <QObject>
#include <QString>

#include <deque>

class ExportJob;

// Completes the parts of a capture, one after the other in the order they ended: each part's samples are written as a
// measurement file under a hidden name beside the output and then given the part's name, which a file that exists
// never loses to it (the name gets a suffix instead). Only then is the part's recovery file let go.
class PartWriter : public QObject {
    Q_OBJECT
public:
    PartWriter(RecordingSession &session, const QString &pattern, QObject *parent = nullptr);
    ~PartWriter() override;

    // A part ended and is to be written; the parts are numbered from 1 in the order they come.
    void complete(const RecordingSession::SaveInput &part, qint64 beganAtMs);
    // No part waits or is being written.
    bool idle() const { return !m_job && m_waiting.empty(); }
    int partsCompleted() const { return m_completed; }
    qint64 rowsCompleted() const { return m_rows; }

signals:
    void partCompleted(const QString &path, qint32 rows);
    // A part could not be written; its samples stay in its recovery file.
    void partFailed(const QString &message);
    // The last part waiting has been written.
    void becameIdle();

private:
    struct Waiting {
        RecordingSession::SaveInput part;
        qint64 beganAtMs;
        int number;
    };

    void startNext();
    void jobEnded();
    // Gives the written file the part's name, or the first free name with a suffix; empty with `error` set when the
    // system refused.
    QString nameWritten(const QString &written, const QString &name, QString &error);

    RecordingSession &m_session;
    const QString m_pattern;
    std::deque<Waiting> m_waiting;
    ExportJob *m_job = nullptr;
    Waiting m_writing;
    int m_numbered = 0;
    int m_completed = 0;
    qint64 m_rows = 0;
};
