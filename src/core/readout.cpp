/*
 * Pads by character count, so -5 stays "-5".
 */
#include "readout.h"

QString readoutText(qint32 value) {
    QString text = QString::number(value);
    if (text.size() == 1)
        text.prepend(QLatin1Char('0'));
    return text;
}
