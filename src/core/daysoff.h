#pragma once
// Days without bells: holidays and vacations from kanikuly.ini in the source folder.
// One period a line: "ДД.ММ.ГГГГ" or "ДД.ММ.ГГГГ-ДД.ММ.ГГГГ" (both days included), then
// optionally a blank and the period's text ("Осенние каникулы").
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace zv {

struct DayOffPeriod {
    QDate from;
    QDate to;       // the last day without bells, never before `from`
    QString text;   // may be empty
    bool operator==(const DayOffPeriod &) const = default;
};

struct DaysOffFile {
    bool exists = false;
    QString error;                // the file exists but could not be read
    QList<DayOffPeriod> periods;
    QList<int> badLines;          // 1-based numbers of the lines skipped
    QString badLinesNote;         // the message about them, naming the file; empty when none
};

// One line of the file, or nothing when it is no period (a reversed range, a day that does not exist).
std::optional<DayOffPeriod> parseDayOffLine(const QString &line);
// The line of the file for a period.
QString dayOffLine(const DayOffPeriod &period);

// The periods of a file's lines; blank lines are skipped silently. `where` names the file in messages.
DaysOffFile daysOffFromLines(const QStringList &lines, const QString &where);
// Reads the file under the program's rules for its text files; no file means no days without bells.
DaysOffFile readDaysOff(const QString &path);
// Writes the periods atomically; returns why it failed, or empty.
QString writeDaysOff(const QString &path, const QList<DayOffPeriod> &periods);

// The period that covers `date`, the first one in the file when several do.
std::optional<DayOffPeriod> dayOffOn(const QList<DayOffPeriod> &periods, const QDate &date);
// The strip's line for such a day: "Сегодня звонков нет", then the period's text after a blank.
QString dayOffStripLine(const DayOffPeriod &period);

} // namespace zv
