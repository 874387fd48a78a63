#pragma once

#include "live_readout.h"
#include "recording_view.h"
#include "refresh_pacer.h"

#include <QObject>

class QWidget;
class RecordingSession;

// What the windows show of the recording, taken from the engine at the screen's pace. The engine tells of a change
// once until it is taken, and the feed takes it at most once per refresh of the screen and at most thirty times a
// second: at a 1 ms period the windows are woken some thirty times a second instead of a thousand, and what they show
// is never more than a thirtieth of a second old.
class RecordingFeed : public QObject {
    Q_OBJECT
public:
    RecordingFeed(RecordingSession &session, QWidget *window);

    // Takes what is published now, whatever the pace: after a command of the window, whose effect it shows at once.
    void takeNow();

signals:
    // The readout's texts noted since the last take.
    void readoutTaken(const LiveReadout::Texts &texts);
    // The recording as it is now.
    void viewTaken(const RecordingView &view);

private:
    void changed();

    RecordingSession &m_session;
    RefreshPacer m_pacer;
};
