/*
 * Passes a port's opened, closed and lost signals on to a recording session; the receiver is
 * fetched at each opening, not once when connecting.
 */
#include "recording_port.h"

#include "recording_session.h"
#include "tserialport.h"

void feedRecordingFrom(TSerialPort &port, RecordingSession &session, QObject *context) {
    QObject::connect(&port, &TSerialPort::opened, context,
                     [&port, &session] { session.attachSource(port.receiver()); });
    QObject::connect(&port, &TSerialPort::closed, context, [&session] { session.detachSource(); });
    QObject::connect(&port, &TSerialPort::deviceLost, context, [&session] { session.deviceLost(); });
}
