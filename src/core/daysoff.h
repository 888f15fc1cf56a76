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

// The bad lines told by number; the others are only counted, so the message stays short.
constexpr int kBadLinesTold = 5;

struct DaysOffFile {
    bool exists = false;
    QString error;                // the file exists but could not be read
    QList<DayOffPeriod> periods;
    QList<int> badLines;          // 1-based numbers of the first kBadLinesTold lines skipped
    int badLineCount = 0;         // every line skipped
    QString badLinesNote;         // the message about them, naming the file; empty when none
};

// One line of the file, or nothing when it is no period (a reversed range, a day that does not exist).
std::optional<DayOffPeriod> parseDayOffLine(const QString &line);
// The line of the file for a period.
QString dayOffLine(const DayOffPeriod &period);

// The periods of a file's lines; blank lines are skipped silently. `where` names the file in messages.
DaysOffFile daysOffFromLines(const QStringList &lines, const QString &where);
// Reads the file under the program's rules for its text files; no file means no days without bells.
// Messages name the file by `where`, by its path when that is empty.
DaysOffFile readDaysOff(const QString &path, const QString &where = {});
// Why bytes received for the file could not serve once stored, or empty when they can: over the
// limits of the program's text files, or lines of which not one is a period. No lines at all is a
// school without days off; bad lines among periods are skipped as in any file.
QString daysOffRefusal(const QByteArray &bytes);
// Writes the periods atomically; returns why it failed, or empty.
QString writeDaysOff(const QString &path, const QList<DayOffPeriod> &periods);

// The period that covers `date`, the first one in the file when several do.
std::optional<DayOffPeriod> dayOffOn(const QList<DayOffPeriod> &periods, const QDate &date);
// The strip's line for such a day: "Сегодня звонков нет", then the period's text after a blank.
QString dayOffStripLine(const DayOffPeriod &period);

} // namespace zv
