#pragma once
// Small schedule fixtures shared by the engine tests.
#include "core/schedule.h"

#include <QStringList>

namespace zvtest {

// A bell table from lesson lists per weekday, each lesson written "8:00-8:45".
inline zv::BellTable bellTableOf(const QList<QStringList> &days)
{
    zv::BellTable z;
    for (int d = 1; d <= days.size(); ++d)
        for (int r = 1; r <= days[d - 1].size(); ++r) {
            const QStringList se = days[d - 1][r - 1].split('-');
            z.at(r, 2 * d - 1) = se[0];
            z.at(r, 2 * d) = se[1];
        }
    return z;
}

// The scheme file line of one row holding the same lesson on every weekday, e.g. "8:00-8:45".
inline QString everyDayLine(const QString &lesson)
{
    if (lesson.isEmpty())
        return QStringLiteral(" :").repeated(42);
    const QStringList se = lesson.split('-');
    const QStringList s = se[0].split(':'), e = se[1].split(':');
    return QStringLiteral("%1:%2:%3:%4:45:10:").arg(s[0], s[1], e[0], e[1]).repeated(7);
}

// Monday: a school day of five lessons. Tuesday: no lessons. Wednesday: a single lesson.
// Thursday: a 65-minute break.
inline zv::BellTable schoolWeek()
{
    return bellTableOf({{"8:00-8:45", "8:55-9:40", "10:00-10:45", "10:55-11:40", "11:50-12:35"},
                   {},
                   {"9:00-9:45"},
                   {"8:00-8:45", "9:50-10:35"}});
}

} // namespace zvtest
