#pragma once
// Autostart: on Linux an XDG autostart entry plays the Startup folder's role. Each program folder
// has an entry of its own, so copies of the program kept in different folders never touch each
// other's.
#include <QString>

namespace zv {

// The user's autostart folder (Startup folder on Windows).
QString autostartDir();
// The entry that starts the program on its program folder `folder` (by default the folder of the
// program file `exePath`). It is named by a hash of the folder, so any folder name gives a plain
// file name, and the same folder always the same one.
QString autostartEntryPath(const QString &exePath, const QString &folder = {});
// The desktop entry that starts `exePath` in its program folder `folder` (by default the
// executable's own folder); a folder elsewhere is passed on with --folder.
QString desktopEntry(const QString &exePath, const QString &folder = {});

// On: creates the folder's entry unless one exists (an existing entry stays as it is).
// Off: deletes the folder's entry; a missing one is no error.
// Either way an entry of the earlier kind, named after the program file, goes when it starts this
// very program on this very folder; one that starts another copy stays.
// Returns an error message, or empty.
QString applyAutostart(bool on, const QString &exePath, const QString &folder = {});

} // namespace zv
