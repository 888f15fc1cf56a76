#pragma once
#include <QString>

namespace zv {
// Tells the user about a problem without stopping anything: a message box that does not block
// the bells while it waits to be closed.
void showError(const QString &text);
} // namespace zv
