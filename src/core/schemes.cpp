/*
 * Decides which names a scheme may have, and creates, saves and deletes scheme files.
 * schemeFileNameProblem holds the naming rules; schemeNameProblem wraps its answer in a sentence,
 * which checkAdd passes on when a new name breaks a rule. Apart from the yes-or-no checks and
 * checkAdd, an empty answer means that there is no problem, or that the file operation succeeded.
 */
#include "core/schemes.h"

#include "core/programpaths.h"
#include "core/schemelist.h"
#include "core/textfile.h"

#include <QFile>
#include <QFileInfo>
#ifdef Q_OS_WIN
#include <QRegularExpression>
#endif

namespace zv {

namespace {
// Whether a scheme called `name` would have the file of the source folder's own `fileName`.
bool sameFileName(const QString &name, const QString &fileName)
{
#ifdef Q_OS_WIN
    // Windows takes names that differ only in letter case for the same file, so the comparison
    // must ignore case there.
    return ProgramPaths::schemeFileName(name).compare(fileName, Qt::CaseInsensitive) == 0;
#else
    return ProgramPaths::schemeFileName(name) == fileName;
#endif
}
} // namespace

QString schemeFileNameProblem(const QString &name)
{
    // The rules are tried in order and the first one broken gives the answer, so a name with
    // several faults reports just one.
    if (name.isEmpty())
        return QStringLiteral("пустое имя");
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("имя не может быть «.» или «..»");
    // Qt reads a path that begins with ":" as one of its resources, not as a file of the folder.
    if (name.startsWith(QLatin1Char(':')))
        return QStringLiteral("имя не может начинаться с «:»");
    // Both slashes are refused on every platform, because a name must stay a single file name
    // inside the source folder.
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\'))
            return QStringLiteral("имя не может содержать «/» или «\\»");
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return QStringLiteral("имя не может содержать управляющие символы");
#ifdef Q_OS_WIN
        if (QStringLiteral(":*?\"<>|").contains(c))
            return QStringLiteral("имя не может содержать символы : * ? \" < > |");
#endif
    }
    // The folder's own lists end in ".ini" just as schemes do, so a scheme with such a name would
    // share its file with a list.
    if (namesListFile(name))
        return QStringLiteral("это имя занято списком расписаний");
    if (namesDaysOffFile(name))
        return QStringLiteral("это имя занято списком дней без звонков");
    if (namesSpecialDaysFile(name))
        return QStringLiteral("это имя занято списком особых дней");
#ifdef Q_OS_WIN
    // Device names Windows reserves, with or without an extension.
    static const QRegularExpression device(QStringLiteral("^(con|prn|aux|nul|com[1-9]|lpt[1-9])(\\..*)?$"),
                                           QRegularExpression::CaseInsensitiveOption);
    // The device name must be the whole name or be followed by a dot: "con" and "con.old" are
    // refused, "console" is not.
    if (device.match(name).hasMatch())
        return QStringLiteral("имя зарезервировано в Windows");
#endif
    // A longer name would be dropped from the list when it is read next.
    if (name.size() > kMaxNameChars)
        return QStringLiteral("имя не может быть длиннее %1 знаков").arg(kMaxNameChars);
#ifdef Q_OS_WIN
    const qsizetype fileNameUnits = name.size() + 4;
#else
    // The limit here is in bytes, not characters. A hundred Cyrillic letters take 200 bytes and
    // ".ini" makes 204, which fits; a hundred three-byte characters make 304 and are refused.
    const qsizetype fileNameUnits = ProgramPaths::schemeFileName(name).toUtf8().size();
#endif
    if (fileNameUnits > 255)
        return QStringLiteral("имя слишком длинное для имени файла");
    return {};
}

QString schemeNameProblem(const QString &name)
{
    const QString problem = schemeFileNameProblem(name);
    if (problem.isEmpty())
        return {};
    return QStringLiteral("Недопустимое имя расписания «%1»: %2.").arg(name, problem);
}

bool namesListFile(const QString &name)
{
    return sameFileName(name, ProgramPaths::listFileName());
}

bool namesDaysOffFile(const QString &name)
{
    return sameFileName(name, ProgramPaths::daysOffFileName());
}

bool namesSpecialDaysFile(const QString &name)
{
    return sameFileName(name, ProgramPaths::specialDaysFileName());
}

AddCheck checkAdd(const QStringList &names, const QString &name)
{
    // An empty name skips the checks inside. With room in the list it then ends in the silent
    // empty result, but with exactly ten names it still gets the message about the limit.
    if (!name.isEmpty() && names.size() < kMaxSchemes) {
        if (names.contains(name, Qt::CaseSensitive))
            return {false, QStringLiteral("Такой расписание уже существует")};
        // Asked after the duplicate test, so a name already in the list is reported as existing,
        // whatever else is wrong with it.
        const QString problem = schemeNameProblem(name);
        if (!problem.isEmpty())
            return {false, problem};
        return {true, {}};
    }
    if (names.size() == kMaxSchemes)
        return {false, QStringLiteral("Количество распианий должно быть не более 10")};
    return {};
}

QString createSchemeFile(const QString &path)
{
    return writeAnsiLines(path, newSchemeLines());
}

QString saveSchemeFile(const QString &path, const SchemeTable &schemeTable)
{
    return writeAnsiLines(path, schemeTableLines(schemeTable));
}

QString deleteSchemeFile(const QString &path)
{
    QFile f(path);
    // The existence test comes first, so a missing file counts as deleted and remove() is not
    // tried. The message below reads its reason from the same QFile object that failed.
    if (!QFileInfo::exists(path) || f.remove())
        return {};
    return QStringLiteral("Не удалось удалить файл %1: %2").arg(QFileInfo(path).absoluteFilePath(), f.errorString());
}

QString deleteQuestion(const QString &name)
{
    return QStringLiteral("Вы действительно хотите удалить расписание звонков\r\n") + name + QLatin1Char('?');
}

} // namespace zv
