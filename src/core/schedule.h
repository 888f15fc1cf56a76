#pragma once
// Bell schedules ("schemes"): the bell table, the editor table and the scheme file format.
#include <QString>
#include <QStringList>
#include <array>

namespace zv {

constexpr int kRows = 10;          // lesson rows of a day
constexpr int kDays = 7;           // weekdays, Monday = 1
constexpr int kFieldsPerDay = 6;   // start h, start m, end h, end m, duration, break
constexpr int kFields = kDays * kFieldsPerDay;

// bellTable: rows 1..11, columns 1..14; column 2d-1 is the start and 2d the end time of weekday d.
// Row 11 is never written: it closes every day's list of lessons.
class BellTable {
public:
    QString &at(int row, int col) { return cells_[idx(row, col)]; }
    const QString &at(int row, int col) const { return cells_[idx(row, col)]; }
    QString start(int row, int weekday) const { return at(row, 2 * weekday - 1); }
    QString end(int row, int weekday) const { return at(row, 2 * weekday); }
    bool operator==(const BellTable &) const = default;

private:
    static int idx(int row, int col) { return (row - 1) * 14 + (col - 1); }
    std::array<QString, 11 * 14> cells_{};
};

// schemeTable: rows 1..10, columns 1..42; column 6(d-1)+k is field k of weekday d, as the file holds it.
class SchemeTable {
public:
    QString &at(int row, int col) { return cells_[(row - 1) * kFields + (col - 1)]; }
    const QString &at(int row, int col) const { return cells_[(row - 1) * kFields + (col - 1)]; }
    void fill(const QString &v) { cells_.fill(v); }
    bool operator==(const SchemeTable &) const = default;

private:
    std::array<QString, kRows * kFields> cells_{};
};

// Weekday name, 1 = "Понедельник" .. 7 = "Воскресенье"; anything else gives "".
QString weekdayName(int i);
// The same in a sentence ("вторник"), short ("вт"), and after "на" ("среду").
QString weekdayPlain(int i);
QString weekdayShort(int i);
QString weekdayOnto(int i);

struct LoadStatus {
    bool loaded = false;   // false: no such file, or it could not be read
    QString error;         // set when the file exists but could not be read
};

// A scheme file read once: every field as the file holds it, and how many fields each line held.
// The editor works on the table; the bell table is derived from it.
struct SchemeText {
    SchemeTable table;                   // a field missing from a short line is the empty string
    std::array<int, kRows> fieldCounts{}; // 0: the line was empty or missing
};
// The one reader of a scheme file's lines. A field is the text before the next colon; text after
// the last colon is one more field (a hand-made line need not end with a colon); fields after the
// 42nd are dropped.
SchemeText readSchemeText(const QStringList &lines);
// Rows 1..10 of bellTable from a scheme as read: a time is the trimmed hour, a colon and the
// trimmed minute, empty for a blank hour. A row the file does not reach keeps what it held, and so
// do the columns of weekdays its line stops before.
void fillBellTable(BellTable &bellTable, const SchemeText &scheme);

// loadBellTable: fills rows 1..10 of bellTable from the scheme file; a missing file changes nothing.
LoadStatus loadBellTable(BellTable &bellTable, const QString &path);
// The lines of a scheme file into rows 1..10 of bellTable.
void bellTableFromLines(BellTable &bellTable, const QStringList &lines);

// loadSchemeTable: reads a scheme file into the editor table; a missing file changes nothing.
LoadStatus loadSchemeTable(SchemeTable &schemeTable, const QString &path);

// The lines of a scheme file for the editor table, and the lines of a new, empty scheme.
QStringList schemeTableLines(const SchemeTable &schemeTable);
QStringList newSchemeLines();

} // namespace zv
