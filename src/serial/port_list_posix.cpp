/*
 * Lists the ports by full system path, such as /dev/ttyUSB0, in Qt's order.
 */
#include "port_list.h"

#include <QSerialPortInfo>

QStringList GetSerialPortNames() {
    QStringList names;
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &port : ports)
        names.append(port.systemLocation());
    return names;
}
