#include "core/aboutinfo.h"

#include "core/journal.h"

#include <QDir>
#include <QFileInfo>

namespace zv {

namespace {

AboutRow textRow(const QString &label, const QString &text)
{
    return {label, text, {}, false, {}};
}

AboutRow pathRow(const QString &label, const QString &path, bool isFile)
{
    const QFileInfo info(path);
    const bool exists = isFile ? info.isFile() : info.isDir();
    const QString folder = isFile ? info.absolutePath() : info.absoluteFilePath();
    QString text = QDir::toNativeSeparators(path);
    if (!exists)
        text += isFile ? QStringLiteral(" (файла пока нет)") : QStringLiteral(" (папки нет)");
    return {label, text, path, exists, QFileInfo(folder).isDir() ? folder : QString()};
}

QString sourceText(const AboutFacts &f)
{
    if (f.source == QLatin1String("local"))
        return QStringLiteral("локальные расписания (папка local)");
    if (f.source == QLatin1String("server")) {
        QString text = QStringLiteral("сервер %1").arg(f.serverAddress);
        if (f.onStoredCopy)
            text += QStringLiteral(", звонки идут по сохраненной копии (папка server)");
        return text;
    }
    return QStringLiteral("не выбран");
}

} // namespace

QList<AboutRow> aboutRows(const AboutFacts &f)
{
    const QDir dir(f.programDir);
    const QString journalFile = Journal(f.programDir).fileFor(QDateTime(f.today, QTime(0, 0)));
    return {
        textRow(QStringLiteral("Программа"), f.caption),
        textRow(QStringLiteral("Версия"), f.version),
        textRow(QStringLiteral("Версия Qt"), f.qtVersion),
        pathRow(QStringLiteral("Папка программы"), QDir::cleanPath(f.programDir), false),
        pathRow(QStringLiteral("Настройки"), dir.filePath(QStringLiteral("setting.ini")), true),
        pathRow(QStringLiteral("Локальные расписания"), dir.filePath(QStringLiteral("local")), false),
        pathRow(QStringLiteral("Расписания с сервера"), dir.filePath(QStringLiteral("server")), false),
        pathRow(QStringLiteral("Журналы звонков"), dir.filePath(QStringLiteral("journal")), false),
        pathRow(QStringLiteral("Журнал этого месяца"), journalFile, true),
        textRow(QStringLiteral("Источник расписаний"), sourceText(f)),
    };
}

} // namespace zv
