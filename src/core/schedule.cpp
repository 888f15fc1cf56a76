/*
 * Converts the colon-separated lines of a scheme file into the editor table and the bell table,
 * and the editor table back into lines; it also supplies weekday names. readSchemeText does the
 * splitting for both tables: loadSchemeTable keeps its fields as they are, while loadBellTable
 * goes on through fillBellTable, which joins hours and minutes into times. Table rows and columns
 * count from 1, fieldCounts from 0.
 */
#include "core/schedule.h"

#include "core/textfile.h"

namespace zv {

namespace {
// Every form of a weekday's name the program shows, Monday first.
struct WeekdayWords {
    const char *name;       // the strip's and the settings window's own spelling
    const char *plain;      // in a sentence
    const char *shortName;
    const char *onto;       // after "на"
};
constexpr WeekdayWords kWeekdays[7] = {
    {"Понедельник", "понедельник", "пн", "понедельник"}, {"Вториник", "вторник", "вт", "вторник"},
    {"Среда", "среда", "ср", "среду"},                    {"Четверг", "четверг", "чт", "четверг"},
    {"Пятница", "пятница", "пт", "пятницу"},              {"Суббота", "суббота", "сб", "субботу"},
    {"Воскресенье", "воскресенье", "вс", "воскресенье"},
};
QString word(int i, const char *WeekdayWords::*form)
{
    if (i < 1 || i > 7)
        return {};
    return QString::fromUtf8(kWeekdays[i - 1].*form);
}
} // namespace

QString weekdayName(int i) { return word(i, &WeekdayWords::name); }
QString weekdayPlain(int i) { return word(i, &WeekdayWords::plain); }
QString weekdayShort(int i) { return word(i, &WeekdayWords::shortName); }
QString weekdayOnto(int i) { return word(i, &WeekdayWords::onto); }

namespace {
// Blanks around the hour or the minute are dropped, so the strip shows the time as the engine reads it.
QString timeText(const QString &hour, const QString &minute)
{
    const QString h = hour.trimmed();
    // " 8" and "05 " give "8:05"; a minute without an hour gives an empty time.
    return h.isEmpty() ? QString() : h + QLatin1Char(':') + minute.trimmed();
}
} // namespace

SchemeText readSchemeText(const QStringList &lines)
{
    SchemeText s;
    for (int i = 1; i <= kRows && i <= lines.size(); ++i) {
        QStringView rest(lines[i - 1]);
        int j = 0;
        // The loop runs while text is left, so "8:30" and "8:30:" both give two fields: nothing
        // remains after the closing colon.
        while (!rest.isEmpty() && j < kFields) {
            const qsizetype p = rest.indexOf(QLatin1Char(':'));
            s.table.at(i, ++j) = (p < 0 ? rest : rest.first(p)).toString();
            rest = p < 0 ? QStringView() : rest.sliced(p + 1);
        }
        s.fieldCounts[i - 1] = j;
    }
    return s;
}

void fillBellTable(BellTable &bellTable, const SchemeText &scheme)
{
    for (int i = 1; i <= kRows; ++i) {
        const int fields = scheme.fieldCounts[i - 1];
        // A weekday is written as soon as the line holds its first field. With 8 fields, days 1
        // and 2 are written, and day 3, which would start at field 13, keeps its old times.
        for (int d = 1; d <= kDays && (d - 1) * kFieldsPerDay < fields; ++d) {
            const auto field = [&](int k) { return scheme.table.at(i, (d - 1) * kFieldsPerDay + k); };
            bellTable.at(i, 2 * d - 1) = timeText(field(1), field(2));
            bellTable.at(i, 2 * d) = timeText(field(3), field(4));
        }
    }
}

LoadStatus loadBellTable(BellTable &bellTable, const QString &path)
{
    const ReadResult r = readAnsiLines(path);
    if (!r.exists || !r.ok)
        return {false, r.error};
    bellTableFromLines(bellTable, r.lines);
    return {true, {}};
}

void bellTableFromLines(BellTable &bellTable, const QStringList &lines)
{
    fillBellTable(bellTable, readSchemeText(lines));
}

LoadStatus loadSchemeTable(SchemeTable &schemeTable, const QString &path)
{
    const ReadResult r = readAnsiLines(path);
    if (!r.exists || !r.ok)
        return {false, r.error};
    // The whole table is replaced, so fields a short file lacks become empty here instead of
    // keeping their old text.
    schemeTable = readSchemeText(r.lines).table;
    return {true, {}};
}

QStringList schemeTableLines(const SchemeTable &schemeTable)
{
    QStringList lines;
    for (int i = 1; i <= kRows; ++i) {
        QString l;
        // The closing colon after every field keeps empty ones at the end countable, so the line
        // reads back as 42 fields unless a field itself holds a colon.
        for (int j = 1; j <= kFields; ++j)
            l += schemeTable.at(i, j) + QLatin1Char(':');
        lines << l;
    }
    return lines;
}

QStringList newSchemeLines()
{
    // The blanks still count as fields, so loading such lines empties the times of all seven days.
    return QStringList(kRows, QStringLiteral(" :").repeated(kFields));
}

} // namespace zv
