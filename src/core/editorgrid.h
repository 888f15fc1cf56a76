#pragma once
// The week editor's arithmetic over the texts of its 10 x 6 grid of drop-down lists.
#include "core/schedule.h"

#include <QString>
#include <QStringList>
#include <array>

namespace zv {

// Columns of a grid row.
enum GridCol { kStartH = 1, kStartM, kEndH, kEndM, kDur, kBreak };
// What a column holds, "Начало урока, час".."Перемена после урока".
QString columnName(int col);
// Only the starts, the durations and the breaks are picked; the ends are computed.
inline bool isFreeColumn(int col) { return col != kEndH && col != kEndM; }

// The texts the boxes[1..10][1..6] show; " " is the blank entry. A box shows any text, also one
// that is none of its column's entries: a scheme from the server or an older editor may hold a
// 42-minute lesson or a start at 8:03, and saving must keep it.
class GridTexts {
public:
    GridTexts() { cells_.fill(blank()); }
    static QString blank() { return QStringLiteral(" "); }
    QString &at(int row, int col) { return cells_[(row - 1) * kFieldsPerDay + (col - 1)]; }
    const QString &at(int row, int col) const { return cells_[(row - 1) * kFieldsPerDay + (col - 1)]; }
    bool isBlank(int row, int col) const { return at(row, col) == blank(); }
    bool operator==(const GridTexts &) const = default;

private:
    std::array<QString, kRows * kFieldsPerDay> cells_{};
};

// The entries of a column's box, the blank entry " " first.
const QStringList &columnEntries(int col);
// The entries of a box of column `col` that shows `text`: the column's entries, and `text` among
// them in its place when it is none of them.
QStringList boxEntries(int col, const QString &text);

// The recomputation after any user pick (recomputeTimes): only the first lesson's start, the
// durations and the breaks are free; every end and every later start is computed, and a blank
// start, duration or break ends the day after its row. A time on no five-minute step is shown as
// it is; one past 23:59 has no hour, and the hour box keeps what it shows.
void recomputeTimes(GridTexts &g);

// The row labels, "1".."10", or "0".."9" with a zero lesson.
QStringList lessonNumbers(int zeroLesson);

// Day `weekday` (1..7) of the editor table as the grid shows it after loadDay: every stored text as
// it is, a field missing from a short line as blank.
GridTexts loadDay(const SchemeTable &schemeTable, int weekday);
// Stores the grid into day `weekday` exactly as shown (onDayClicked).
void storeDay(SchemeTable &schemeTable, int weekday, const GridTexts &g);
// Stores the grid into day `weekday` for saving: a row from 2 on without an end hour is no lesson,
// so its cells become blank and so does the break of the row above.
void saveDay(SchemeTable &schemeTable, int weekday, const GridTexts &g);
// Copies day `from` onto day `to` inside the editor table.
void copyDay(SchemeTable &schemeTable, int from, int to);

// The scheme as saving writes it while weekday `shownDay` is shown: saveDay's rule on that day.
SchemeTable savedForm(const SchemeTable &scheme, int shownDay);
// Whether saving `edited` would write other than saving `saved` unchanged, weekday `shownDay`
// shown: a break picked after the last lesson, which saving drops, is no edit. An empty cell and a
// blank one are the same.
bool differsWhenSaved(const SchemeTable &edited, const SchemeTable &saved, int shownDay);

} // namespace zv
