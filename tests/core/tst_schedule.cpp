/*
 * Checks how the lines of a scheme file become tables and go back to disk. The same text is read
 * two ways: BellTable holds joined times such as "8:00", two columns a day, and SchemeTable holds
 * the separate fields, six a day. Most cases write a file into a temporary directory, load it and
 * compare cells; one goes on to evaluateSecond() to see the bell ring at the right second. The
 * text file functions beneath are tested for encoding and for a write that fails halfway.
 */
#include "core/schedule.h"
#include "core/textfile.h"
#include "core/tick.h"

#include <QFile>
#include <csignal>
#include <sys/resource.h>
#include <QTemporaryDir>
#include <QtTest>

using namespace zv;

namespace {
// Monday's six fields, then 36 blank ones: 42 fields, six for each of seven days. The length is 16
// + 36 * 2 = 88.
const QString kExample = QStringLiteral("8:00:8:45:45:10:") + QStringLiteral(" :").repeated(36);

// Writes the bytes untouched, so a test decides its own line ends, which writeAnsiLines() would
// set itself.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Fills ten lessons by fourteen columns, a start and an end for each weekday. Row 11 is left
// alone.
BellTable filled(const QString &v)
{
    BellTable z;
    for (int r = 1; r <= 10; ++r)
        for (int c = 1; c <= 14; ++c)
            z.at(r, c) = v;
    return z;
}
} // namespace

class TstSchedule : public QObject {
    Q_OBJECT
private slots:
    void weekdayNames_data()
    {
        QTest::addColumn<int>("i");
        QTest::addColumn<QString>("name");
        QTest::newRow("monday") << 1 << "Понедельник";
        QTest::newRow("tuesday as designed") << 2 << "Вториник";
        QTest::newRow("sunday") << 7 << "Воскресенье";
        // Days count from 1 for Monday to 7; a number on either side of that gives an empty name.
        QTest::newRow("zero") << 0 << "";
        QTest::newRow("eight") << 8 << "";
    }
    void weekdayNames()
    {
        QFETCH(int, i);
        QFETCH(QString, name);
        QCOMPARE(weekdayName(i), name);
    }

    void exampleLineIs88Characters() { QCOMPARE(kExample.size(), 88); }

