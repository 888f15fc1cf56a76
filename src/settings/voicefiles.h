#pragma once
// The voice folders' files, listed for the sound pickers.
#include <QStringList>

namespace zv {

// Every file at any depth under `path`, full paths; folders are listed where they stand,
// entries sorted by name so the order is the same on every file system.
QStringList GetAllFiles(const QString &path);
// The part of a path after its last separator.
QString del_slesh(const QString &s);

} // namespace zv
