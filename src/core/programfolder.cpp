/*
 * Prepares a separate program folder and keeps a second copy of the program from running on it.
 * Seeding creates the source folders, then fills sound and music from the shipped ones, each
 * through a temporary folder renamed at the end. The lock file lies inside the program folder, so
 * that folder has to exist before the lock can be taken.
 */
#include "core/programfolder.h"

#include "core/programpaths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace zv {

namespace {
// Copies the tree `from` into the new folder `to`; returns an error message or empty.
QString copyTree(const QString &from, const QString &to)
{
    if (!QDir().mkpath(to))
        return QStringLiteral("Не удалось создать папку %1").arg(QDir::toNativeSeparators(to));
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    const QDir source(from);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        // The path relative to the source is rebuilt under the target, so "a/b.mp3" keeps its
        // subfolder. QFile::copy does not overwrite, which is why the target tree has to start out
        // empty.
        const QString target = QDir(to).filePath(source.relativeFilePath(entry.filePath()));
        if (entry.isDir()) {
            if (!QDir().mkpath(target))
                return QStringLiteral("Не удалось создать папку %1").arg(QDir::toNativeSeparators(target));
        } else if (!QFile::copy(entry.filePath(), target)) {
            return QStringLiteral("Не удалось скопировать %1 в %2")
                .arg(QDir::toNativeSeparators(entry.filePath()), QDir::toNativeSeparators(target));
        }
    }
    return {};
}
} // namespace

QString seedProgramFolder(const QString &folder, const QString &shippedDir)
{
    const ProgramPaths paths(folder);
    const ProgramPaths shippedPaths(shippedDir);
    for (const QString &part : paths.sourceDirs())
        if (!QDir().mkpath(part))
            return QStringLiteral("Не удалось создать папку %1").arg(QDir::toNativeSeparators(part));
    // Both parts go through the same steps by way of pointers to the path methods. If music fails
    // after sound was renamed, the next call finds sound in place and copies only music.
    for (const auto part : {&ProgramPaths::soundDir, &ProgramPaths::musicDir}) {
        const QString target = (paths.*part)();
        const QString shipped = (shippedPaths.*part)();
        // Existence alone decides: even an empty folder is left as it is. A shipped part that is
        // missing is no error.
        if (QFileInfo::exists(target) || !QFileInfo(shipped).isDir())
            continue;
        // A copy cut short (a full disk, a crash) leaves only the temporary folder, which the
        // next start throws away and copies again.
        const QFileInfo targetInfo(target);
        // The temporary folder, such as ".sound.partial", sits beside its target, so finishing is
        // a rename within one parent folder and not another copy.
        const QString partial = targetInfo.dir().filePath(QLatin1Char('.') + targetInfo.fileName() + QStringLiteral(".partial"));
        QDir(partial).removeRecursively();
        QString err = copyTree(shipped, partial);
        if (err.isEmpty() && !QDir().rename(partial, target))
            err = QStringLiteral("Не удалось создать папку %1").arg(QDir::toNativeSeparators(target));
        if (!err.isEmpty()) {
            QDir(partial).removeRecursively();
            return err;
        }
    }
    return {};
}

// QLockFile releases its lock when destroyed, so this object has to live as long as the folder is
// in use.
FolderLock::FolderLock(const QString &folder) : folder_(folder), lock_(ProgramPaths(folder).lockFile()) {}

QString FolderLock::take()
{
    // Waits at most 10 ms. Only LockFailedError means that someone else holds the lock; any other
    // error also returns empty, and the copy then runs without one.
    if (lock_.tryLock(10) || lock_.error() != QLockFile::LockFailedError)
        return {};
    QString holder;
    qint64 pid = 0;
    QString host, app;
    // The holder's details may be unreadable; the message then goes out without them.
    if (lock_.getLockInfo(&pid, &host, &app))
        holder = QStringLiteral(" (процесс %1, компьютер %2)").arg(QString::number(pid), host);
    return QStringLiteral("Программа уже запущена с папкой %1%2. Эта копия закрывается, чтобы звонки не звучали дважды.")
        .arg(QDir::toNativeSeparators(folder_), holder);
}

} // namespace zv
