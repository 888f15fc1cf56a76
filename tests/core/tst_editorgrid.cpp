// The week editor's arithmetic, copy-day, saving with missing lessons, the scheme operations
// and the clipboard's RTF text.
#include "common/programfolder.h"
#include "core/textfile.h"
#include "core/editorgrid.h"
#include "core/rtftable.h"
#include "core/schemes.h"

#include <QtTest>

using namespace zv;

namespace {
// A grid row as "h m eh em dur break", "_" for blank; rows not given are blank.
GridTexts grid(const QStringList &rows)
{
    // Cells count from 1, while the split list counts from 0. A blank needs the "_" sign because
    // the blank entry is itself a space, the character the row is split at.
    GridTexts g;
    for (int i = 0; i < rows.size(); ++i) {
        const QStringList cells = rows[i].split(QLatin1Char(' '));
        for (int j = 0; j < cells.size(); ++j)
            g.at(i + 1, j + 1) = cells[j] == QLatin1String("_") ? GridTexts::blank() : cells[j];
    }
    return g;
}

// The reverse of grid(), except that it gives kRows rows whatever was filled in; expected lists
// therefore go through padded() unless they name ten rows.
QStringList rows(const GridTexts &g)
{
    QStringList l;
    for (int i = 1; i <= kRows; ++i) {
        QStringList cells;
        for (int j = 1; j <= kFieldsPerDay; ++j)
            cells << (g.isBlank(i, j) ? QStringLiteral("_") : g.at(i, j));
        l << cells.join(QLatin1Char(' '));
    }
    return l;
}

const QString empty = QStringLiteral("_ _ _ _ _ _");

// Fills up the end only, so blank rows before or between lessons must be written out with empty.
QStringList padded(QStringList l)
{
    while (l.size() < kRows)
        l << empty;
    return l;
}
} // namespace

// Most tests write a day as short strings, turn them into a grid, run one operation and compare
// the result as strings again. In a SchemeTable the fields of weekday d stand in columns (d - 1) *
// 6 + 1 to (d - 1) * 6 + 6, in the grid's order: start hour and minute, end hour and minute,
// duration, break. filesAtomically is the test that works on real files.
class TstEditorGrid : public QObject {
    Q_OBJECT
private slots:
    void entries()
    {
        // The blank and the hours 0 to 23.
        QCOMPARE(columnEntries(kStartH).size(), 25);
        QCOMPARE(columnEntries(kStartH).first(), QString(" "));
        QCOMPARE(columnEntries(kStartH).last(), QString("23"));
        QCOMPARE(columnEntries(kStartM).mid(1, 3), (QStringList{"00", "05", "10"}));
        // The blank and twelve steps of five minutes.
        QCOMPARE(columnEntries(kEndM).size(), 13);
        QCOMPARE(columnEntries(kDur), (QStringList{" ", "15", "20", "25", "30", "35", "40", "45", "50", "55"}));
        // The blank and 5 to 55. Unlike the minutes of a time, a break of five is written without
        // a leading zero.
        QCOMPARE(columnEntries(kBreak).size(), 12);
        QCOMPARE(columnEntries(kBreak).at(1), QString("5"));
    }

