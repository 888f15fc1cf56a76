// Days without bells: kanikuly.ini read from a real file, and the question "is this date one".
#include "core/daysoff.h"
#include "core/textfile.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace zv;

class TstDaysOffFile : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    QString write(const QByteArray &bytes)
    {
        const QString path = dir.filePath("kanikuly.ini");
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write %s", qPrintable(path));
        f.write(bytes);
        return path;
    }

private slots:
    // The file's lines (Windows-1251, CR LF), then dates asked about and what they are.
    void periods_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QList<int>>("badLines");
        QTest::addColumn<QStringList>("days");      // "ДД.ММ.ГГГГ"
        QTest::addColumn<QStringList>("expected");  // the strip line, or "-" for a day with bells

        QTest::newRow("single day") << "04.11.2026\r\n" << QList<int>{}
                                    << QStringList{"03.11.2026", "04.11.2026", "05.11.2026"}
                                    << QStringList{"-", "Сегодня звонков нет", "-"};
        QTest::newRow("inclusive range, text after a blank")
            << "26.10.2026-03.11.2026 Осенние каникулы\r\n" << QList<int>{}
            << QStringList{"25.10.2026", "26.10.2026", "30.10.2026", "03.11.2026", "04.11.2026"}
            << QStringList{"-", "Сегодня звонков нет Осенние каникулы", "Сегодня звонков нет Осенние каникулы",
                           "Сегодня звонков нет Осенние каникулы", "-"};
        QTest::newRow("blanks around the text")
            << "  09.03.2026   Праздничный день  \r\n" << QList<int>{} << QStringList{"09.03.2026"}
            << QStringList{"Сегодня звонков нет Праздничный день"};
        QTest::newRow("bad lines skipped, good ones kept")
            << "31.12.2026-11.01.2027 Зимние каникулы\r\n"
               "завтра выходной\r\n"
               "\r\n"
               "1.05.2027\r\n"
               "09.05.2027День Победы\r\n"
               "08.03.2027 Международный женский день\r\n"
            << QList<int>{2, 4, 5}
            << QStringList{"01.01.2027", "01.05.2027", "09.05.2027", "08.03.2027"}
            << QStringList{"Сегодня звонков нет Зимние каникулы", "-", "-",
                           "Сегодня звонков нет Международный женский день"};
        QTest::newRow("reversed range") << "10.01.2027-31.12.2026 Наоборот\r\n" << QList<int>{1}
                                        << QStringList{"01.01.2027"} << QStringList{"-"};
        QTest::newRow("29.02 in a leap year") << "29.02.2028\n" << QList<int>{} << QStringList{"29.02.2028", "01.03.2028"}
                                              << QStringList{"Сегодня звонков нет", "-"};
        QTest::newRow("29.02 in a common year") << "29.02.2027\r\n28.02.2027-29.02.2027\r\n" << QList<int>{1, 2}
                                                << QStringList{"28.02.2027", "01.03.2027"} << QStringList{"-", "-"};
        QTest::newRow("overlapping: the first wins")
            << "01.06.2027-31.08.2027 Летние каникулы\r\n12.06.2027 День России\r\n" << QList<int>{}
            << QStringList{"12.06.2027"} << QStringList{"Сегодня звонков нет Летние каникулы"};
    }
    void periods()
    {
        QFETCH(QString, content);
        QFETCH(QList<int>, badLines);
        QFETCH(QStringList, days);
        QFETCH(QStringList, expected);

        const QString path = write(toAnsi(content));
        const DaysOffFile f = readDaysOff(path);
        QVERIFY(f.exists);
        QCOMPARE(f.error, QString());
        QCOMPARE(f.badLines, badLines);
        // All bad lines in one message, by number, naming the file.
        QCOMPARE(f.badLinesNote.isEmpty(), badLines.isEmpty());
        if (!badLines.isEmpty()) {
            QStringList numbers;
            for (int n : badLines)
                numbers << QString::number(n);
            QVERIFY2(f.badLinesNote.contains("строки " + numbers.join(", ") + ":"), qPrintable(f.badLinesNote));
            QVERIFY(f.badLinesNote.contains(path));
        }
        for (int i = 0; i < days.size(); ++i) {
            const std::optional<DayOffPeriod> p = dayOffOn(f.periods, QDate::fromString(days[i], "dd.MM.yyyy"));
            QCOMPARE(p ? dayOffStripLine(*p) : QString("-"), expected[i]);
        }

        // Written back and read again, the periods are the same (the bad lines are gone).
        QVERIFY(writeDaysOff(path, f.periods).isEmpty());
        const DaysOffFile again = readDaysOff(path);
        QCOMPARE(again.periods, f.periods);
        QVERIFY(again.badLines.isEmpty());
    }

    // The stored bytes: Windows-1251, CR LF, a single day without a range.
    void writtenBytes()
    {
        const QString path = dir.filePath("written.ini");
        QVERIFY(writeDaysOff(path, {{QDate(2026, 11, 4), QDate(2026, 11, 4), "День народного единства"},
                                     {QDate(2026, 12, 29), QDate(2027, 1, 11), {}}})
                    .isEmpty());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), toAnsi("04.11.2026 День народного единства\r\n29.12.2026-11.01.2027\r\n"));
    }

    // However many lines are bad, the message tells the first few by number and counts the rest,
    // and names the file as the caller knows it.
    void manyBadLines_data()
    {
        QTest::addColumn<int>("bad");            // bad lines after one good line
        QTest::addColumn<QString>("where");      // empty: the message names the path
        QTest::addColumn<QString>("told");
        QTest::newRow("five: all by number") << 5 << "" << "строки 2, 3, 4, 5, 6:";
        QTest::newRow("six: five by number, one counted") << 6 << "" << "строки 2, 3, 4, 5, 6 и еще 1:";
        QTest::newRow("300 000, the server's copy") << 300000 << "kanikuly.ini на сервере"
                                                    << "В файле kanikuly.ini на сервере пропущены строки 2, 3, 4, 5, 6 и еще 299995:";
    }
    void manyBadLines()
    {
        QFETCH(int, bad);
        QFETCH(QString, where);
        QFETCH(QString, told);
        const QString path = write(toAnsi("14.12.2026 Праздничный день\r\n") + QByteArray("x\r\n").repeated(bad));
        const DaysOffFile f = readDaysOff(path, where);
        QCOMPARE(f.periods.size(), 1);
        QCOMPARE(f.badLineCount, bad);
        QCOMPARE(f.badLines, (QList<int>{2, 3, 4, 5, 6}));
        QVERIFY2(f.badLinesNote.contains(told), qPrintable(f.badLinesNote));
        QCOMPARE(f.badLinesNote.contains(path), where.isEmpty());
        QVERIFY2(f.badLinesNote.size() < 300, qPrintable(f.badLinesNote));
    }

    // Bytes from the server are stored only when the reader can use them once stored.
    void refusal_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("refusal");   // part of the reason; empty: stored
        QTest::newRow("periods") << toAnsi("04.11.2026 День народного единства\r\n") << "";
        QTest::newRow("bad lines among periods") << toAnsi("мусор\r\n04.11.2026\r\n1.05.2027\r\n") << "";
        QTest::newRow("no lines: no days without bells") << QByteArray("\r\n") << "";
        QTest::newRow("blank lines only") << QByteArray(" \r\n\r\n\t\r\n") << "";
        QTest::newRow("an error page") << QByteArray("<html><body>500 Internal Server Error</body></html>\r\n")
                                       << "нет ни одной даты";
        QTest::newRow("a scheme instead") << QByteArray(" :").repeated(42).append("\r\n").repeated(10) << "нет ни одной даты";
        QTest::newRow("a line over 4096 characters") << QByteArray(5000, '1') + "\r\n04.11.2026\r\n" << "длиннее";
        QTest::newRow("over 1 MiB") << QByteArray("04.11.2026\r\n").repeated(kMaxFileBytes / 12 + 1) << "больше";
    }
    void refusal()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, refusal);
        const QString why = daysOffRefusal(bytes);
        QVERIFY2(refusal.isEmpty() ? why.isEmpty() : why.contains(refusal), qPrintable(why));
        // What is stored reads without an error, and its periods are there.
        if (why.isEmpty()) {
            const DaysOffFile f = readDaysOff(write(bytes));
            QVERIFY(f.error.isEmpty());
            QVERIFY(!f.periods.isEmpty() || f.badLineCount == 0);
        }
    }

    // No file is no day without bells; a file that is not a regular file is an error, not a hang.
    void missingAndUnreadable()
    {
        const DaysOffFile none = readDaysOff(dir.filePath("nothing.ini"));
        QVERIFY(!none.exists);
        QVERIFY(none.periods.isEmpty());

        const QString fifo = dir.filePath("fifo.ini");
        QCOMPARE(::system(qPrintable("mkfifo '" + fifo + "'")), 0);
        const DaysOffFile pipe = readDaysOff(fifo);
        QVERIFY(pipe.exists);
        QVERIFY2(pipe.error.contains("не обычный файл"), qPrintable(pipe.error));
        QCOMPARE(readDaysOff(fifo, "kanikuly.ini на сервере").error,
                 QString("Не удалось прочитать файл kanikuly.ini на сервере: это не обычный файл"));

        const DaysOffFile big = readDaysOff(write(QByteArray(kMaxFileBytes + 1, '\n')));
        QVERIFY2(big.error.contains("больше"), qPrintable(big.error));
    }
};

QTEST_GUILESS_MAIN(TstDaysOffFile)
#include "tst_daysofffile.moc"
