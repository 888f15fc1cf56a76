/*
 * Reads and builds the lines of the list file with its four texts and up to ten scheme names,
 * offers the names as a read-only list and finds the current one.
 */
#include "settings/spisok.h"

#include "engine/textfile.h"

namespace zv {

void SpisokTexts::fillDefaults()
{
    for (QString *t : {&zakonch1, &zakonch2})
        if (t->isEmpty())
            *t = defaultAfter();
    for (QString *t : {&zakonch3, &zakonch4})
        if (t->isEmpty())
            *t = defaultBefore();
}

SpisokFile readSpisok(const QString &path, const SpisokTexts &previous)
{
    SpisokFile f;
    f.texts = previous;
    const ReadResult r = readAnsiLines(path);
    f.exists = r.exists;
    f.error = r.error;
    // A file that could not be read leaves the previous texts and an empty name list.
    if (!r.ok)
        return f;
    const auto line = [&](int n) { return n <= r.lines.size() ? r.lines[n - 1] : QString(); };
    f.texts = {line(1), line(2), line(4), line(5)};
    f.texts.fillDefaults();
    // Lines 7 to 16 hold the names; a blank line still counts as one of the ten.
    for (int n = 7; n <= 6 + kMaxSchemes; ++n)
        if (!line(n).isEmpty())
            f.names << line(n);
    return f;
}

QStringList spisokLines(SpisokTexts texts, const QStringList &names)
{
    texts.fillDefaults();
    return QStringList{texts.zakonch1, texts.zakonch2, QStringLiteral("---"), texts.zakonch3, texts.zakonch4,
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
    return QStringListModel::flags(index) & ~Qt::ItemIsEditable;
}

// Searches from the end, so of equal names the last wins: with A, B, A the choice for A is 2. No
// match gives 0, also for an empty list, so the caller must check the size before using it as an
// index.
int chooseScheme(const QStringList &names, const QString &tekSpis)
{
    if (!tekSpis.isEmpty())
        for (int i = names.size() - 1; i >= 0; --i)
            if (names[i] == tekSpis)
                return i;
    return 0;
}

} // namespace zv
