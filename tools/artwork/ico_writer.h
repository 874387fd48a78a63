#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

// A Windows icon file holding every image given, in that order. Qt's own ICO writer stores one image per file and
// cannot keep the large image PNG-compressed, so the container is written here. Images of 256 pixels are stored as
// PNG, smaller ones as 32-bit DIBs with alpha and an AND mask, which every Windows version reads.
QByteArray icoFile(const QList<QImage> &images);
