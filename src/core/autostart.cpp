#include "core/autostart.h"

#include "core/textfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace zv {

QString autostartDir()
{
#ifdef Q_OS_WIN
    return QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation) + QStringLiteral("/Startup");
#else
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart");
#endif
}

QString autostartEntryPath(const QString &exePath)
{
#ifdef Q_OS_WIN
    const QString suffix = QStringLiteral(".lnk");
#else
    const QString suffix = QStringLiteral(".desktop");
#endif
    return autostartDir() + QLatin1Char('/') + QFileInfo(exePath).completeBaseName() + suffix;
}

namespace {
// Quoting of the desktop entry's Exec key: inside double quotes, backslash before " ` $ and \,
// then every backslash doubled again and % doubled, as the key's string escaping requires.
QString execQuoted(const QString &path)
{
    QString q;
    for (QChar c : path) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            q += QLatin1Char('\\');
        q += c;
    }
    q.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    q.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QString escaped(QString s)
{
    s.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return s;
}
} // namespace

QString desktopEntry(const QString &exePath, const QString &folder)
{
    const QFileInfo exe(exePath);
    const QString workDir = folder.isEmpty() ? exe.absolutePath() : QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    QString exec = execQuoted(exe.absoluteFilePath());
    if (QDir(workDir) != QDir(exe.absolutePath()))
        exec += QStringLiteral(" --folder ") + execQuoted(workDir);
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Кварелла\n"
                          "Comment=Информер звонков\n"
                          "Exec=%1\n"
                          "Path=%2\n"
                          "Terminal=false\n")
        .arg(exec, escaped(workDir));
}

bool entryStartsProgram(const QString &entryText, const QString &exePath)
{
    const QString exec = QStringLiteral("Exec=") + execQuoted(QFileInfo(exePath).absoluteFilePath());
    for (QStringView line : QStringView(entryText).split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.startsWith(QLatin1String("Exec=")))
            return line == exec || line.startsWith(exec + QLatin1Char(' '));
    }
    return false;
}

namespace {
bool startsThisProgram(const QString &entry, const QString &exePath)
{
#ifdef Q_OS_WIN
    return QFileInfo(entry).symLinkTarget().compare(QFileInfo(exePath).absoluteFilePath(), Qt::CaseInsensitive) == 0;
#else
    QFile f(entry);
    // Only a plain file is read: opening a pipe would wait for ever.
    if (!QFileInfo(entry).isFile() || !f.open(QIODevice::ReadOnly))
        return false;
    return entryStartsProgram(QString::fromUtf8(f.read(64 * 1024)), exePath);
#endif
}
} // namespace

QString applyAutostart(bool on, const QString &exePath, const QString &folder)
{
    const QString entry = autostartEntryPath(exePath);
    if (!on) {
        // Another copy of the program, in another folder, may own the entry of the same name.
        if (QFileInfo::exists(entry) && !startsThisProgram(entry, exePath))
            return {};
        if (QFileInfo::exists(entry) && !QFile::remove(entry))
            return QStringLiteral("Не удалось удалить ярлык автозапуска %1").arg(entry);
        return {};
    }
    if (QFileInfo::exists(entry))
        return {};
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
    return {};
}

} // namespace zv
