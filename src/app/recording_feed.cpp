#include "recording_feed.h"

#include "handler_guard.h"
#include "recording_session.h"

#include <QWidget>

namespace {

// Figures that change more often than some thirty times a second cannot be read, and a trace that moves thirty times a
// second looks as smooth: at half a usual screen's sixty, showing a recording at a 1 ms period costs the windows half
// as much.
constexpr int takesPerSecond = 30;

} // namespace

RecordingFeed::RecordingFeed(RecordingSession &session, QWidget *window)
    : QObject(window), m_session(session),
      m_pacer(window, takesPerSecond, [this] { runGuarded([this] { changed(); }); }) {
    connect(&session, &RecordingSession::changed, this, [this] { runGuarded([this] { changed(); }); });
    // A change published before the connection was told to nobody: taken now, the next one is told.
    m_session.acknowledgeChanges();
}

void RecordingFeed::changed() {
    if (m_pacer.takeTurn())
        takeNow();
}

void RecordingFeed::takeNow() {
    // Acknowledged first: a change published while this one is taken is told again.
    m_session.acknowledgeChanges();
    const LiveReadout::Texts texts = m_session.takeReadout();
    emit readoutTaken(texts);
    emit viewTaken(m_session.view());
}
