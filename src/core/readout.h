#pragma once

#include <QString>

// A readout field's text: decimal, with a "0" in front when it would be a single character (5 -> "05", 50 -> "50",
// 500 -> "500").
QString readoutText(qint32 value);
