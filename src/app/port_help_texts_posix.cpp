#include "port_help_texts.h"

// Every USB serial device has a link named after its maker and serial number in /dev/serial/by-id, pointing at its
// port: /dev/ttyUSB* for a USB-to-UART bridge, /dev/ttyACM* for a device that speaks USB itself.
PortHelpTexts portHelpTexts() {
    return {QStringLiteral("...or open a terminal and"), QStringLiteral("ls -l /dev/serial/by-id")};
}
