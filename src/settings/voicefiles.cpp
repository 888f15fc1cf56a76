/*
 * Lists the files below a folder, walking it depth first with limits on depth and number, and cuts
 * a path down to its last part.
 */
#include "settings/voicefiles.h"

#include <QDir>
#include <QSet>

namespace zv {

namespace {
struct Lister {
    const std::function<void()> &idle;
    QSet<QString> seen;   // canonical paths of the folders entered
    QStringList out;
    int entries = 0;

    void list(const QString &path, int depth)
    {
        // Links are resolved, so a folder reached twice, or a link back to its own parent, is
        // entered once; a path that does not exist gives an empty string.
        const QString real = QFileInfo(path).canonicalFilePath();
        if (real.isEmpty() || seen.contains(real) || depth > kListMaxDepth)
            return;
        seen.insert(real);
        const QFileInfoList entriesHere =
            QDir(path).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo &e : entriesHere) {
            if (out.size() >= kListMaxFiles)
                return;
            if (e.isDir())
                list(e.filePath(), depth + 1);
            else if (e.isFile())
                out << e.filePath();
            if (idle && ++entries % 64 == 0)
                idle();
        }
    }
};
} // namespace

QStringList GetAllFiles(const QString &path, const std::function<void()> &idle)
{
    Lister l{idle, {}, {}, 0};
    l.list(path, 0);
    return l.out;
}

// "music/a.mp3" has p = 5 and gives "a.mp3"; with no separator p is -1 and the whole string comes
// back.
QString del_slesh(const QString &s)
{
    const qsizetype p = qMax(s.lastIndexOf(QLatin1Char('/')), s.lastIndexOf(QLatin1Char('\\')));
    return s.mid(p + 1);
}

} // namespace zv
