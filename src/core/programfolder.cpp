#include "core/programfolder.h"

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
    const QDir dir(folder);
    for (const char *part : {"local", "server"})
        if (!dir.mkpath(QLatin1String(part)))
            return QStringLiteral("Не удалось создать папку %1")
                .arg(QDir::toNativeSeparators(dir.filePath(QLatin1String(part))));
    for (const char *part : {"sound", "music"}) {
        const QString name = QLatin1String(part);
        const QString shipped = QDir(shippedDir).filePath(name);
        if (QFileInfo::exists(dir.filePath(name)) || !QFileInfo(shipped).isDir())
            continue;
        // A copy cut short (a full disk, a crash) leaves only the temporary folder, which the
        // next start throws away and copies again.
        const QString partial = dir.filePath(QLatin1Char('.') + name + QStringLiteral(".partial"));
        QDir(partial).removeRecursively();
        QString err = copyTree(shipped, partial);
        if (err.isEmpty() && !QDir().rename(partial, dir.filePath(name)))
            err = QStringLiteral("Не удалось создать папку %1").arg(QDir::toNativeSeparators(dir.filePath(name)));
        if (!err.isEmpty()) {
            QDir(partial).removeRecursively();
            return err;
        }
    }
    return {};
}

} // namespace zv
