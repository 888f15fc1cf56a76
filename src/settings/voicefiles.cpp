#include "settings/voicefiles.h"

#include <QDir>

namespace zv {

QStringList GetAllFiles(const QString &path)
{
    QStringList out;
    const QFileInfoList entries =
        QDir(path).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &e : entries) {
        if (e.isDir())
            out += GetAllFiles(e.filePath());
        else if (e.isFile())
            out << e.filePath();
    }
    return out;
}

QString del_slesh(const QString &s)
{
    const qsizetype p = qMax(s.lastIndexOf(QLatin1Char('/')), s.lastIndexOf(QLatin1Char('\\')));
    return s.mid(p + 1);
}

} // namespace zv
