#pragma once

#include <QImage>

// The program's pictures, drawn from scratch. The texts use the DejaVu fonts, which fontsAvailable() checks, so
// that a rerun reproduces the committed files.
bool fontsAvailable();

QImage backgroundPicture();    // the main window's background, 2435 x 1277
QImage runDialogPicture();     // the help window's Run dialog, 634 x 319
QImage deviceManagerPicture(); // the help window's device manager, 1170 x 688
QImage terminalByIdPicture();  // the help window on Linux: the serial devices listed in a terminal, 634 x 319
QImage portListingPicture();   // the help window on Linux: what its button shows, 1170 x 688
QImage applicationIcon(int size);
