/*
 * Gives the keys and the command that open Device Manager.
 */
#include "port_help_texts.h"

PortHelpTexts portHelpTexts() {
    return {QStringLiteral("...or press:   Windows Logo key + R"), QStringLiteral("devmgmt.msc")};
}
