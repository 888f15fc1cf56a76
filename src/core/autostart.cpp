#include "core/autostart.h"

#include "core/textfile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace zv {

namespace {
#ifdef Q_OS_WIN
const QString kSuffix = QStringLiteral(".lnk");
#else
const QString kSuffix = QStringLiteral(".desktop");
#endif

QString programFolder(const QString &exePath, const QString &folder)
{
    return folder.isEmpty() ? QFileInfo(exePath).absolutePath() : QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

// A string value of a desktop entry: a line break would end the line, a backslash starts an escape.
QString escaped(const QString &s)
{
    QString e;
    for (QChar c : s) {
        switch (c.unicode()) {
        case '\\': e += QStringLiteral("\\\\"); break;
        case '\n': e += QStringLiteral("\\n"); break;
        case '\t': e += QStringLiteral("\\t"); break;
        case '\r': e += QStringLiteral("\\r"); break;
        default: e += c;
        }
    }
    return e;
}

// One argument of the Exec key: in double quotes with " ` $ and \ escaped by a backslash, % doubled
// (a single one starts a field code), then escaped as any string value.
QString execArgument(const QString &arg)
{
    QString q;
    for (QChar c : arg) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            q += QLatin1Char('\\');
        q += c;
    }
    q.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return escaped(QLatin1Char('"') + q + QLatin1Char('"'));
}

QString execLine(const QString &exePath, const QString &folder)
{
    const QFileInfo exe(exePath);
    const QString workDir = programFolder(exePath, folder);
    QString exec = QStringLiteral("Exec=") + execArgument(exe.absoluteFilePath());
    if (QDir(workDir) != QDir(exe.absolutePath()))
        exec += QStringLiteral(" --folder ") + execArgument(workDir);
    return exec;
}

// Earlier versions kept one entry per program file, named after it.
QString earlierEntryPath(const QString &exePath)
{
    return autostartDir() + QLatin1Char('/') + QFileInfo(exePath).completeBaseName() + kSuffix;
}

bool startsThisCopy(const QString &entry, const QString &exePath, const QString &folder)
{
#ifdef Q_OS_WIN
    Q_UNUSED(folder);
    return QFileInfo(entry).symLinkTarget().compare(QFileInfo(exePath).absoluteFilePath(), Qt::CaseInsensitive) == 0;
#else
    QFile f(entry);
    // Only a plain file is read: opening a pipe would wait for ever.
    if (!QFileInfo(entry).isFile() || !f.open(QIODevice::ReadOnly))
        return false;
    const QString exec = execLine(exePath, folder);
    const QString text = QString::fromUtf8(f.read(64 * 1024));
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.startsWith(QLatin1String("Exec=")))
            return line == exec;
    }
    return false;
#endif
}
} // namespace

QString autostartDir()
{
#ifdef Q_OS_WIN
    return QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation) + QStringLiteral("/Startup");
#else
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart");
#endif
}

QString autostartEntryPath(const QString &exePath, const QString &folder)
{
    const QString dir = programFolder(exePath, folder);
    // The folder reached through a link is the same folder.
    const QString canonical = QFileInfo(dir).canonicalFilePath();
    const QByteArray hash =
        QCryptographicHash::hash((canonical.isEmpty() ? dir : canonical).toUtf8(), QCryptographicHash::Sha256).toHex();
    return autostartDir() + QStringLiteral("/zvonok-") + QString::fromLatin1(hash.left(16)) + kSuffix;
}

QString desktopEntry(const QString &exePath, const QString &folder)
{
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Кварелла\n"
                          "Comment=Информер звонков\n"
                          "%1\n"
                          "Path=%2\n"
                          "Terminal=false\n")
        .arg(execLine(exePath, folder), escaped(programFolder(exePath, folder)));
}

QString applyAutostart(bool on, const QString &exePath, const QString &folder)
{
    const QString entry = autostartEntryPath(exePath, folder);
    if (!on && QFileInfo::exists(entry) && !QFile::remove(entry))
        return QStringLiteral("Не удалось удалить ярлык автозапуска %1").arg(entry);
    if (on && !QFileInfo::exists(entry)) {
        if (!QDir().mkpath(autostartDir()))
            return QStringLiteral("Не удалось создать папку автозапуска %1").arg(autostartDir());
#ifdef Q_OS_WIN
        if (!QFile::link(exePath, entry))
            return QStringLiteral("Не удалось создать ярлык автозапуска %1").arg(entry);
#else
        const QString err = writeFileAtomically(entry, desktopEntry(exePath, folder).toUtf8());
        if (!err.isEmpty())
            return QStringLiteral("Не удалось создать ярлык автозапуска.\n") + err;
#endif
    }
    // The folder's own entry takes the place of an earlier one for this copy; kept, it would start
    // the program a second time, or after "off" at all.
    const QString earlier = earlierEntryPath(exePath);
    if (startsThisCopy(earlier, exePath, folder) && !QFile::remove(earlier))
        return QStringLiteral("Не удалось удалить ярлык автозапуска %1").arg(earlier);
    return {};
}

} // namespace zv
