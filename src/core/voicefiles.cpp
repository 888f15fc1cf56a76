/*
 * Walks a folder tree into one flat list of file paths, and cuts the last part off a path.
 * listFilesUnder settles the canonical root, checks the starting folder against it and hands over
 * to a Lister. Its recursive calls share one set of entered folders, one output list and one entry
 * counter, so the file limit holds for the whole walk and not for each folder.
 */
#include "core/voicefiles.h"

#include <QDir>
#include <QSet>

namespace zv {

namespace {
struct Lister {
    const std::function<void()> &idle;
    QString root;         // canonical folder every link target must lie within, ending in '/'
    QSet<QString> seen;   // canonical paths of the folders entered
    QStringList out;
    int entries = 0;

    // The added slash keeps the prefix test to whole folder names: with root "/a/b/", "/a/b"
    // passes and "/a/bc" does not.
    bool inside(const QString &canonical) const
    {
        return !canonical.isEmpty() && (canonical + QLatin1Char('/')).startsWith(root);
    }

    void list(const QString &path, int depth)
    {
        const QString real = QFileInfo(path).canonicalFilePath();
        if (real.isEmpty() || seen.contains(real) || depth > kListMaxDepth)
            return;
        // The resolved path is stored, not the one walked, so a link back to a parent folder ends
        // the recursion.
        seen.insert(real);
        const QFileInfoList entriesHere =
            QDir(path).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo &e : entriesHere) {
            if (out.size() >= kListMaxFiles)
                return;
            if (e.isSymLink() && !inside(e.canonicalFilePath()))
                continue;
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

QStringList listFilesUnder(const QString &path, const QString &within, const std::function<void()> &idle)
{
    const QString root = QFileInfo(within.isEmpty() ? path : within).canonicalFilePath();
    Lister l{idle, root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'), {}, {}, 0};
    // The listed folder itself may be a link too.
    if (!root.isEmpty() && l.inside(QFileInfo(path).canonicalFilePath()))
        l.list(path, 0);
    return l.out;
}

QString lastPathPart(const QString &s)
{
    // Without a separator both searches give -1, so mid(0) returns the whole string.
    const qsizetype p = qMax(s.lastIndexOf(QLatin1Char('/')), s.lastIndexOf(QLatin1Char('\\')));
    return s.mid(p + 1);
}

} // namespace zv