    // A box showing a text that is none of its entries has it as one more, in its place.
    void boxEntries_data()
    {
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("at");   // where the text is among the entries; -1: no extra entry
        QTest::newRow("an entry") << int(kDur) << "45" << -1;
        QTest::newRow("the blank") << int(kStartM) << " " << -1;
        // 40 stands at index 6 and 45 at 7, so 42 goes in at 7 and pushes 45 on.
        QTest::newRow("a 42-minute lesson") << int(kDur) << "42" << 7;
        QTest::newRow("a 7-minute break") << int(kBreak) << "7" << 2;
        QTest::newRow("a start at 8:03") << int(kStartM) << "03" << 2;
        // Entries are matched as text, so "08" is not the entry "8". As a number it is equal, and
        // it goes just before "8", at index 9.
        QTest::newRow("an hour with a leading zero") << int(kStartH) << "08" << 9;
        QTest::newRow("past the last entry") << int(kDur) << "90" << 10;
        // A text that cannot be placed by value goes after the twelve usual entries.
        QTest::newRow("no number: last") << int(kBreak) << "x" << 12;
    }
    void boxEntries()
    {
        QFETCH(int, col);
        QFETCH(QString, text);
        QFETCH(int, at);
        // The zv:: is needed: inside this class the plain name means the test slot, which hides
        // the function.
        const QStringList entries = zv::boxEntries(col, text);
        if (at < 0) {
            QCOMPARE(entries, columnEntries(col));
            return;
        }
        QCOMPARE(entries.indexOf(text), at);
        // With the extra text taken out the usual list must remain, so no entry was lost, replaced
        // or moved.
        QStringList without = entries;
        without.removeAt(at);
        QCOMPARE(without, columnEntries(col));
    }

