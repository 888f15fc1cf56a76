/*
 * Builds the paths of the source folder's files and loads the scheme at position shem_num into the
 * bell table.
 */
#include "engine/shared.h"

#include <QDir>

namespace zv {

QString Shared::caption() const
{
    // Positions count from 1 and the string list from 0, hence the subtraction.
    return schemeInUse() ? spisok.stringList().at(shem_num - 1) : QString();
}

QString Shared::schemeFile(const QString &name) const
{
    // A name from a list file must not reach outside the source folder.
    return staysInFolder(name) ? schemePath(programDir, dir_spis, name) : QString();
}

QString Shared::spisokFile() const
{
    return QDir(programDir).filePath(dir_spis + QStringLiteral("/spisok.ini"));
}

QString Shared::kanikulyFile() const
{
    return QDir(programDir).filePath(dir_spis + QStringLiteral("/kanikuly.ini"));
}

LoadStatus Shared::loadScheme(const QString &name)
{
    const QString path = schemeFile(name);
    if (path.isEmpty())
        return {false, QStringLiteral("Недопустимое имя схемы: %1").arg(name)};
    return LoadFile(zvon, path);
}

LoadStatus Shared::stepScheme(int delta)
{
    const int count = spisok.rowCount();
    if (count == 0)
        return {};
    shem_num += delta;
    // In a list of 4, a step back from 1 gives 0 and becomes 4; a step on from 4 gives 5 and
    // becomes 1.
    if (shem_num < 1)
        shem_num = count;
    else if (shem_num > count)
        shem_num = 1;
    return loadScheme(caption());
}

} // namespace zv
