#include "core/shared.h"

#include <QDir>

namespace zv {

QString Shared::caption() const
{
    return schemeInUse() ? schemeList.stringList().at(schemeNumber - 1) : QString();
}

QString Shared::schemeFile(const QString &name) const
{
    // A name from a list file must not reach outside the source folder.
    return staysInFolder(name) ? schemePath(programDir, sourceFolder, name) : QString();
}

QString Shared::schemeListFile() const
{
    return QDir(programDir).filePath(sourceFolder + QStringLiteral("/spisok.ini"));
}

QString Shared::daysOffFile() const
{
    return QDir(programDir).filePath(sourceFolder + QStringLiteral("/kanikuly.ini"));
}

LoadStatus Shared::loadScheme(const QString &name)
{
    const QString path = schemeFile(name);
    if (path.isEmpty())
        return {false, QStringLiteral("Недопустимое имя схемы: %1").arg(name)};
    return loadBellTable(bellTable, path);
}

LoadStatus Shared::stepScheme(int delta)
{
    const int count = schemeList.rowCount();
    if (count == 0)
        return {};
    schemeNumber += delta;
    if (schemeNumber < 1)
        schemeNumber = count;
    else if (schemeNumber > count)
        schemeNumber = 1;
    return loadScheme(caption());
}

} // namespace zv
