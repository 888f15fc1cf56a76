#include "engine/shared.h"

namespace zv {

QString Shared::caption() const
{
    return schemeInUse() ? spisok.stringList().at(shem_num - 1) : QString();
}

LoadStatus Shared::loadScheme(const QString &name)
{
    // A name from a list file must not reach outside the source folder.
    if (!staysInFolder(name))
        return {false, QStringLiteral("Недопустимое имя схемы: %1").arg(name)};
    return LoadFile(zvon, schemePath(programDir, dir_spis, name));
}

} // namespace zv
