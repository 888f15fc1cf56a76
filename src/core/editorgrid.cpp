/*
 * Does the arithmetic of the week editor on texts rather than numbers, so unusual entries survive.
 * loadDay() takes one weekday out of the scheme table into a grid, recomputeTimes() derives its
 * ends and later starts, and storeDay() or saveDay() puts it back. differsWhenSaved() compares two
 * tables only after both have passed through the saving rule.
 */
#include "core/editorgrid.h"

namespace zv {

namespace {
QStringList numbers(int from, int to, int step, bool twoDigits)
{
    QStringList l{GridTexts::blank()};
    for (int v = from; v <= to; v += step)
        l << (twoDigits ? QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')) : QString::number(v));
    return l;
}

// Blank counts 0, and so does a text from a file that is no number of minutes or hours in a day,
// which keeps the sums far from overflowing.
int value(const GridTexts &g, int row, int col)
{
    bool number = false;
    // The conversion fails for a blank or a negative number, and the cell then counts 0.
    const uint v = g.at(row, col).toUInt(&number);
    return number && v <= 24 * 60 ? int(v) : 0;
}

void blankCell(GridTexts &g, int row, int col) { g.at(row, col) = GridTexts::blank(); }

// Puts a time in minutes since midnight into an hour and a minute box.
void selectTime(GridTexts &g, int row, int hourCol, int minutes)
{
    // 23:50 plus 45 minutes is 1475: the hour box is left alone and the minute box gets "35".
    if (minutes < 24 * 60)
        g.at(row, hourCol) = QString::number(minutes / 60);
    g.at(row, hourCol + 1) = QStringLiteral("%1").arg(minutes % 60, 2, 10, QLatin1Char('0'));
}
} // namespace

QString columnName(int col)
{
    static const char *const names[] = {"Начало урока, час", "Начало урока, минуты", "Окончание урока, час",
                                        "Окончание урока, минуты", "Длительность урока", "Перемена после урока"};
    return QString::fromUtf8(names[col - 1]);
}

const QStringList &columnEntries(int col)
{
    // Built once, in the order of GridCol, so the returned references stay valid; columns count
    // from 1, hence the index col - 1.
    static const std::array<QStringList, kFieldsPerDay> entries{
        numbers(0, 23, 1, false), numbers(0, 55, 5, true),  numbers(0, 23, 1, false),
        numbers(0, 55, 5, true),  numbers(15, 55, 5, false), numbers(5, 55, 5, false)};
    return entries[col - 1];
}

QStringList boxEntries(int col, const QString &text)
{
    QStringList entries = columnEntries(col);
    if (entries.contains(text))
        return entries;
    // Among the numbers by its value; a text that is no number goes last.
    bool number = false;
    const int n = text.toInt(&number);
    // Starts at 1 to keep the blank entry first. A duration of "42" passes 15 to 40 and lands
    // before "45".
    qsizetype at = 1;
    while (number && at < entries.size() && entries[at].toInt() < n)
        ++at;
    entries.insert(number ? at : entries.size(), text);
    return entries;
}

void recomputeTimes(GridTexts &g)
{
    int firstRow = 1;
    // Finds the first row with a start hour; rows above it are cleared below. With no such row,
    // work starts at row 1 and the whole grid ends up blank.
    while (firstRow <= kRows && g.isBlank(firstRow, kStartH))
        ++firstRow;
    if (firstRow > kRows)
        firstRow = 1;

    for (int i = 1; i < firstRow; ++i)
        for (int j = 1; j <= kFieldsPerDay; ++j)
            blankCell(g, i, j);

    // Rows must go from top to bottom, as each one supplies the next start: 8:30 with 45 minutes
    // ends at 9:15, and a break of 10 starts the next lesson at 9:25.
    for (int i = firstRow; i <= kRows; ++i) {
        selectTime(g, i, kEndH, value(g, i, kStartH) * 60 + value(g, i, kStartM) + value(g, i, kDur));
        // Blanks count as 0 in the sum above, so a time computed from one is meaningless and is
        // wiped here. The blank end then blanks the next start, and so on down the grid.
        if (g.isBlank(i, kStartH) || g.isBlank(i, kStartM) || g.isBlank(i, kDur)) {
            blankCell(g, i, kEndH);
            blankCell(g, i, kEndM);
        }
        if (i < kRows) {
            selectTime(g, i + 1, kStartH, value(g, i, kEndH) * 60 + value(g, i, kEndM) + value(g, i, kBreak));
            if (g.isBlank(i, kEndH) || g.isBlank(i, kEndM) || g.isBlank(i, kBreak)) {
                blankCell(g, i + 1, kStartH);
                blankCell(g, i + 1, kStartM);
            }
        }
    }

    // Clears durations and breaks left in rows beyond the end of the day, which the loop above
    // does not touch.
    for (int i = firstRow; i <= kRows; ++i)
        if (g.isBlank(i, kStartH))
            for (int j = kStartM; j <= kBreak; ++j)
                blankCell(g, i, j);
}

QStringList lessonNumbers(int zeroLesson)
{
    QStringList l;
    for (int i = 1; i <= kRows; ++i)
        l << QString::number(i - zeroLesson);
    return l;
}

GridTexts loadDay(const SchemeTable &schemeTable, int weekday)
{
    GridTexts g;
    // A weekday takes six neighbouring columns of the table: day 5 has columns 25 to 30. Empty
    // cells are skipped, leaving the blank that GridTexts starts with.
    for (int i = 1; i <= kRows; ++i)
        for (int j = 1; j <= kFieldsPerDay; ++j)
            if (const QString &text = schemeTable.at(i, (weekday - 1) * kFieldsPerDay + j); !text.isEmpty())
                g.at(i, j) = text;
    return g;
}

void storeDay(SchemeTable &schemeTable, int weekday, const GridTexts &g)
{
    for (int i = 1; i <= kRows; ++i)
        for (int j = 1; j <= kFieldsPerDay; ++j)
            schemeTable.at(i, (weekday - 1) * kFieldsPerDay + j) = g.at(i, j);
}

void saveDay(SchemeTable &schemeTable, int weekday, const GridTexts &g)
{
    storeDay(schemeTable, weekday, g);
    for (int i = 2; i <= kRows; ++i) {
        // Tests the grid, not the table being changed, so clearing one row cannot influence the
        // check of another. Row 1 is kept even without an end.
        if (!g.isBlank(i, kEndH))
            continue;
        for (int j = 1; j <= kFieldsPerDay; ++j)
            schemeTable.at(i, (weekday - 1) * kFieldsPerDay + j) = GridTexts::blank();
        // weekday * kFieldsPerDay is the day's last column, the break: column 12 for day 2.
        schemeTable.at(i - 1, weekday * kFieldsPerDay) = GridTexts::blank();
    }
}

void copyDay(SchemeTable &schemeTable, int from, int to)
{
    for (int i = 1; i <= kRows; ++i)
        for (int j = 1; j <= kFieldsPerDay; ++j)
            schemeTable.at(i, (to - 1) * kFieldsPerDay + j) = schemeTable.at(i, (from - 1) * kFieldsPerDay + j);
}

SchemeTable savedForm(const SchemeTable &scheme, int shownDay)
{
    // Works on a copy, so the table being edited keeps what saving would drop.
    SchemeTable written = scheme;
    saveDay(written, shownDay, loadDay(scheme, shownDay));
    return written;
}

bool differsWhenSaved(const SchemeTable &edited, const SchemeTable &saved, int shownDay)
{
    const SchemeTable a = savedForm(edited, shownDay);
    const SchemeTable b = savedForm(saved, shownDay);
    // Days other than the shown one do not pass through loadDay() and may still hold empty cells,
    // so these are evened out here.
    const auto cell = [](const QString &t) { return t.isEmpty() ? GridTexts::blank() : t; };
    for (int i = 1; i <= kRows; ++i)
        for (int j = 1; j <= kFields; ++j)
            if (cell(a.at(i, j)) != cell(b.at(i, j)))
                return true;
    return false;
}

} // namespace zv
