#pragma once

#include <QString>

// The error box: the one place where a failed command reaches the user.
namespace ErrorBox {

// The program's title, which its message boxes carry: the executable's file name without folder and extension.
QString title();

// The box's text for an exception message: the message with a full stop, an empty line, then the two choices.
QString text(const QString &message);

// Shows the box modally. A report that arrives while a box is open is shown after it closes (exact repeats are
// dropped, and only a few are kept), so a failing polling tick cannot stack boxes. Abort quits the application's
// event loops with exit code 0; nothing is reported after that.
void report(const QString &message);

} // namespace ErrorBox
