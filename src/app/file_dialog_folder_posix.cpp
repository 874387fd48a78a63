#include "file_dialog_folder.h"

// The dialog stays where Qt opens it: in the folder the program was started in, which on Linux is the user's choice
// (a terminal's folder, or the home folder from the desktop's menu).
void startInWritableFolder(QFileDialog &) {}
