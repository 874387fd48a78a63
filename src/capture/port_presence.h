#pragma once

#include <QString>

// Whether the system has a port of this name at all, so that a port that is missing can be told from one that is
// there but busy or refused.
bool portIsPresent(const QString &device);
