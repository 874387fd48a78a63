#pragma once

class QObject;
class RecordingSession;
class TSerialPort;

// The recording takes the port's bytes: whenever the port opens, closes or loses its device, the recording hears of
// it, in order, before anything else happens. The connections go with `context`, which must go before either of
// the two.
void feedRecordingFrom(TSerialPort &port, RecordingSession &session, QObject *context);
