#pragma once
// A program folder away from the executable (the --folder option): each user of an installed
// program keeps settings, schemes, sounds, music and the journal in a folder of their own.
#include <QString>

namespace zv {

// Makes `folder` ready as a program folder: creates it with local/ and server/, and copies sound/
// and music/ from `shippedDir` (the folder of the executable) when `folder` has none yet.
// A part that exists is never touched, so what a person put there, changed or removed stays so.
// A part is copied under a temporary name and renamed when whole. Returns an error message
// naming what failed, or empty.
QString seedProgramFolder(const QString &folder, const QString &shippedDir);

} // namespace zv
