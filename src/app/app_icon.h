#pragma once

#include <QIcon>

// The application icon in all its sizes, from the program's embedded resources.
QIcon applicationIcon();
