#pragma once
// The values every part of the program shares: the bell table, the scheme in use, the list texts.
#include "engine/kanikuly.h"
#include "engine/schedule.h"
#include "settings/spisok.h"

#include <QString>

namespace zv {

struct Shared {
    QString programDir;                   // every file is resolved against it: the executable's folder or --folder
    Zvon zvon;                            // bell table of the scheme in use
    Shema shema;                          // editor table of the selected scheme
    SchemeListModel spisok;               // the scheme list, shown by the settings window's list view
    int shem_num = 1;                     // 1-based position of the scheme in use in the list
    QString dir_spis;                     // "local" or "server"; empty until a source is applied
    SpisokTexts zakonch;                  // strip texts before and after the lessons
    int nul_ur = 0;                       // 1 when the school has a zero lesson
    int start_prog = 1;                   // 1 until the end of the first engine tick
    QString tek_spis;                     // scheme to select again after a reload
    QList<DayOffPeriod> kanikuly;         // days without bells of the source in use
    QString ip_serv;                      // school server address and port, from the settings
    QString port_serv;

    // The caption of scheme shem_num, or empty when shem_num lies outside the list.
    QString caption() const;
    bool schemeInUse() const { return shem_num >= 1 && shem_num <= spisok.rowCount(); }
    // The file of the scheme `name` in the source folder, or empty for a name that would
    // reach outside it.
    QString schemeFile(const QString &name) const;
    QString spisokFile() const;
    QString kanikulyFile() const;
    // Loads the scheme of that name from the source folder into zvon.
    LoadStatus loadScheme(const QString &name);
    // Moves shem_num by delta (+1 or -1), wrapping around the list, and loads that scheme.
    // Nothing happens on an empty list.
    LoadStatus stepScheme(int delta);
};

} // namespace zv
