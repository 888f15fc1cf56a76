/*
 * Reads and writes the scheme list: four texts followed by the scheme names. readSchemeList hands
 * the lines to schemeListFromLines only after a successful read; that function takes the texts,
 * fills in defaults and parts the names into accepted and refused. schemeListLines produces the
 * same layout for writing, and chooseScheme picks the position to select from the names.
 */
#include "core/schemelist.h"

#include "core/textfile.h"
#include "core/schemes.h"

#include <QFileInfo>

namespace zv {

void ListTexts::fillDefaults()
{
    for (QString *t : {&afterLessons, &afterLessonsSpare})
        if (t->isEmpty())
            *t = defaultAfter();
    for (QString *t : {&beforeLessons, &beforeLessonsSpare})
        if (t->isEmpty())
            *t = defaultBefore();
}

SchemeListFile readSchemeList(const QString &path, const ListTexts &previous)
{
    SchemeListFile f;
    // Set before the read, so a missing or unreadable file still leaves the caller's earlier texts
    // in the result.
    f.texts = previous;
    const ReadResult r = readAnsiLines(path);
    f.exists = r.exists;
    f.error = r.error;
    if (!r.ok)
        return f;
    schemeListFromLines(f, r.lines, QFileInfo(path).absoluteFilePath());
    return f;
}

void schemeListFromLines(SchemeListFile &f, const QStringList &lines, const QString &where)
{
    // Lines count from 1, and one past the end reads as empty, so a short file needs no special
    // case.
    const auto line = [&](int n) { return n <= lines.size() ? lines[n - 1] : QString(); };
    f.texts = {line(1), line(2), line(4), line(5)};
    f.texts.fillDefaults();
    // Lines 7 to 16 hold the names; a blank line still counts as one of the ten, and so does a
    // name that cannot be a file name here, which is skipped.
    for (int n = 7; n <= 6 + kMaxSchemes; ++n) {
        const QString name = line(n);
        if (name.isEmpty())
            continue;
        const QString problem = schemeFileNameProblem(name);
        if (problem.isEmpty())
            f.names << name;
        else
            f.refused << QStringLiteral("«%1»: %2").arg(name, problem);
    }
    if (!f.refused.isEmpty())
        f.refusedNote = QStringLiteral("В файле %1 недопустимые имена схем, эти схемы пропущены:\n").arg(where)
                        + f.refused.join(QLatin1Char('\n'));
}

QStringList schemeListLines(ListTexts texts, const QStringList &names)
{
    texts.fillDefaults();
    return QStringList{texts.afterLessons, texts.afterLessonsSpare, QStringLiteral("---"), texts.beforeLessons, texts.beforeLessonsSpare,
                       QStringLiteral("---")}
           + names;
}

QVariant SchemeListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return QStringLiteral("Схема");
    return QStringListModel::headerData(section, orientation, role);
}

Qt::ItemFlags SchemeListModel::flags(const QModelIndex &index) const
{
    // QStringListModel items are editable by default; without this mask a view could rename a
    // scheme in place.
    return QStringListModel::flags(index) & ~Qt::ItemIsEditable;
}

int chooseScheme(const QStringList &names, const QString &schemeToReselect)
{
    // Searching from the end makes the last of several equal names win. An empty list also gives
    // 0, so the caller must not take the result as proof that an item exists.
    if (!schemeToReselect.isEmpty())
        for (int i = names.size() - 1; i >= 0; --i)
            if (names[i] == schemeToReselect)
                return i;
    return 0;
}

} // namespace zv
