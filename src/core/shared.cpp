/*
 * Finds the files of the source in use through ProgramPaths and keeps schemeNumber, the 1-based
 * scheme position, inside the list while stepping.
 */
#include "core/shared.h"

namespace zv {

QString Shared::caption() const
{
    return schemeInUse() ? schemeList.stringList().at(schemeNumber - 1) : QString();
}

QString Shared::schemeFile(const QString &name) const
{
    return paths().schemeFile(sourceFolder, name);
}

QString Shared::schemeListFile() const
{
    return paths().listFile(sourceFolder);
}

QString Shared::daysOffFile() const
{
    return paths().daysOffFile(sourceFolder);
}

LoadStatus Shared::loadScheme(const QString &name)
{
    const QString path = schemeFile(name);
    // An empty path is a refused name; bellTable is left as it was.
    if (path.isEmpty())
        return {false, QStringLiteral("Недопустимое имя схемы: %1").arg(name)};
    return loadBellTable(bellTable, path);
}

LoadStatus Shared::stepScheme(int delta)
{
    const int count = schemeList.rowCount();
    if (count == 0)
        return {};
    // In a list of 5, stepping on from 5 gives 6 and wraps to 1, and stepping back from 1 gives 0
    // and wraps to 5. The number stays moved even when loading then fails.
    schemeNumber += delta;
    if (schemeNumber < 1)
        schemeNumber = count;
    else if (schemeNumber > count)
        schemeNumber = 1;
    return loadScheme(caption());
}

} // namespace zv
