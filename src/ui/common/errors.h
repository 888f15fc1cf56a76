#pragma once
#include <QString>

class QMessageBox;

namespace zv {
// Tells the user about a problem without stopping anything: a message box that does not block
// the bells while it waits to be closed.
void showError(const QString &text);
// As showError, but the message closes itself after `msecs`, so an unattended computer does not
// collect a pile of them, and it shows without taking the focus. Returns the box, which deletes
// itself when closed.
QMessageBox *showErrorBriefly(const QString &text, int msecs = 60000);
} // namespace zv
