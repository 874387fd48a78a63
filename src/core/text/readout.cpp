/*
 * Formats unsigned clock values to at least two digits, never shortening them.
 */
#include "readout.h"

QString L0(quint32 value) {
    QString text = QString::number(value);
    if (value <= 9)
        text.prepend(QLatin1Char('0'));
    return text;
}
