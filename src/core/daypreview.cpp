/*
 * Turns what a day rings into a calendar mark and Russian text. dayRingingText() builds the full
 * line from ringingSummary() and, when there is one, ringingReason(). Nothing is stored between
 * calls.
 */
#include "core/daypreview.h"

#include "core/schedule.h"

namespace zv {

DayMark dayMark(const DayRinging &day)
{
    switch (day.kind) {
    case DayKind::NoBells: return DayMark::NoBells;
    case DayKind::Quiet: return DayMark::Quiet;
    case DayKind::Scheme:
    case DayKind::AsWeekday: return DayMark::Special;
    case DayKind::Usual: break;
    }
    // "как обычно" written for a day is still the school's own entry: it shows.
    return day.origin == DayOrigin::Week ? DayMark::None : DayMark::Special;
}

QString ringingSummary(const DayRinging &day)
{
    // Returns before scheme and weekday are added, since neither matters on a day without bells.
    if (day.kind == DayKind::NoBells)
        return QStringLiteral("без звонков");
    QString s = day.scheme.isEmpty() ? QStringLiteral("нет схемы") : day.scheme;
    s += QStringLiteral(", ") + weekdayPlain(day.weekday);
    if (day.kind == DayKind::Quiet)
        s += QStringLiteral(", тихо");
    return s;
}

QString ringingReason(const DayRinging &day)
{
    if (day.origin == DayOrigin::TodayChoice)
        return dayOriginText(day.origin);
    if (day.text.isEmpty() && day.origin == DayOrigin::DaysOffFile)
        return QStringLiteral("день без звонков");
    return day.text;
}

QString dayRingingText(const QDate &date, const DayRinging &day)
{
    QString s = weekdayShort(date.dayOfWeek()) + QLatin1Char(' ') + date.toString(QStringLiteral("dd.MM.yyyy"))
                + QStringLiteral(": ") + ringingSummary(day);
    if (const QString why = ringingReason(day); !why.isEmpty())
        s += QStringLiteral(" — ") + why;
    return s;
}

} // namespace zv
