#pragma once

#include <QString>

class QMimeData;

// The file that a drag carries, when it carries exactly one local file; empty otherwise (text, several files, a link
// to a web page), which the windows then do not take.
QString droppedFile(const QMimeData *data);