    void loadFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("cells");   // the 14 cells of `row`; "*" = left as it was
        // A field holding only a blank counts as empty, so this line clears all 14 cells of its
        // row.
        const QByteArray blank = QByteArray(" :").repeated(42);
        const QByteArray fresh = (blank + "\r\n").repeated(10);
        QTest::newRow("new file empties every cell") << fresh << 5 << QStringList(14, QString());
        QStringList ex(14, QString());
        // Columns 1 and 2 are Monday's start and end. The 45 and 10 that follow in the line reach
        // no cell of this table.
        ex[0] = "8:00";
        ex[1] = "8:45";
        QTest::newRow("example line") << (kExample.toLatin1() + "\r\n" + (blank + "\r\n").repeated(9)) << 1 << ex;
        QTest::newRow("LF line ends") << (kExample.toLatin1() + "\n" + (blank + "\n").repeated(9)) << 1 << ex;
        // A blank hour empties the start even though its minute is "00"; the end is read on its
        // own and stays 9:30.
        QStringList endOnly(14, QString());
        endOnly[1] = "9:30";
        QTest::newRow("blank start, set end") << (QByteArray(" :00:9:30:45:10:") + QByteArray(" :").repeated(36) + "\r\n") << 1
                                              << endOnly;
        // A line the file lacks leaves its row untouched here, whereas loadSchemeTable() empties
        // such a row.
        QTest::newRow("short file leaves later rows") << (kExample.toLatin1() + "\r\n") << 2 << QStringList(14, "*");
        QStringList week;
        // Day d fills columns 2d-1 and 2d: day 3 gives "3:05" in column 5 and "3:50" in column 6.
        for (int d = 1; d <= 7; ++d)
            week << QString("%1:05").arg(d) << QString("%1:50").arg(d);
        QByteArray longLine;
        for (int d = 1; d <= 9; ++d)   // nine groups: the last two have no column
            longLine += QString("%1:05:%1:50:45:10:").arg(d).toLatin1();
        QTest::newRow("over-long line stops at column 14") << (longLine + "extra\r\n") << 1 << week;
        QStringList badMinute(14, QString());
        // The blank minute is trimmed away but the colon stays, so the cell is not empty although
        // it is no full time.
        badMinute[0] = "8:";
        QTest::newRow("hour without minute kept as text") << (QByteArray("8: : : : : :") + QByteArray(" :").repeated(36) + "\r\n")
                                                          << 1 << badMinute;
    }
    void loadFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, row);
        QFETCH(QStringList, cells);
        QTemporaryDir dir;
        const QString path = dir.filePath("s.ini");
        writeBytes(path, bytes);
        // Filling with "*" first tells a cell the load emptied from one it never touched.
        BellTable z = filled("*");
        QVERIFY(loadBellTable(z, path).loaded);
        for (int c = 1; c <= 14; ++c)
            QCOMPARE(z.at(row, c), cells[c - 1]);
        // Row 11 lies past the ten lessons and has to stay empty whatever the file holds.
        for (int c = 1; c <= 14; ++c)
            QCOMPARE(z.at(11, c), QString());
    }

    // The example line with blanks around its times reads, and rings, as the plain one.
    void blanksAroundTimes_data()
    {
        QTest::addColumn<QString>("line");
        QTest::newRow("plain") << kExample;
        QTest::newRow("after hour") << "8 :00:8 :45:45:10:" + QStringLiteral(" :").repeated(36);
        QTest::newRow("after minute") << "8:00 :8:45 :45:10:" + QStringLiteral(" :").repeated(36);
        QTest::newRow("before both") << " 8: 00: 8: 45:45:10:" + QStringLiteral(" :").repeated(36);
    }
    void blanksAroundTimes()
    {
        QFETCH(QString, line);
        QTemporaryDir dir;
        const QString path = dir.filePath("s.ini");
        // The other nine lessons are blank, so only the first row can ring.
        QVERIFY(writeAnsiLines(path, QStringList{line} + QStringList(9, QStringLiteral(" :").repeated(42))).isEmpty());
        BellTable z;
        QVERIFY(loadBellTable(z, path).loaded);
        QCOMPARE(z.at(1, 1), QString("8:00"));
        QCOMPARE(z.at(1, 2), QString("8:45"));
        const TickTexts texts{"A", "after", "before", 0};
        // 8 * 3600 = 28800 is 8:00:00, and day 1 is Monday. The begin bell is due on that very
        // second.
        QCOMPARE(evaluateSecond(z, 1, 8 * 3600, texts, false).bell, Bell::Begin);
        // 28800 + 2700 + 1 = 31501 is 8:45:01: the end bell is due one second after the minute.
        QCOMPARE(evaluateSecond(z, 1, 8 * 3600 + 45 * 60 + 1, texts, false).bell, Bell::End);
    }

    void missingFileChangesNothing()
    {
        QTemporaryDir dir;
        BellTable z = filled("7:00");
        const LoadStatus st = loadBellTable(z, dir.filePath("nope.ini"));
        QVERIFY(!st.loaded);
        // A missing file is no error: loaded is false, the message stays empty, and the table
        // keeps its times.
        QVERIFY(st.error.isEmpty());
        QCOMPARE(z, filled("7:00"));
    }

    void unreadableFileIsReported()
    {
        QTemporaryDir dir;
        // Opening a directory as a file fails for every user, while a file without read permission
        // could still be opened by root.
        QVERIFY(QDir(dir.path()).mkdir("s.ini"));   // a folder where the file should be
        BellTable z = filled("7:00");
        QVERIFY(!loadBellTable(z, dir.filePath("s.ini")).loaded);
        QCOMPARE(z, filled("7:00"));
    }

    // A new scheme is ten lines of 42 blank fields. SchemeTable keeps each field as written, so
    // the last one reads as a blank and not as empty, and writing the table gives the same fields
    // back.
    void schemeTableRoundTrip()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("a.ini");
        QVERIFY(writeAnsiLines(path, newSchemeLines()).isEmpty());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), (QByteArray(" :").repeated(42) + "\r\n").repeated(10));
        SchemeTable sh;
        QVERIFY(loadSchemeTable(sh, path).loaded);
        QCOMPARE(sh.at(10, 42), QString(" "));
        // Hour and minute are two cells here, where BellTable has the single cell "8:00".
        sh.at(1, 1) = "8";
        sh.at(1, 2) = "00";
        QVERIFY(writeAnsiLines(path, schemeTableLines(sh)).isEmpty());
        SchemeTable back;
        QVERIFY(loadSchemeTable(back, path).loaded);
        QCOMPARE(back, sh);
    }

    // A short line: its last field needs no colon, the fields it lacks are empty.
    void schemeTableShortLineGivesEmptyCells()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("a.ini");
        writeBytes(path, "8:00:8:45\r\n");
        SchemeTable sh;
        // The old contents must not show through: lacking fields and lines have to overwrite the
        // "x".
        sh.fill("x");
        QVERIFY(loadSchemeTable(sh, path).loaded);
        QCOMPARE(sh.at(1, 1), QString("8"));
        QCOMPARE(sh.at(1, 3), QString("8"));
        QCOMPARE(sh.at(1, 4), QString("45"));   // as the engine rings it
        QCOMPARE(sh.at(1, 5), QString());
        QCOMPARE(sh.at(2, 1), QString());   // a missing line is a row of empty cells
    }

    // The editor shows the times the engine rings: both come from one reading of the file.
    void editorAndEngineReadTheSameTimes_data()
    {
        QTest::addColumn<QString>("line");
        QTest::newRow("the example") << kExample;
        QTest::newRow("no colon at the end") << "8:00:8:45";
        // Tuesday starts at field 7, so its end is fields 9 and 10, and the last of them closes
        // the line without a colon.
        QTest::newRow("Tuesday's end without its colon") << "8:00:8:45:45:10:9:00:9:45";
        QTest::newRow("blanks around the times") << " 8: 00:8 :45 :45:10:";
        // 21 pairs fill exactly 42 fields; the "9:15" lies in fields 43 and 44 and must reach
        // neither table.
        QTest::newRow("text after the 42nd colon") << QStringLiteral("7:30:").repeated(21) + "9:15";
    }
    void editorAndEngineReadTheSameTimes()
    {
        QFETCH(QString, line);
        const SchemeText read = readSchemeText({line});
        BellTable z;
        bellTableFromLines(z, {line});
        for (int d = 1; d <= 7; ++d) {
            // Builds a time from fields as BellTable shows it. Day d starts after (d - 1) * 6
            // fields, so Tuesday's end, k = 3, is fields 9 and 10. A blank hour means no time,
            // whatever the minute says.
            const auto time = [&](int k) {
                const QString h = read.table.at(1, (d - 1) * 6 + k).trimmed();
                return h.isEmpty() ? QString() : h + ":" + read.table.at(1, (d - 1) * 6 + k + 1).trimmed();
            };
            QCOMPARE(z.start(1, d), time(1));
            QCOMPARE(z.end(1, d), time(3));
        }
    }

    // Each Cyrillic letter takes one byte. The empty second line still gets its own line end, and
    // the last line end does not read back as a third line.
    void windows1251()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("t.ini");
        QVERIFY(writeAnsiLines(path, {"Уроки", ""}).isEmpty());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("\xd3\xf0\xee\xea\xe8\r\n\r\n"));
        const ReadResult r = readAnsiLines(path);
        QCOMPARE(r.lines, QStringList({"Уроки", ""}));
    }

    // The signal sent on passing the size limit would end the process; once it is ignored, the
    // write fails with an ordinary error that writeAnsiLines() can report.
    void failedWriteKeepsOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("keep.ini");
        QVERIFY(writeAnsiLines(path, {"old"}).isEmpty());
        // A file size limit makes the disk "full" after 16 bytes.
        signal(SIGXFSZ, SIG_IGN);
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit small = saved;
        // Only the soft limit is lowered. The hard one stays, so the old value can be set again
        // without privileges.
        small.rlim_cur = 16;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        // 100 characters need more than the 16 bytes allowed, so the write fails partway.
        const QString err = writeAnsiLines(path, {QString(100, QChar('x'))});
        // Lifted before the checks below, since a failed check leaves the method and the limit
        // would then hold for the rest of the process.
        setrlimit(RLIMIT_FSIZE, &saved);
        QVERIFY2(err.contains("keep.ini"), qPrintable(err));
        QCOMPARE(readAnsiLines(path).lines, QStringList{"old"});
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"keep.ini"});   // no leftovers
    }
};

QTEST_GUILESS_MAIN(TstSchedule)
#include "tst_schedule.moc"
