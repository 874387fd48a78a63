#pragma once

#include <QString>

// The port help window's directions to the port's name by hand, in this system's own terms. The pictures that go
// with them are chosen with the source file, in CMake.
struct PortHelpTexts {
    QString howToStart; // what to open, beside the button
    QString command;    // what to write there
};

PortHelpTexts portHelpTexts();
