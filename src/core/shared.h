#pragma once
// The values every part of the program shares: the bell table, the scheme in use, the list texts.
#include "core/daysoff.h"
#include "core/programpaths.h"
#include "core/schedule.h"
#include "core/schemelist.h"

#include <QString>

namespace zv {

struct Shared {
    QString programDir;            // every file is resolved against it: the executable's folder or --folder
    BellTable bellTable;           // bell table of the scheme in use
    SchemeListModel schemeList;    // the scheme list, shown by the settings window's list view
    int schemeNumber = 1;          // 1-based position of the scheme in use in the list
    QString sourceFolder;          // "local" or "server"; empty until a source is applied
    ListTexts listTexts;           // strip texts before and after the lessons
    int zeroLesson = 0;            // 1 when the school has a zero lesson
    int firstTick = 1;             // 1 until the end of the first engine tick
    QString schemeToReselect;      // scheme to select again after a reload
    QList<DayOffPeriod> daysOff;   // days without bells of the source in use
    QString serverAddress;         // school server address and port, from the settings
    QString serverPort;

    // The caption of scheme schemeNumber, or empty when schemeNumber lies outside the list.
    QString caption() const;
    ProgramPaths paths() const { return ProgramPaths(programDir); }
    bool schemeInUse() const { return schemeNumber >= 1 && schemeNumber <= schemeList.rowCount(); }
    // The file of the scheme `name` in the source folder, or empty for a name that would
    // reach outside it.
    QString schemeFile(const QString &name) const;
    QString schemeListFile() const;
    QString daysOffFile() const;
    // Loads the scheme of that name from the source folder into bellTable.
    LoadStatus loadScheme(const QString &name);
    // Moves schemeNumber by delta (+1 or -1), wrapping around the list, and loads that scheme.
    // Nothing happens on an empty list.
    LoadStatus stepScheme(int delta);
};

} // namespace zv
