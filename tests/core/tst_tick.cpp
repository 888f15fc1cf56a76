/*
 * Checks what one second of the school day brings: the strip text, the bell, and what happens to
 * the music. Rows give a weekday, a time and the first-tick flag; second() turns the time into
 * seconds since midnight, passes it with the fixture's week to evaluateSecond() and compares the
 * outcome field by field. The other tests cover the reading of times: timeSeconds() gives -1 for
 * what is no time, and a lesson start that cannot be read must act like an empty cell.
 */
#include "common/fixtures.h"
#include "core/tick.h"

#include <QtTest>

using namespace zv;

// Lets a Bell be a column of the rows and be fetched by QFETCH.
Q_DECLARE_METATYPE(zv::Bell)

class TstTick : public QObject {
    Q_OBJECT
private slots:
    void second_data()
    {
        QTest::addColumn<int>("weekday");
        QTest::addColumn<QString>("time");
        QTest::addColumn<int>("zeroLesson");
        QTest::addColumn<bool>("firstTick");
        QTest::addColumn<QString>("text");   // "-": the strip text stays as it was
        QTest::addColumn<Bell>("bell");
        QTest::addColumn<bool>("stopMusic");
        QTest::addColumn<bool>("musicDelay");
        QTest::addColumn<bool>("rotate");
        const QString after = "Уроки закончились.", before = "Уроки еще не начались. Ожидайте.";
        const auto row = [](const char *name) -> QTestData & { return QTest::newRow(name); };

        // Minutes left are rounded down: 13 min 40 s shows as 13.
        row("in lesson 3") << 1 << "10:31:20" << 0 << false << "Идет 3 урок. До конца 13 мин. в 10:45" << Bell::None << false << false << false;
        row("break before lesson 4") << 1 << "10:47:00" << 0 << false << "Перемена. 4 урок через 8 мин. в 10:55" << Bell::None << false << false << false;
        // With a zero lesson the numbers shift down by one, so the day's first lesson is shown as
        // 0.
        row("zero lesson numbering") << 1 << "8:10:00" << 1 << false << "Идет 0 урок. До конца 35 мин. в 8:45" << Bell::None << false << false << false;
        row("zero lesson, break") << 1 << "9:50:00" << 1 << false << "Перемена. 2 урок через 10 мин. в 10:00" << Bell::None << false << false << false;
        // Rounding down would give 0 for the last 30 seconds, so 1 is the least shown.
        row("under a minute shows 1") << 1 << "10:44:30" << 0 << false << "Идет 3 урок. До конца 1 мин. в 10:45" << Bell::None << false << false << false;
        // More than an hour is still told in minutes: 8:45 to 9:50 is 65.
        row("65 minutes") << 4 << "8:45:00" << 0 << false << "Перемена. 2 урок через 65 мин. в 9:50" << Bell::Break << true << true << false;
        row("lesson bell") << 1 << "10:00:00" << 0 << false << "Идет 3 урок. До конца 45 мин. в 10:45" << Bell::Begin << true << false << false;
        // The bell belongs to its exact second. One second on, 44 min 59 s are left, shown as 44.
        row("a second later: no bell") << 1 << "10:00:01" << 0 << false << "Идет 3 урок. До конца 44 мин. в 10:45" << Bell::None << false << false << false;
        row("first lesson bell") << 1 << "8:00:00" << 0 << false << "Идет 1 урок. До конца 45 мин. в 8:45" << Bell::Begin << true << false << false;
        row("break bell") << 1 << "10:45:00" << 0 << false << "Перемена. 4 урок через 10 мин. в 10:55" << Bell::Break << true << true << false;
        // The end of the last lesson is a second of its own: no new text and no bell. The closing
        // text, the end bell and the rotation come at 12:35:01.
        row("last lesson's end second keeps the text") << 1 << "12:35:00" << 0 << false << "-" << Bell::None << false << false << false;
        row("end-of-lessons bell one second later") << 1 << "12:35:01" << 0 << false << after << Bell::End << true << false << true;
        row("after the lessons") << 1 << "15:00:00" << 0 << false << after << Bell::None << false << false << false;
        row("before the lessons") << 1 << "7:59:59" << 0 << false << before << Bell::None << false << false << false;
        // A start in the middle of a break does not ring the bell that has passed, but it does ask
        // for the break's music.
        row("first tick inside a break") << 1 << "10:50:00" << 0 << true << "Перемена. 4 урок через 5 мин. в 10:55" << Bell::None << true << true << false;
        row("first tick on a break bell rings it") << 1 << "10:45:00" << 0 << true << "Перемена. 4 урок через 10 мин. в 10:55" << Bell::Break << true << true << false;
        row("first tick inside a lesson") << 1 << "10:31:20" << 0 << true << "Идет 3 урок. До конца 13 мин. в 10:45" << Bell::None << false << false << false;
        // Midnight brings no text. From 0:00:01 the closing text stands, without an end bell, as
        // no lessons have ended.
        row("no lessons: midnight") << 2 << "0:00:00" << 0 << false << "-" << Bell::None << false << false << false;
        row("no lessons: all day after") << 2 << "0:00:01" << 0 << false << after << Bell::None << false << false << false;
        row("no lessons: noon") << 2 << "12:00:00" << 0 << false << after << Bell::None << false << false << false;
        row("single lesson: its end keeps the text") << 3 << "9:45:00" << 0 << false << "-" << Bell::None << false << false << false;
        row("single lesson: end bell, no break bell") << 3 << "9:45:01" << 0 << false << after << Bell::End << true << false << true;
        // 9:00:00 is the lesson's first second, hence the bell.
        row("single lesson: in it") << 3 << "9:00:00" << 0 << false << "Идет 1 урок. До конца 45 мин. в 9:45" << Bell::Begin << true << false << false;
    }
    void second()
    {
        QFETCH(int, weekday);
        QFETCH(QString, time);
        QFETCH(int, zeroLesson);
        QFETCH(bool, firstTick);
        QFETCH(QString, text);
        QFETCH(Bell, bell);
        QFETCH(bool, stopMusic);
        QFETCH(bool, musicDelay);
        QFETCH(bool, rotate);
        // A mistyped time in a row would parse as invalid, so it is caught before it reaches
        // evaluateSecond().
        const QTime t = QTime::fromString(time, "H:mm:ss");
        QVERIFY(t.isValid());
        const TickTexts texts{"Основное", "Уроки закончились.", "Уроки еще не начались. Ожидайте.", zeroLesson};
        const SecondOutcome o = evaluateSecond(zvtest::schoolWeek(), weekday, t.msecsSinceStartOfDay() / 1000, texts, firstTick);
        // A dash means the outcome holds no text at all, which differs from an empty one. Other
        // texts are expected after the scheme's name and a line break.
        if (text == "-")
            QVERIFY(!o.text.has_value());
        else
            QCOMPARE(o.text.value_or("<none>"), "Основное\r\n" + text);
        QCOMPARE(o.bell, bell);
        QCOMPARE(o.stopMusic, stopMusic);
        QCOMPARE(o.musicDelay, musicDelay);
        QCOMPARE(o.rotate, rotate);
    }

