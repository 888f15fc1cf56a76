#pragma once
// A program folder away from the executable (the --folder option): each user of an installed
// program keeps settings, schemes, sounds, music and the journal in a folder of their own.
#include <QLockFile>
#include <QString>

namespace zv {

// Makes `folder` ready as a program folder: creates it with local/ and server/, and copies sound/
// and music/ from `shippedDir` (the folder of the executable) when `folder` has none yet.
// A part that exists is never touched, so what a person put there, changed or removed stays so.
// A part is copied under a temporary name and renamed when whole. Returns an error message
// naming what failed, or empty.
QString seedProgramFolder(const QString &folder, const QString &shippedDir);

// One running copy per program folder: two copies on one folder would ring every bell twice. The
// lock file lies in the folder itself, where every session and every user sharing the folder sees
// it; a lock left by a killed copy is taken over.
class FolderLock {
public:
    explicit FolderLock(const QString &folder);
    // Empty once held, or when the folder takes no lock file at all (read-only: the copy runs on
    // what it can read, as before). While another copy holds it, a message naming the folder.
    QString take();

private:
    QString folder_;
    QLockFile lock_;
};

} // namespace zv
