#pragma once

class QWidget;

// At start-up, for each recording that a run which no longer runs left unsaved in its recovery file: asks whether to
// save it to a file (as that run would have), discard it, or leave it for the next start. The new run's own recording
// stays empty either way.
void offerLeftRecordings(QWidget *parent);
