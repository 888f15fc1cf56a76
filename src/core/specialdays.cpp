/*
 * Reads, writes and applies the special days: lines of a date or period, an action and an optional
 * text. Lines become SpecialDay entries, with the rejected ones kept by number so that
 * specialDaysNote() can tell the user about them. ringingOn() then weighs the entries against the
 * days off and the plain week and gives one DayRinging, from which the captions and tomorrow's
 * line are worded. A choice made for today skips that weighing and goes through chosenRinging().
 */
#include "core/specialdays.h"

#include "core/programpaths.h"
#include "core/schedule.h"
#include "core/textfile.h"

#include <QRegularExpression>

#include <algorithm>

namespace zv {

namespace {
// The same form parseDates() accepts, so dates written here can be read back.
const QString kDateFormat = QStringLiteral("dd.MM.yyyy");
const QString kSeparator = QStringLiteral(" · ");

// "ДД.ММ.ГГГГ" or "ДД.ММ.ГГГГ-ДД.ММ.ГГГГ", ASCII digits only, as in kanikuly.ini.
bool parseDates(const QString &field, QDate &from, QDate &to)
{
    static const QRegularExpression dates(QStringLiteral(
        "^([0-9]{2})\\.([0-9]{2})\\.([0-9]{4})(?:\\s*-\\s*([0-9]{2})\\.([0-9]{2})\\.([0-9]{4}))?$"));
    const QRegularExpressionMatch m = dates.match(field);
    if (!m.hasMatch())
        return false;
    // `first` is the group of the day, with month and year in the two after it: 1 for the start of
    // a period, 4 for its end.
    const auto day = [&m](int first) {
        return QDate(m.captured(first + 2).toInt(), m.captured(first + 1).toInt(), m.captured(first).toInt());
    };
    from = day(1);
    // A single date is a period of one day, so later code needs no separate case for it.
    to = m.capturedLength(4) > 0 ? day(4) : from;
    // The pattern checks digits only; this turns down dates such as 31.02.2025 and periods that
    // end before they start.
    return from.isValid() && to.isValid() && from <= to;
}

// A weekday named in a sentence, any letter case; 0 for none.
int weekdayNamed(const QString &word)
{
    for (int d = 1; d <= 7; ++d)
        if (word.compare(weekdayPlain(d), Qt::CaseInsensitive) == 0)
            return d;
    return 0;
}

bool parseAction(const QString &field, SpecialDay &entry)
{
    // The patterns are anchored at both ends, so extra words make an action unknown, except after
    // "схема", where a name may hold spaces. Being static, they are built once.
    static const QRegularExpression scheme(QStringLiteral("^схема\\s+(.+)$"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression as(QStringLiteral("^как\\s+(\\S+)$"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression noBells(QStringLiteral("^без\\s+звонков$"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression quiet(QStringLiteral("^тихо$"), QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch m = scheme.match(field); m.hasMatch()) {
        entry.kind = DayKind::Scheme;
        entry.scheme = m.captured(1).trimmed();
        return true;
    }
    if (const QRegularExpressionMatch m = as.match(field); m.hasMatch()) {
        // "как обычно" has the same form as "как <день недели>" and must be tested first, or it
        // would be rejected as an unknown weekday.
        if (m.captured(1).compare(QStringLiteral("обычно"), Qt::CaseInsensitive) == 0) {
            entry.kind = DayKind::Usual;
            return true;
        }
        entry.kind = DayKind::AsWeekday;
        entry.weekday = weekdayNamed(m.captured(1));
        return entry.weekday != 0;
    }
    if (noBells.match(field).hasMatch()) {
        entry.kind = DayKind::NoBells;
        return true;
    }
    if (quiet.match(field).hasMatch()) {
        entry.kind = DayKind::Quiet;
        return true;
    }
    return false;
}

// Whether an entry can ring with this list: a Scheme entry only when its scheme is in it.
bool canRing(const SpecialDay &e, const QStringList &schemeNames)
{
    // The comparison is exact, letter case included. An entry that fails it is passed over by
    // ringingOn() and counted as skipped in specialDaysNote().
    return e.kind != DayKind::Scheme || schemeNames.contains(e.scheme);
}
} // namespace

std::optional<SpecialDay> parseSpecialDayLine(const QString &line)
{
    // The text is the rest of the line, so it may hold a "|" itself.
    const QStringList fields = line.split(QLatin1Char('|'));
    // Date and action are required; the text may be absent.
    if (fields.size() < 2)
        return std::nullopt;
    SpecialDay e;
    if (!parseDates(fields[0].trimmed(), e.from, e.to) || !parseAction(fields[1].trimmed(), e))
        return std::nullopt;
    // Takes everything from the third field on with its separators: "01.09.2025 | тихо | a | b"
    // gives the text "a | b".
    e.text = line.section(QLatin1Char('|'), 2).trimmed();
    return e;
}

QString specialDayAction(const SpecialDay &entry)
{
    // The wording has to match the patterns in parseAction(), as specialDayLine() writes it to the
    // file.
    switch (entry.kind) {
    case DayKind::Scheme: return QStringLiteral("схема ") + entry.scheme;
    case DayKind::AsWeekday: return QStringLiteral("как ") + weekdayPlain(entry.weekday);
    case DayKind::NoBells: return QStringLiteral("без звонков");
    case DayKind::Quiet: return QStringLiteral("тихо");
    case DayKind::Usual: break;
    }
    return QStringLiteral("как обычно");
}

QString specialDayLine(const SpecialDay &entry)
{
    QString dates = entry.from.toString(kDateFormat);
    if (entry.to != entry.from)
        dates += QLatin1Char('-') + entry.to.toString(kDateFormat);
    QString line = dates + QStringLiteral(" | ") + specialDayAction(entry);
    if (!entry.text.isEmpty())
        line += QStringLiteral(" | ") + entry.text;
    return line;
}

SpecialDaysFile specialDaysFromLines(const QStringList &lines)
{
    SpecialDaysFile f;
    f.exists = true;
    // Blank lines are skipped but still counted, so the numbers are those an editor shows, from 1.
    // entries and entryLines grow together, and the same index in both means the same line.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].trimmed().isEmpty())
            continue;
        if (const std::optional<SpecialDay> e = parseSpecialDayLine(lines[i])) {
            f.entries << *e;
            f.entryLines << int(i + 1);
        } else {
            f.badLines << int(i + 1);
        }
    }
    return f;
}

SpecialDaysFile readSpecialDays(const QString &path, const QString &where)
{
    const ReadResult r = readAnsiLines(path);
    if (!r.exists)
        return {};
    // An unreadable file is reported as existing with an error, which sets it apart from a missing
    // one. `where` replaces the default wording when the caller has its own name for the file.
    if (!r.ok) {
        SpecialDaysFile f;
        f.exists = true;
        f.error = where.isEmpty() ? r.error : QStringLiteral("Не удалось прочитать файл %1: %2").arg(where, r.reason);
        return f;
    }
    return specialDaysFromLines(r.lines);
}

QString specialDaysNote(const SpecialDaysFile &file, const QStringList &schemeNames, const QString &where)
{
    // Two kinds of line are told together: those that could not be parsed and those whose scheme
    // is not in the list.
    QList<int> skipped = file.badLines;
    for (qsizetype i = 0; i < file.entries.size(); ++i)
        if (!canRing(file.entries[i], schemeNames))
            skipped << file.entryLines.value(i);
    if (skipped.isEmpty())
        return {};
    // The unlisted schemes were added after the bad lines, so 5 followed by 2 has to become 2, 5.
    std::sort(skipped.begin(), skipped.end());
    QStringList numbers;
    for (qsizetype i = 0; i < skipped.size() && i < kBadLinesTold; ++i)
        numbers << QString::number(skipped[i]);
    QString told = numbers.join(QStringLiteral(", "));
    // Past the limit only the number of remaining lines is told, which keeps the message short.
    if (skipped.size() > kBadLinesTold)
        told += QStringLiteral(" и еще %1").arg(skipped.size() - kBadLinesTold);
    return QStringLiteral("В файле %1 пропущены строки %2: нужна дата ДД.ММ.ГГГГ или период ДД.ММ.ГГГГ-ДД.ММ.ГГГГ, "
                          "затем через «|» «схема <имя из списка>», «как <день недели>», «без звонков» или «тихо». "
                          "В эти дни звонки идут как обычно.")
        .arg(where, told);
}

QString specialDaysRefusal(const QByteArray &bytes)
{
    QStringList lines;
    if (const QString error = linesOf(bytes, lines); !error.isEmpty())
        return error;
    const SpecialDaysFile f = specialDaysFromLines(lines);
    // One good line is enough to accept the bytes, and so is a file with nothing but blank lines;
    // only bad lines without any entry are refused.
    if (f.entries.isEmpty() && !f.badLines.isEmpty())
        return QStringLiteral("в нем нет ни одной строки вида «ДД.ММ.ГГГГ | действие»");
    return {};
}

QString writeSpecialDays(const QString &path, const QList<SpecialDay> &entries)
{
    QStringList lines;
    for (const SpecialDay &e : entries)
        lines << specialDayLine(e);
    return writeAnsiLines(path, lines);
}

namespace {
DayRinging ringingOf(const SpecialDay &e, const QDate &date, DayOrigin origin)
{
    DayRinging r;
    r.kind = e.kind;
    r.scheme = e.kind == DayKind::Scheme ? e.scheme : QString();
    // Other kinds keep the date's own weekday; only "как <день недели>" puts another in its place.
    r.weekday = e.kind == DayKind::AsWeekday ? e.weekday : date.dayOfWeek();
    r.text = e.text;
    r.origin = origin;
    return r;
}
} // namespace

DayRinging ringingOn(const QDate &date, const QList<SpecialDay> &entries, const QStringList &schemeNames,
                     const QList<DayOffPeriod> &daysOff)
{
    // Points into `entries`, which outlives the loop, so no entry is copied.
    const SpecialDay *best = nullptr;
    for (const SpecialDay &e : entries) {
        if (date < e.from || e.to < date || !canRing(e, schemeNames))
            continue;
        // The later of equals wins: a later line is how a school corrects an earlier one.
        if (!best || e.from.daysTo(e.to) <= best->from.daysTo(best->to))
            best = &e;
    }
    // An entry comes before the days off, so "как обычно" on a date inside a holiday makes the
    // bells ring. An entry with an unlisted scheme never gets this far and leaves the day to the
    // rest.
    if (best)
        return ringingOf(*best, date, DayOrigin::SpecialDaysFile);
    DayRinging r;
    r.weekday = date.dayOfWeek();
    if (const std::optional<DayOffPeriod> off = dayOffOn(daysOff, date)) {
        r.kind = DayKind::NoBells;
        r.text = off->text;
        r.origin = DayOrigin::DaysOffFile;
    }
    return r;
}

DayRinging chosenRinging(const SpecialDay &choice, const QDate &date)
{
    return ringingOf(choice, date, DayOrigin::TodayChoice);
}

QString dayKindText(const DayRinging &day)
{
    // A temporary entry lets the day borrow the file's wording for actions.
    SpecialDay e;
    e.kind = day.kind;
    e.scheme = day.scheme;
    e.weekday = day.weekday;
    const QString action = specialDayAction(e);
    // For a choice made today the brackets tell where it came from, and its text is left out.
    if (day.origin == DayOrigin::TodayChoice)
        return action + QStringLiteral(" (") + dayOriginText(day.origin) + QLatin1Char(')');
    return day.text.isEmpty() ? action : action + QStringLiteral(" (") + day.text + QLatin1Char(')');
}

QString dayOriginText(DayOrigin origin)
{
    switch (origin) {
    case DayOrigin::SpecialDaysFile: return ProgramPaths::specialDaysFileName();
    case DayOrigin::DaysOffFile: return ProgramPaths::daysOffFileName();
    case DayOrigin::TodayChoice: return QStringLiteral("выбрано в меню «Сегодня»");
    case DayOrigin::Week: break;
    }
    return QStringLiteral("недельное расписание");
}

QString weekdayOf(int weekday)
{
    static const char *const genitive[7] = {"понедельника", "вторника", "среды", "четверга",
                                            "пятницы", "субботы", "воскресенья"};
    // Any number outside 1 to 7, such as the 0 an invalid date gives, yields an empty name.
    return weekday >= 1 && weekday <= 7 ? QString::fromUtf8(genitive[weekday - 1]) : QString();
}

QString dayCaption(const DayRinging &day, const QString &schemeInUse, const QDate &date)
{
    const auto withText = [&day](const QString &head) { return day.text.isEmpty() ? head : head + kSeparator + day.text; };
    switch (day.kind) {
    case DayKind::Scheme:
        return withText(day.scheme);
    case DayKind::AsWeekday: {
        const QString rows = QStringLiteral("по расписанию ") + weekdayOf(day.weekday);
        // The text, when there is one, stands in for the date's own weekday, and the borrowed
        // weekday is named either way.
        if (!day.text.isEmpty())
            return day.text + kSeparator + rows;
        QString own = weekdayPlain(date.dayOfWeek());
        // An empty name has no first letter to raise.
        if (!own.isEmpty())
            own[0] = own[0].toUpper();
        return own + QLatin1Char(' ') + rows;
    }
    case DayKind::Quiet:
        return schemeInUse + kSeparator + (day.text.isEmpty() ? QStringLiteral("тихо") : QStringLiteral("тихо: ") + day.text);
    case DayKind::NoBells:
    case DayKind::Usual:
        break;
    }
    // Days without bells and usual days show the scheme alone, even if they carry a text.
    return schemeInUse;
}

QString tomorrowLine(const DayRinging &tomorrow)
{
    // Only entries of the special days file are announced; tomorrow's days off and the plain week
    // give an empty line.
    if (tomorrow.origin != DayOrigin::SpecialDaysFile || tomorrow.kind == DayKind::Usual)
        return {};
    QString what = tomorrow.text;
    // The entry's own text is preferred, and the action is put into words only without one.
    if (what.isEmpty()) {
        switch (tomorrow.kind) {
        case DayKind::Scheme: what = tomorrow.scheme; break;
        case DayKind::AsWeekday: what = QStringLiteral("по расписанию ") + weekdayOf(tomorrow.weekday); break;
        case DayKind::NoBells: what = QStringLiteral("без звонков"); break;
        case DayKind::Quiet: what = QStringLiteral("тихий день"); break;
        case DayKind::Usual: break;
        }
    }
    return QStringLiteral("Завтра: ") + what;
}

} // namespace zv
