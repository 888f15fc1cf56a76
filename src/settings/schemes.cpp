/*
 * Checks the names of bell schedules and creates, saves and deletes their files. checkAdd decides
 * whether a new name may join the list and asks schemeNameProblem about its form; the file
 * functions take their path as given and check no name. Problems come back as text for the user,
 * and an empty string means there was none.
 */
#include "settings/schemes.h"

#include "engine/textfile.h"
#include "settings/spisok.h"

#include <QFile>
#include <QFileInfo>

namespace zv {

// The first broken rule found gives the message. An empty name passes here, so checkAdd turns it
// away beforehand.
QString schemeNameProblem(const QString &name)
{
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    const QString head = QStringLiteral("Недопустимое имя расписания «%1».\n").arg(name);
    for (const QChar c : name) {
        if (forbidden.contains(c) || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return head + QStringLiteral("Имя не может содержать символы \\ / : * ? \" < > | и управляющие символы.");
    }
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return head + QStringLiteral("Имя не может быть «.» или «..».");
    if (name.startsWith(QLatin1Char(' ')) || name.endsWith(QLatin1Char(' ')))
        return head + QStringLiteral("Имя не может начинаться или заканчиваться пробелом.");
    if (namesListFile(name))
        return head + QStringLiteral("Это имя занято списком расписаний.");
    // A longer name would be dropped from the list when it is read next.
    if (name.size() > kMaxNameChars)
        return head + QStringLiteral("Имя не может быть длиннее %1 знаков.").arg(kMaxNameChars);
    return {};
}

// Case is ignored because Windows file names ignore it: "Spisok" would name the same file as
// "spisok".
bool namesListFile(const QString &name)
{
    return name.compare(QLatin1String("spisok"), Qt::CaseInsensitive) == 0;
}

AddCheck checkAdd(const QStringList &names, const QString &name)
{
    if (!name.isEmpty() && names.size() < kMaxSchemes) {
        if (names.contains(name, Qt::CaseSensitive))
            return {false, QStringLiteral("Такой расписание уже существует")};
        const QString problem = schemeNameProblem(name);
        if (!problem.isEmpty())
            return {false, problem};
        return {true, {}};
    }
    if (names.size() == kMaxSchemes)
        return {false, QStringLiteral("Количество распианий должно быть не более 10")};
    return {};
}

QString CreateNewShema(const QString &path)
{
    return writeAnsiLines(path, newShemaLines());
}

QString saveShema(const QString &path, const Shema &shema)
{
    return writeAnsiLines(path, shemaLines(shema));
}

QString deleteShema(const QString &path)
{
    QFile f(path);
    // A file that is already gone counts as deleted.
    if (!QFileInfo::exists(path) || f.remove())
        return {};
    // Both values go in with one arg call, so a "%2" inside the path stays as it is.
    return QStringLiteral("Не удалось удалить файл %1: %2").arg(QFileInfo(path).absoluteFilePath(), f.errorString());
}

QString deleteQuestion(const QString &name)
{
    return QStringLiteral("Вы действительно хотите удалить расписание звонков\r\n") + name + QLatin1Char('?');
}

} // namespace zv
