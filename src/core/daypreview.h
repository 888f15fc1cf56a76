#pragma once
// What the settings window shows of the days ahead: a date's mark in the month calendar and its
// line in the look-ahead, from what the school day says the date rings.
#include "core/specialdays.h"

namespace zv {

// How the calendar marks a date.
enum class DayMark {
    None,      // the week's scheme and row, nothing in the files
    Special,   // an entry of osobye.ini or today's choice that rings (another scheme or row, or as usual)
    Quiet,     // the strip runs, nothing sounds
    NoBells,   // no bell: osobye.ini's "без звонков" or a period of kanikuly.ini
};
DayMark dayMark(const DayRinging &day);

// The scheme and the weekday row a day rings: "Основное, пятница", "Основное, пятница, тихо",
// "без звонков". `day.scheme` is the scheme that rings (the school day fills in the one in use).
QString ringingSummary(const DayRinging &day);
// Why the day rings so: the entry's text, the period's text, or where the choice came from.
QString ringingReason(const DayRinging &day);
// The whole day in one line, for a tooltip and a screen reader:
// "сб 26.12.2026: Основное, пятница — Рабочая суббота".
QString dayRingingText(const QDate &date, const DayRinging &day);

} // namespace zv
