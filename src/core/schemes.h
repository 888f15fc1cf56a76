#pragma once
// Adding, saving and deleting schemes in the local source folder.
#include "core/schedule.h"

#include <QString>
#include <QStringList>

namespace zv {

// Why `name` + ".ini" cannot be a scheme file beside spisok.ini on this platform, or empty when it
// can: the one rule for names typed in the settings and names a school server lists.
QString schemeFileNameProblem(const QString &name);
// The same as a whole sentence for the settings window.
QString schemeNameProblem(const QString &name);

// A name whose file would be the list file itself (any letter case on Windows).
bool namesListFile(const QString &name);
// A name whose file would be the list of days without bells, kanikuly.ini.
bool namesDaysOffFile(const QString &name);
// A name whose file would be the list of special days, osobye.ini.
bool namesSpecialDaysFile(const QString &name);

// What the add button does with the typed name and the current list.
struct AddCheck {
    bool add = false;   // append the name
    QString message;    // else what to tell the user (empty: nothing happens)
};
AddCheck checkAdd(const QStringList &names, const QString &name);

// Writes an empty scheme file (createSchemeFile). Returns why it failed, or empty.
QString createSchemeFile(const QString &path);
// Writes the editor table into a scheme file, atomically. Returns why it failed, or empty.
QString saveSchemeFile(const QString &path, const SchemeTable &schemeTable);
// Deletes a scheme file; a missing one is no error. Returns why it failed, or empty.
QString deleteSchemeFile(const QString &path);

// The delete question and its title.
QString deleteQuestion(const QString &name);
inline QString deleteTitle() { return QStringLiteral("Внимание!"); }

} // namespace zv
