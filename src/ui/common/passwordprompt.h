#pragma once
// The password's two dialogs: asking for it before a guarded action, and choosing a new one.
// Both close themselves when left alone, and the slow hash runs off the window thread, so the
// bells never wait for them.
#include <QString>

class QWidget;

namespace zv {

class PasswordGuard;

// Asks for the password when one is set; true when the guarded action may go on. A wrong
// password is told in the dialog and the action does not happen.
bool passwordAllows(QWidget *parent, PasswordGuard &guard);
// Asks for a new password twice and stores it; true when it was stored.
bool choosePassword(QWidget *parent, PasswordGuard &guard);

} // namespace zv
