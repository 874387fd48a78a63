#pragma once

#include <QString>

// Decimal text of a clock field, with a "0" in front when it would be a single digit (5 -> "05", 50 -> "50",
// 500 -> "500"). The readout fields and the clock lines of the measurement file both write their values this way.
QString L0(quint32 value);
