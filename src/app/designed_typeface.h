#pragma once

#include <QFont>
#include <QLatin1String>

#include <initializer_list>

// `font` asking for the faces a layout was drawn in, in order of preference, so that the first of them installed here
// is used and the texts keep the widths the layout was measured in. Where none of them is installed `font` keeps its
// own face: a stand-in Qt picked for a missing face could be wider than both.
QFont withDesignedTypeface(QFont font, std::initializer_list<QLatin1String> faces);
