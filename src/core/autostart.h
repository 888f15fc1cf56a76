#pragma once
// Autostart: on Linux an XDG autostart entry plays the Startup folder's role.
#include <QString>

namespace zv {

// The user's autostart folder (Startup folder on Windows).
QString autostartDir();
// The entry for the program file `exePath` in that folder, named after the program file.
QString autostartEntryPath(const QString &exePath);
// The desktop entry that starts `exePath` in its program folder `folder` (by default the
// executable's own folder); a folder elsewhere is passed on with --folder.
QString desktopEntry(const QString &exePath, const QString &folder = {});

// Whether the entry's text starts the program file `exePath` (its Exec line names that file),
// not another copy of the program kept in another folder.
bool entryStartsProgram(const QString &entryText, const QString &exePath);

// On: creates the entry unless one exists (an existing entry stays as it is).
// Off: deletes the entry when it starts this program file; a missing one, or one that starts
// another copy, is no error. Returns an error message, or empty.
QString applyAutostart(bool on, const QString &exePath, const QString &folder = {});

} // namespace zv
