#pragma once

#include <QString>

#include <functional>

class QWidget;

// Lets a window take a file dropped onto it: a drag that carries exactly one local file is accepted (text, several
// files, a link to a web page are not), and `take` runs with the file's path once control is back in the event loop,
// not inside the drop, whose questions and dialogs would hold the dragging program meanwhile.
void acceptFileDrops(QWidget *window, std::function<void(const QString &path)> take);