    void timesOfDay_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("seconds");
        QTest::newRow("morning") << "8:05" << 8 * 3600 + 300;
        // The hour may have one digit or two, but the minute needs two: 8:05 is 28800 + 300 =
        // 29100 s, while 8:0 is refused.
        QTest::newRow("leading zero") << "08:05" << 8 * 3600 + 300;
        QTest::newRow("evening") << "23:55" << 23 * 3600 + 55 * 60;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("blank minute") << "8: " << -1;
        QTest::newRow("hour 24") << "24:00" << -1;
        QTest::newRow("garbage") << "ab:cd" << -1;
        // Blanks around either number are ignored alike; what is left must still be a time.
        QTest::newRow("blank after hour") << "8 :00" << 8 * 3600;
        QTest::newRow("blank after minute") << "8:00 " << 8 * 3600;
        QTest::newRow("blank before hour") << " 8:00" << 8 * 3600;
        QTest::newRow("blank before minute") << "8: 05" << 8 * 3600 + 300;
        QTest::newRow("one-digit minute") << "8:0" << -1;
        QTest::newRow("one-digit minute, blank") << "8:0 " << -1;
        // Blanks are ignored around a number, not within it, so this is not read as 14:00.
        QTest::newRow("blank inside") << "1 4:00" << -1;
    }
    void timesOfDay()
    {
        QFETCH(QString, text);
        QFETCH(int, seconds);
        QCOMPARE(timeSeconds(text), seconds);
    }

    void invalidTimeIsNoTime()
    {
        // A start with a blank minute is no time of day: the engine treats it as an empty cell.
        const TickTexts texts{"A", "after", "before", 0};
        // The second lesson's start lacks its minute here; the other table has no start there at
        // all. Otherwise the two are the same.
        const BellTable bad = zvtest::bellTableOf({{"8:00-8:45", "8: -9:40", "9:50-10:35"}});
        const BellTable empty = zvtest::bellTableOf({{"8:00-8:45", "-9:40", "9:50-10:35"}});
        // Steps of 30 s from 7:00 to 11:00 land on each whole minute, including the starts and
        // ends in the tables, and cover the time before and after the lessons.
        for (int t = 7 * 3600; t < 11 * 3600; t += 30) {
            const SecondOutcome a = evaluateSecond(bad, 1, t, texts, false);
            const SecondOutcome b = evaluateSecond(empty, 1, t, texts, false);
            QCOMPARE(a.text, b.text);
            QCOMPARE(a.bell, b.bell);
        }
    }
};

QTEST_GUILESS_MAIN(TstTick)
#include "tst_tick.moc"
