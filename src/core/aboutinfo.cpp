/*
 * Puts facts gathered by the caller into label-and-text rows for display. aboutRows resolves the
 * paths against the program folder and hands each one to pathRow, which looks at the disk, so the
 * rows tell the state at the moment of the call and a later change needs a new list. Nothing is
 * stored here between calls.
 */
#include "core/aboutinfo.h"

#include "core/programpaths.h"

#include <QDir>
#include <QFileInfo>

namespace zv {

namespace {

AboutRow textRow(const QString &label, const QString &text)
{
    return {label, text, {}, false, {}};
}

// The entry on disk must be of the expected type: a folder lying where a file is expected counts
// as missing. The folder to open is judged apart from that, so a month's journal that has no file
// yet still opens its folder, while a missing folder leaves nothing to open.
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
    if (f.source == Source::Local)
        return QStringLiteral("локальные расписания (папка local)");
    if (f.source == Source::Server) {
        QString text = QStringLiteral("сервер %1").arg(f.serverAddress);
        if (f.onStoredCopy)
            text += QStringLiteral(", звонки идут по сохраненной копии (папка server)");
        return text;
    }
    return QStringLiteral("не выбран");
}

} // namespace

// TodayChoice leaves the switch for the last return, which adds no origin after the kind. Having
// no default lets a compiler that checks enum switches point out an origin added later.
QString todayText(const DayRinging &today)
{
    switch (today.origin) {
    case DayOrigin::Week:
        return today.scheme.isEmpty() ? QStringLiteral("обычный день")
                                      : QStringLiteral("обычный день, схема ") + today.scheme;
    case DayOrigin::DaysOffFile:
        // An empty text takes its colon with it, so the bracket follows the words directly.
        return QStringLiteral("день без звонков") + (today.text.isEmpty() ? QString() : QStringLiteral(": ") + today.text)
               + QStringLiteral(" (") + dayOriginText(today.origin) + QLatin1Char(')');
    case DayOrigin::SpecialDaysFile:
        return QStringLiteral("особый день: ") + dayKindText(today) + QStringLiteral(", ") + dayOriginText(today.origin);
    case DayOrigin::TodayChoice:
        break;
    }
    return QStringLiteral("особый день: ") + dayKindText(today);
}

QList<AboutRow> aboutRows(const AboutFacts &f)
{
    const ProgramPaths paths(f.programDir);
    return {
        textRow(QStringLiteral("Программа"), f.caption),
        textRow(QStringLiteral("Версия"), f.version),
        textRow(QStringLiteral("Версия Qt"), f.qtVersion),
        pathRow(QStringLiteral("Папка программы"), QDir::cleanPath(f.programDir), false),
        pathRow(QStringLiteral("Настройки"), paths.settingsFile(), true),
        pathRow(QStringLiteral("Локальные расписания"), paths.sourceDir(Source::Local), false),
        pathRow(QStringLiteral("Расписания с сервера"), paths.sourceDir(Source::Server), false),
        pathRow(QStringLiteral("Журналы звонков"), paths.journalDir(), false),
        pathRow(QStringLiteral("Журнал этого месяца"), paths.journalFile(f.today), true),
        textRow(QStringLiteral("Источник расписаний"), sourceText(f)),
        textRow(QStringLiteral("Сегодня"), todayText(f.todaysKind)),
        textRow(QStringLiteral("Звуковое устройство"),
                f.soundOutput.isEmpty() ? QStringLiteral("нет: звонков не слышно") : f.soundOutput),
    };
}

} // namespace zv