    // Each case: the grid before, then user picks "row col text" each followed by the recomputation.
    void recompute_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("picks");
        QTest::addColumn<QStringList>("after");
        // 8:00 + 45 ends at 8:45, and a break of 10 starts row 2 at 8:55, which ends at 9:40 once
        // it has a duration. Computed hours have no leading zero, minutes have two digits.
        QTest::newRow("8:00 + 45 + 10") << QStringList{} << QStringList{"1 1 8", "1 2 00", "1 5 45", "1 6 10", "2 5 45"}
                                        << padded({"8 00 8 45 45 10", "8 55 9 40 45 _"});
        QTest::newRow("8:30 + 35 ends 9:05") << QStringList{} << QStringList{"1 1 8", "1 2 30", "1 5 35"}
                                             << padded({"8 30 9 05 35 _"});
        // The first start stands on row 3. The duration picked on row 1 and the break picked on
        // row 2 are wiped, as those rows have no start to count from.
        QTest::newRow("a start on row 3 with rows 1-2 blank")
            << QStringList{} << QStringList{"3 1 9", "3 2 00", "3 5 40", "1 5 45", "2 6 10"}
            << padded({empty, empty, "9 00 9 40 40 _"});
        // Row 1 ends at 8:45 and has a break of 10, so row 2 must start at 8:55; the 12 and the 30
        // picked there are each overwritten by the next recomputation.
        QTest::newRow("a later start is computed over")
            << QStringList{} << QStringList{"1 1 8", "1 2 00", "1 5 45", "1 6 10", "2 1 12", "2 2 30"}
            << padded({"8 00 8 45 45 10", "8 55 _ _ _ _"});
        // Row 1 now holds the first start, but without a duration it passes no time down, so the
        // lessons on rows 3 and 4 are cleared, durations and breaks included.
        QTest::newRow("a start picked on row 1 blanks the lessons below")
            << QStringList{empty, empty, "9 00 9 40 40 10", "9 50 10 30 40 _"} << QStringList{"1 1 8"}
            << padded({"8 _ _ _ _ _"});
        // The rest of row 1 goes with its hour. Row 2 becomes the first start and keeps its 8:55,
        // so the rows below stay as they were.
        QTest::newRow("blanking the first row's start hour")
            << QStringList{"8 00 8 45 45 10", "8 55 9 40 45 10", "9 50 10 35 45 _"} << QStringList{"1 1  "}
            << padded({empty, "8 55 9 40 45 10", "9 50 10 35 45 _"});
        // Row 4 keeps its end, but without a break the next start is unknown, and rows 5 and 6 are
        // cleared.
        QTest::newRow("clearing the break of row 4")
            << QStringList{"8 00 8 45 45 5", "8 50 9 35 45 5", "9 40 10 25 45 5", "10 30 11 15 45 5",
                           "11 20 12 05 45 5", "12 10 12 55 45 _"}
            << QStringList{"4 6  "}
            << padded({"8 00 8 45 45 5", "8 50 9 35 45 5", "9 40 10 25 45 5", "10 30 11 15 45 _"});
        // Without a duration row 4 loses its end but keeps its own break of 5; row 5 has no start
        // any more and is cleared.
        QTest::newRow("clearing the duration of row 4")
            << QStringList{"8 00 8 45 45 5", "8 50 9 35 45 5", "9 40 10 25 45 5", "10 30 11 15 45 5",
                           "11 20 12 05 45 _"}
            << QStringList{"4 5  "}
            << padded({"8 00 8 45 45 5", "8 50 9 35 45 5", "9 40 10 25 45 5", "10 30 _ _ _ 5"});
        // 23:30 + 45 would be 24:15. The minute 15 is written, while the end hour is left as it
        // was, here blank.
        QTest::newRow("a lesson past 23:55 keeps the end hour shown")
            << QStringList{"23 30 _ _ _ _"} << QStringList{"1 5 45"} << padded({"23 30 _ 15 45 _"});
        // 23:45 + 20 would be 24:05, so row 2 gets the minute 05 but keeps its hour 7. The next
        // pick counts on from what is shown: 7:05 + 15 is 7:20.
        QTest::newRow("a break past midnight keeps the next start shown")
            << QStringList{"23 00 23 45 45 _", "7 00 _ _ _ _"} << QStringList{"1 6 20", "2 5 15"}
            << padded({"23 00 23 45 45 20", "7 05 7 20 15 _"});
        // Values of a file that are no entries: the times follow from them, off the five-minute steps.
        QTest::newRow("a start at 8:03") << QStringList{"8 03 _ _ _ _"} << QStringList{"1 5 45", "1 6 10", "2 5 45"}
                                         << padded({"8 03 8 48 45 10", "8 58 9 43 45 _"});
        // The break of 5 moves row 3 to 9:34 + 5 = 9:39, and 45 more ends it at 10:24. The 42s are
        // left alone, not rounded to an entry.
        QTest::newRow("42-minute lessons, a break picked")
            << QStringList{"8 00 8 42 42 10", "8 52 9 34 42 _"} << QStringList{"2 6 5", "3 5 45"}
            << padded({"8 00 8 42 42 10", "8 52 9 34 42 5", "9 39 10 24 45 _"});
        // Row 1 now ends at 8:40, the stored 7 puts row 2 at 8:47, and its 45 minutes end at 9:32.
        QTest::newRow("a 7-minute break, a duration picked")
            << QStringList{"8 00 8 45 45 7", "8 52 9 37 45 _"} << QStringList{"1 5 40"}
            << padded({"8 00 8 40 40 7", "8 47 9 32 45 _"});
        // The sum takes the hour as 0 and ends at 0:45, but the text in the cell is not corrected.
        QTest::newRow("an hour of no day counts 0") << QStringList{"50000000 00 _ _ _ _"} << QStringList{"1 5 45"}
                                                    << padded({"50000000 00 0 45 45 _"});
        // There is no row 11 to start, so the pick stays in its cell and every other cell keeps
        // its text.
        QTest::newRow("the break of row 10 computes nothing")
            << QStringList{"8 00 8 20 20 5", "8 25 8 45 20 5", "8 50 9 10 20 5", "9 15 9 35 20 5",
                           "9 40 10 00 20 5", "10 05 10 25 20 5", "10 30 10 50 20 5", "10 55 11 15 20 5",
                           "11 20 11 40 20 5", "11 45 12 05 20 _"}
            << QStringList{"10 6 55"}
            << QStringList{"8 00 8 20 20 5", "8 25 8 45 20 5", "8 50 9 10 20 5", "9 15 9 35 20 5",
                           "9 40 10 00 20 5", "10 05 10 25 20 5", "10 30 10 50 20 5", "10 55 11 15 20 5",
                           "11 20 11 40 20 5", "11 45 12 05 20 55"};
    }
    void recompute()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, picks);
        QFETCH(QStringList, after);
        GridTexts g = grid(before);
        for (const QString &p : picks) {
            const int row = p.section(QLatin1Char(' '), 0, 0).toInt();
            const int col = p.section(QLatin1Char(' '), 1, 1).toInt();
            // The text is everything after the second blank, so a pick such as "4 6  " carries one
            // space, the entry that blanks a cell.
            g.at(row, col) = p.section(QLatin1Char(' '), 2);
            // Guards the rows above: a pick must be something the box offers. Odd values belong in
            // the "before" column.
            QVERIFY(columnEntries(col).contains(g.at(row, col)));
            // Runs after every pick, not once at the end, because a later pick works on the times
            // the earlier ones produced.
            recomputeTimes(g);
        }
        QCOMPARE(rows(g), after);
    }

    void rowNumbers()
    {
        // The argument turns on a lesson numbered 0. There are ten numbers either way, so with it
        // the last lesson is 9.
        QCOMPARE(lessonNumbers(0).first(), QString("1"));
        QCOMPARE(lessonNumbers(0).last(), QString("10"));
        QCOMPARE(lessonNumbers(1), (QStringList{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}));
    }

    // A day shows what the file holds, entries or not; a field missing from a short line is blank.
    void loadShowsEveryStoredText()
    {
        SchemeTable s;
        s.fill(" ");
        // Columns 13 to 18 are weekday 3. "08", "07", "49", "42" and "7" are no entries of their
        // boxes and must still come through unchanged.
        for (const auto &[col, text] : {std::pair{13, "08"}, {14, "07"}, {15, "8"}, {16, "49"}, {17, "42"}, {18, "7"}})
            s.at(1, col) = QString::fromLatin1(text);
        s.at(2, 13) = "8";
        // An empty string stands for a field the line did not reach, as opposed to a stored space;
        // loadDay shows both as blank.
        s.at(2, 14) = "";   // a short line
        QCOMPARE(rows(loadDay(s, 3)), padded({"08 07 8 49 42 7", "8 _ _ _ _ _"}));
    }

    void copyAndSave()
    {
        SchemeTable s;
        s.fill(" ");
        storeDay(s, 1, grid({"8 00 8 45 45 10", "8 55 9 40 45 _"}));
        storeDay(s, 3, grid({"9 00 9 45 45 5"}));
        // Kept to show that copying leaves the source day as it was.
        const SchemeTable monday = s;
        copyDay(s, 1, 3);
        QCOMPARE(loadDay(s, 3), grid({"8 00 8 45 45 10", "8 55 9 40 45 _"}));
        QCOMPARE(loadDay(s, 1), loadDay(monday, 1));

        // Weekday 3, lesson 6 without an end hour: the break of lesson 5 goes, other days keep theirs.
        for (int d : {2, 3})
            for (int i = 1; i <= 5; ++i) {
                // For d = 2 and 3 this is column 12 and 18, the breaks of Tuesday and Wednesday.
                // Tuesday's are there to prove that saving Wednesday does not reach them.
                s.at(i, (d - 1) * 6 + 6) = "10";
            }
        const GridTexts day = grid({"8 00 8 45 45 5", "8 50 9 35 45 5", "9 40 10 25 45 5", "10 30 11 15 45 5",
                                    "11 20 12 05 45 10", "12 15 _ _ _ 10"});
        // Row 6 has a start but no end hour, so it is no lesson: its start and break are blanked,
        // and so is the break of row 5, which now leads nowhere. The break of row 4 still has a
        // lesson after it and stays 5.
        saveDay(s, 3, day);
        QCOMPARE(s.at(5, 18), QString(" "));
        QCOMPARE(s.at(4, 18), QString("5"));
        QCOMPARE(s.at(6, 13), QString(" "));
        QCOMPARE(s.at(6, 18), QString(" "));
        QCOMPARE(s.at(5, 12), QString("10"));   // Tuesday untouched
        QCOMPARE(s.at(5, 13), QString("11"));
        // Row 1 is never cleared by the rule, even without an end hour.
        saveDay(s, 4, grid({"8 _ _ _ _ _"}));
        // Column 19 is the start hour of weekday 4.
        QCOMPARE(s.at(1, 19), QString("8"));
    }

    // Whether saving would change the file: the question before edits are dropped rests on it.
    void differsFromFile_data()
    {
        // A key for the if chain in differsFromFile. A key without a branch there changes nothing,
        // as "none" does on purpose, so a new row needs its own branch.
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("differs");
        QTest::newRow("nothing changed") << "none" << false;
        QTest::newRow("the shown day edited") << "shown" << true;
        QTest::newRow("another day stored by a day switch") << "stored" << true;
        QTest::newRow("a short file line: empty cells are blanks") << "short line" << false;
        QTest::newRow("a break picked after the last lesson, which saving drops") << "last break" << false;
        // A file may hold such a break without any edit, and opening it must not lead to a
        // question about unsaved changes.
        QTest::newRow("the file keeps a break after its last lesson") << "file break" << false;
        QTest::newRow("a new scheme with a day filled in") << "new filled" << true;
    }
    void differsFromFile()
    {
        QFETCH(QString, change);
        QFETCH(bool, differs);
        SchemeTable file;
        file.fill(" ");
        storeDay(file, 1, grid({"8 00 8 45 45 10", "8 55 9 40 45 _"}));
        storeDay(file, 3, grid({"9 00 9 45 45 _"}));
        // As in the editor's own data, the shown day lives apart in a grid and the other days in
        // the table; the two start out equal to the file.
        SchemeTable edited = file;
        GridTexts shown = loadDay(edited, 1);
        if (change == "shown") {
            shown.at(2, kDur) = "40";
        } else if (change == "stored") {
            storeDay(edited, 3, grid({"9 00 9 40 40 _"}));
        } else if (change == "short line") {
            for (int j = 13; j <= kFields; ++j)
                file.at(1, j) = QString();   // the line ended after Tuesday
            // The same cells, Wednesday onwards, hold a space here and a null string in the file;
            // the comparison must take them as equal.
            for (int j = 13; j <= kFields; ++j)
                edited.at(1, j) = " ";
        } else if (change == "last break") {
            // Row 3 has no end hour, so saving drops it together with the break of row 2. What is
            // left equals the file, although the shown grid does not.
            shown = grid({"8 00 8 45 45 10", "8 55 9 40 45 10", "9 50 _ _ _ _"});
        } else if (change == "file break") {
            file.at(2, 6) = "10";
            edited = file;
            shown = loadDay(edited, 1);
        } else if (change == "new filled") {
            file.fill(" ");
            edited.fill(" ");
            shown = grid({"8 00 8 45 45 _"});
        }
        // The shown day has to be put into the table first, since differsWhenSaved is given tables
        // and would otherwise miss the edits in the grid.
        storeDay(edited, 1, shown);
        QCOMPARE(differsWhenSaved(edited, file, 1), differs);
    }

    void names_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("add");
        QTest::addColumn<QString>("message");
        const QStringList ten{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
        const QString bad = "Недопустимое имя";
        QTest::newRow("new") << QStringList{"Обычный"} << "Сокращённый" << true << "";
        QTest::newRow("duplicate") << QStringList{"Обычный"} << "Обычный" << false << "Такой расписание уже существует";
        // Names are compared with regard to case, so these are two schemes.
        QTest::newRow("other case") << QStringList{"Обычный"} << "обычный" << true << "";
        QTest::newRow("eleventh") << ten << "Новый" << false << "Количество распианий должно быть не более 10";
        // The limit is checked before the name: an empty name gets the message about ten schemes
        // here, but none in the row below.
        QTest::newRow("eleventh, empty name") << ten << "" << false << "Количество распианий должно быть не более 10";
        QTest::newRow("empty name") << QStringList{} << "" << false << "";
        // Separators, a control character, the two folder names and two reserved names.
        // kanikuly.ini is already the file of the days without bells.
        for (const char *n : {"a/b", "a\\b", "tab\there", ".", "..", "spisok", "kanikuly"})
            QTest::newRow(n) << QStringList{} << QString::fromUtf8(n) << false << bad;
        // Only what cannot be a file name here is refused; ".ini" follows any trailing blank or dot.
#ifndef Q_OS_WIN
        for (const char *n : {"c:", "x*", "why?", "\"q\"", "<a>", "a|b", "SpIsOk"})
            QTest::newRow(n) << QStringList{} << QString::fromUtf8(n) << true << "";
#endif
        for (const char *n : {" lead", "trail ", "dot."})
            QTest::newRow(n) << QStringList{} << QString::fromUtf8(n) << true << "";
        QTest::newRow("spisok2") << QStringList{} << "spisok2" << true << "";
        // The limit counts letters, not bytes: these 100 take 200 bytes in UTF-8 and are still
        // accepted.
        QTest::newRow("100 letters") << QStringList{} << QString(100, u'я') << true << "";
        QTest::newRow("101 letters") << QStringList{} << QString(101, u'я') << false << bad;
    }
    void names()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, name);
        QFETCH(bool, add);
        QFETCH(QString, message);
        const AddCheck c = checkAdd(names, name);
        QCOMPARE(c.add, add);
        // A message is compared by its beginning, so its ending may vary; where none is expected,
        // it must be empty.
        QVERIFY2(message.isEmpty() ? c.message.isEmpty() : c.message.startsWith(message), qPrintable(c.message));
    }

    void filesAtomically()
    {
        zvtest::ProgramFolder f;
        QDir(f.path()).mkpath("local");
        const QString path = f.file("local/A.ini");
        QVERIFY(createSchemeFile(path).isEmpty());
        QFile a(path);
        QVERIFY(a.open(QIODevice::ReadOnly));
        // A new scheme is ten lines, one per lesson, of 42 blank fields: seven days of six.
        QCOMPARE(a.readAll(), QByteArray(" :").repeated(42).append("\r\n").repeated(10));
        a.close();

        SchemeTable s;
        s.fill(" ");
        storeDay(s, 1, grid({"8 00 8 45 45 _"}));
        QVERIFY(saveSchemeFile(path, s).isEmpty());
        SchemeTable back;
        QVERIFY(loadSchemeTable(back, path).loaded);
        QCOMPARE(back, s);

        // A write that fails keeps the old file and says why.
        const QFileDevice::Permissions was = QFileInfo(f.file("local")).permissions();
        // The folder loses its write permission, not the file, because replacing or deleting a
        // file is a change to its folder.
        QFile::setPermissions(f.file("local"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        // Root can create the probe in spite of the mode. The checks below would then fail for no
        // fault of the code, so they are skipped.
        const bool rootIgnoresModes = QFile(f.file("local/probe")).open(QIODevice::WriteOnly);
        if (!rootIgnoresModes) {
            SchemeTable other;
            other.fill("9");
            const QString err = saveSchemeFile(path, other);
            QVERIFY(err.contains("A.ini"));
            QVERIFY(loadSchemeTable(back, path).loaded);
            QCOMPARE(back, s);
            QVERIFY(!deleteSchemeFile(path).isEmpty());
            QVERIFY(QFile::exists(path));
        }
        // Needed before the next step, which creates a folder inside local.
        QFile::setPermissions(f.file("local"), was);
        // A folder standing where the temporary file goes blocks the write for root too.
        QVERIFY(QDir(f.path()).mkpath("local/B.ini"));
        QVERIFY(!saveSchemeFile(f.file("local/B.ini"), s).isEmpty());

        QVERIFY(deleteSchemeFile(path).isEmpty());
        QVERIFY(!QFile::exists(path));
        // A missing file counts as deleted, so a second call reports no error.
        QVERIFY(deleteSchemeFile(path).isEmpty());   // already gone
        QCOMPARE(deleteQuestion("Обычный"), QString("Вы действительно хотите удалить расписание звонков\r\nОбычный?"));
    }

    void rtf_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<int>("zeroLesson");
        QTest::addColumn<QByteArray>("expected");
        // Ends in \cellx on purpose: the row lambda appends the position of the cell's right edge,
        // 1000 to 5000.
        const QByteArray border = "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10"
                                  "\\clbrdrr\\brdrs\\brdrw10\\cellx";
        // Builds the bytes of one table row: five cell definitions first, then the five texts,
        // each closed by \cell.
        const auto row = [&](const QList<QByteArray> &cells) {
            QByteArray r = "\\trowd\\trgaph50\r\n";
            for (int k = 1; k <= 5; ++k)
                r += border + QByteArray::number(k * 1000) + "\r\n";
            r += "\\pard\\intbl\r\n";
            for (const QByteArray &c : cells)
                r += c + "\\cell\r\n";
            return r + "\\row\r\n";
        };
        // The headings are written as single Windows-1251 bytes, the code page named in the line
        // above them.
        const QByteArray head = "{\\rtf1\\ansi\\ansicpg1251\r\n"
                                + row({"\xb9", "\xcd\xe0\xf7\xe0\xeb\xee",
                                       "\xce\xea\xee\xed\xf7\xe0\xed\xe8\xe5",
                                       "\xc4\xeb\xe8\xf2\xe5\xeb\xfc\xed\xee\xf1\xf2\xfc",
                                       "\xcf\xe5\xf0\xe5\xec\xe5\xed\xe0"});
        QByteArray day = head + row({"1", "8:30", "9:15", "45", "10"});
        // A blank lesson gives empty strings for its two times, but the duration and the break are
        // copied as they stand, a space each.
        for (int r = 2; r <= 10; ++r)
            day += row({QByteArray::number(r), "", "", " ", " "});
        QTest::newRow("the example row") << QStringList{"8 30 9 15 45 10"} << 0 << day + "}";
        QByteArray none = head;
        for (int r = 0; r <= 9; ++r)
            none += row({QByteArray::number(r), "", "", " ", " "});
        QTest::newRow("an empty day, zero lesson") << QStringList{} << 1 << none + "}";
        // A time is left empty when its hour is blank. With an hour and no minute, the hour, a
        // colon and the minute's blank are joined: "8: ".
        QByteArray half = head + row({"1", "8: ", "", " ", " "});
        for (int r = 2; r <= 10; ++r)
            half += row({QByteArray::number(r), "", "", " ", " "});
        QTest::newRow("an hour without its minute") << QStringList{"8 _ _ _ _ _"} << 0 << half + "}";
    }
    void rtf()
    {
        QFETCH(QStringList, before);
        QFETCH(int, zeroLesson);
        QFETCH(QByteArray, expected);
        const QList<QStringList> t = dayTable(lessonNumbers(zeroLesson), grid(before));
        // The headings and ten lessons, however few are filled in.
        QCOMPARE(t.size(), 11);
        QCOMPARE(rtfBytes(t), expected);
        // The plain text comes from the same table, with tabs between cells and CR LF after the
        // row.
        QVERIFY(plainText(t).startsWith("№\tНачало\tОкончание\tДлительность\tПеремена\r\n"));
    }
};

QTEST_GUILESS_MAIN(TstEditorGrid)
#include "tst_editorgrid.moc"
