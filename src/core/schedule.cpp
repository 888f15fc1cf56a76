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
// Takes the text before the first colon; the rest keeps what follows it.
// With no colon left the whole rest is the field and the rest becomes empty.
QString takeField(QStringView &rest)
{
    const qsizetype p = rest.indexOf(QLatin1Char(':'));
    if (p < 0) {
        const QString f = rest.toString();
        rest = {};
        return f;
    }
    const QString f = rest.first(p).toString();
    rest = rest.sliced(p + 1);
    return f;
}

// Blanks around the hour or the minute are dropped, so the strip shows the time as the engine reads it.
QString timeText(const QString &hour, const QString &minute)
{
    const QString h = hour.trimmed();
    return h.isEmpty() ? QString() : h + QLatin1Char(':') + minute.trimmed();
}
} // namespace

void loadBellTableRow(BellTable &bellTable, int row, const QString &line)
{
    QStringView rest(line);
    // Groups beyond the seventh have no column to go to: they are dropped.
    for (int c = 1; !rest.isEmpty() && c < 14; c += 2) {
        const QString a = takeField(rest);
        const QString m = takeField(rest);
        bellTable.at(row, c) = timeText(a, m);
        const QString b = takeField(rest);
        const QString n = takeField(rest);
        bellTable.at(row, c + 1) = timeText(b, n);
        takeField(rest);
        takeField(rest);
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
    for (int i = 1; i <= kRows; ++i)
        loadBellTableRow(bellTable, i, i <= lines.size() ? lines[i - 1] : QString());
}

LoadStatus loadSchemeTable(SchemeTable &schemeTable, const QString &path)
{
    const ReadResult r = readAnsiLines(path);
    if (!r.exists || !r.ok)
        return {false, r.error};
    schemeTableFromLines(schemeTable, r.lines);
    return {true, {}};
}

void schemeTableFromLines(SchemeTable &schemeTable, const QStringList &lines)
{
    for (int i = 1; i <= kRows; ++i) {
        QStringView rest;
        const QString line = i <= lines.size() ? lines[i - 1] : QString();
        rest = line;
        for (int j = 1; j <= kFields; ++j) {
            const qsizetype p = rest.indexOf(QLatin1Char(':'));
            if (p < 0) {
                schemeTable.at(i, j) = QString();   // fewer than 42 separators: the rest is empty
                rest = {};
                continue;
            }
            schemeTable.at(i, j) = rest.first(p).toString();
            rest = rest.sliced(p + 1);
        }
    }
}

QStringList schemeTableLines(const SchemeTable &schemeTable)
{
    QStringList lines;
    for (int i = 1; i <= kRows; ++i) {
        QString l;
        for (int j = 1; j <= kFields; ++j)
            l += schemeTable.at(i, j) + QLatin1Char(':');
        lines << l;
    }
    return lines;
}

QStringList newSchemeLines()
{
    return QStringList(kRows, QStringLiteral(" :").repeated(kFields));
}

} // namespace zv
