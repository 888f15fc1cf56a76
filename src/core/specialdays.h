#pragma once
// Special days: osobye.ini in the source folder names the days that ring otherwise than the week
// says. One entry a line, fields separated by "|" with blanks around them allowed:
//     ДД.ММ.ГГГГ[-ДД.ММ.ГГГГ] | action | text
// The action is "схема <name>", "как <weekday>", "без звонков", "тихо" or "как обычно"; the text
// is optional. A folder without the file rings as before.
#include "core/daysoff.h"

#include <QDate>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <optional>

namespace zv {

// What a day rings.
enum class DayKind {
    Usual,       // the scheme in use, the row of the day's own weekday
    Scheme,      // another scheme of the list, the row of the day's own weekday
    AsWeekday,   // the scheme in use, the row of another weekday
    NoBells,     // no bell and no break music, as a day of kanikuly.ini
    Quiet,       // the strip runs as usual but nothing sounds; bells given by hand still do
};

// One entry of osobye.ini, or today's choice from the tray.
struct SpecialDay {
    QDate from;
    QDate to;                      // the last day, never before `from`
    DayKind kind = DayKind::Usual;
    QString scheme;                // with Scheme: the scheme's name in the list
    int weekday = 0;               // with AsWeekday: 1 = Monday .. 7 = Sunday
    QString text;                  // what the strip and the journal show; may be empty
    bool operator==(const SpecialDay &) const = default;
};

struct SpecialDaysFile {
    bool exists = false;
    QString error;                 // the file exists but could not be read
    QList<SpecialDay> entries;     // in file order, including those naming a scheme not in the list
    QList<int> entryLines;         // the 1-based line of each entry
    QList<int> badLines;           // every line that is no entry (bad date, action or weekday)
};

// One line of the file, or nothing when it is no entry.
std::optional<SpecialDay> parseSpecialDayLine(const QString &line);
// The line of the file for an entry: "25.12.2026 | схема Сокращённая | Предпраздничный день".
QString specialDayLine(const SpecialDay &entry);
// The action field alone: "схема Сокращённая", "как пятница", "без звонков", "тихо", "как обычно".
QString specialDayAction(const SpecialDay &entry);

// The entries of a file's lines; blank lines are skipped silently.
SpecialDaysFile specialDaysFromLines(const QStringList &lines);
// Reads the file under the program's rules for its text files; no file means no special days.
// A read error names the file by `where`, by its path when that is empty.
SpecialDaysFile readSpecialDays(const QString &path, const QString &where = {});
// The message about the lines skipped, naming the file by `where`: bad lines and lines naming a
// scheme that is not in `schemeNames`; the first kBadLinesTold by number, the others counted.
// Empty when every line is an entry that can ring.
QString specialDaysNote(const SpecialDaysFile &file, const QStringList &schemeNames, const QString &where);
// Why bytes received for the file could not serve once stored, or empty when they can (as
// daysOffRefusal for kanikuly.ini).
QString specialDaysRefusal(const QByteArray &bytes);
// Writes the entries atomically; returns why it failed, or empty.
QString writeSpecialDays(const QString &path, const QList<SpecialDay> &entries);

// Where a day's kind comes from.
enum class DayOrigin { Week, SpecialDaysFile, DaysOffFile, TodayChoice };

// What one date rings.
struct DayRinging {
    DayKind kind = DayKind::Usual;
    QString scheme;                // with Scheme: that scheme; otherwise empty (the scheme in use)
    int weekday = 0;               // the weekday whose row rings: the date's own unless AsWeekday
    QString text;
    DayOrigin origin = DayOrigin::Week;
    bool operator==(const DayRinging &) const = default;
};

// What `date` rings by the special days and the days without bells of one source. Of the entries
// covering the date that can ring (a Scheme entry's scheme is in `schemeNames`) the shortest wins,
// a single day before any range, and of equals the later line; any entry beats kanikuly.ini.
DayRinging ringingOn(const QDate &date, const QList<SpecialDay> &entries, const QStringList &schemeNames,
                     const QList<DayOffPeriod> &daysOff);
// Today's choice from the tray, in place of what the files say.
DayRinging chosenRinging(const SpecialDay &choice, const QDate &date);

// The journal's text of a day's kind: "схема Сокращённая (Предпраздничный день)".
QString dayKindText(const DayRinging &day);
// Where it comes from, for "О программе": "osobye.ini", "выбрано в меню «Сегодня»"...
QString dayOriginText(DayOrigin origin);
// The strip's first line on `date`: the scheme that rings and the text, "Сокращённая ·
// Предпраздничный день", or "Суббота по расписанию пятницы"; on a usual day the scheme in use.
QString dayCaption(const DayRinging &day, const QString &schemeInUse, const QDate &date);
// The strip's line after the lessons on the day before a special day of osobye.ini:
// "Завтра: <text or scheme>"; empty when tomorrow is no such day.
QString tomorrowLine(const DayRinging &tomorrow);
// A weekday after "по расписанию": 1 = "понедельника" .. 7 = "воскресенья".
QString weekdayOf(int weekday);

} // namespace zv

Q_DECLARE_METATYPE(zv::DayRinging)
