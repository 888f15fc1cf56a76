#pragma once
// What the "О программе" window lists: the program, its folder and files, the journal of the
// month, the Qt version, the source of the schemes in use and the sound output.
#include "core/programpaths.h"
#include "core/specialdays.h"

#include <QDate>
#include <QList>
#include <QString>

namespace zv {

// The program's name and version as its windows show it.
inline QString programCaption() { return QStringLiteral("Информер \" Кварелла\" v. 1.0.5"); }

struct AboutFacts {
    QString caption;             // the program's name and version
    QString version;             // the build's version number
    QString qtVersion;           // the Qt library the program runs on
    QString programDir;          // every file is resolved against it
    QDate today;                 // picks the journal of the month
    Source source = Source::None;   // the source of the schemes in use
    QString serverAddress;       // "address:port" of the school server
    bool onStoredCopy = false;   // the server is away and its stored list rings
    QString soundOutput;         // the output the bells sound through; empty: there is none
    DayRinging todaysKind;       // what today rings, its scheme filled in
};

// Today's kind as "О программе" names it: "обычный день, схема Основная", "особый день: схема
// Сокращённая (Предпраздничный день), osobye.ini"...
QString todayText(const DayRinging &today);

struct AboutRow {
    QString label;
    QString text;     // what the row shows
    QString path;     // the file or folder the row names; empty for a row without one
    bool exists = false;
    // The folder the file manager opens for this row: the path's own for a folder, the one it
    // lies in for a file; empty when there is none to open.
    QString folderToOpen;
};

QList<AboutRow> aboutRows(const AboutFacts &facts);

} // namespace zv
