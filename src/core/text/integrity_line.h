#pragma once

#include "recording_integrity.h"

#include <QString>

// The integrity figures as one line of text, for example "12,345 samples · 100.0 frames/s · 1 gap (50 frames
// missed, longest 0.51 s) · 1 restart · 0 device losses · 0 rejected reads".
QString integrityLine(const IntegrityFigures &figures);
