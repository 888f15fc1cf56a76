/*
 * Feeds a bell engine made-up clock times and checks which bells ring, when the scheme turns, and
 * which text and upcoming bell a tick reports. Rig holds what the engine works on: it writes a
 * lesson file per scheme, loads the one in use into a shared scheme object, and gives the engine a
 * callback that loads the next. Tests change that object or the options between ticks and read the
 * outcome from a sound that records its calls. SecondTimer is tested apart from the engine, on a
 * clock the test supplies, and the last test measures the cost of a tick.
 */
#include "common/programfolder.h"
#include "common/recordingsound.h"
#include "core/bellengine.h"

#include <QSignalSpy>
#include <QtTest>

using namespace zv;
using zvtest::RecordingSound;

namespace {
// Monday 14 December 2026.
QDateTime at(const QString &hms, int dayOffset = 0)
{
    // Tries milliseconds first and falls back to whole seconds, so rows can mix "10:00:00.900" and
    // "10:45:01".
    return QDateTime(QDate(2026, 12, 14).addDays(dayOffset), QTime::fromString(hms, "H:mm:ss.zzz").isValid()
                                                                  ? QTime::fromString(hms, "H:mm:ss.zzz")
                                                                  : QTime::fromString(hms, "H:mm:ss"));
}

// The engine over schemes of a local folder; turning to the next scheme loads it as the school
// day does.
struct Rig {
    zvtest::ProgramFolder folder;
    RingingScheme scheme;
    QStringList names;
    // Position in names, counted from 1; a position outside the list means no scheme is in use.
    int schemeNumber = 1;
    RecordingSound sound;
    // Declared after scheme because members are built in that order. The callback captures this,
    // so the engine must not outlive the Rig or be used after the Rig has moved.
    BellEngine engine{scheme, [this] { return turn(); }};
    // Announcements on, turning to the next scheme off; a test that needs it otherwise changes
    // this before its ticks.
    EngineOptions options{true, false};

    explicit Rig(const QList<QPair<QString, QStringList>> &schemes = {{"Основное", {"8:00-8:45", "8:55-9:40", "10:00-10:45", "10:55-11:40"}}})
    {
        for (const auto &[name, lessons] : schemes) {
            folder.scheme(name, lessons);
            names << name;
        }
        // Only after the loop: use() checks the number against names and reads a file the loop has
        // written.
        use(1);
        engine.setSound(&sound);
    }
    // Puts the scheme at this position in use and returns the load error, empty if there is none.
    // Number and caption change before the file is read, so a failed load still leaves the new
    // position. A position outside the list clears inUse but leaves the bell table as it was.
    QString use(int number)
    {
        schemeNumber = number;
        scheme.inUse = number >= 1 && number <= names.size();
        scheme.caption = scheme.inUse ? names[number - 1] : QString();
        return scheme.inUse ? loadBellTable(scheme.bellTable, folder.file("local/" + scheme.caption + ".ini")).error : QString();
    }
    // Wraps round: of three schemes 1 gives 2 and 3 gives 3 % 3 + 1 = 1. The list must not be
    // empty, since the remainder would divide by zero.
    QString turn() { return use(schemeNumber % names.size() + 1); }
    TickReport tick(const QDateTime &t) { return engine.tick(t, options); }
    // Ticks every second from `from` to `to` inclusive.
    void run(const QDateTime &from, const QDateTime &to)
    {
        for (QDateTime t = from; t <= to; t = t.addSecs(1))
            tick(t);
    }
};
} // namespace

class TstBellEngine : public QObject {
    Q_OBJECT
private slots:
    void everySecondRingsEachBellOnce()
    {
        Rig rig;
        rig.run(at("7:59:00"), at("11:45:00"));
        // Four lessons give four start bells and three break bells; the last lesson ends with
        // "end" instead of "peremena".
        QCOMPARE(rig.sound.plays(), QStringList({"play begin", "play peremena", "play begin", "play peremena",
                                                 "play begin", "play peremena", "play begin", "play end"}));
        // One delay for each of the three breaks, none for the end of the day.
        QCOMPARE(rig.sound.calls.count("delay"), 3);
    }

    // A late timer or a busy machine skips seconds: a bell whose second was skipped rings at once,
    // once; after a long gap stale bells stay silent.
    void skippedSeconds_data()
    {
        QTest::addColumn<QStringList>("ticks");
        QTest::addColumn<QStringList>("plays");
        QTest::newRow("one second skipped") << QStringList{"10:44:59", "10:45:01", "10:45:02"} << QStringList{"play peremena"};
        QTest::newRow("stalled 40 s over a lesson start") << QStringList{"9:59:50", "10:00:30"} << QStringList{"play begin"};
        // Exactly 60 s between ticks still rings the bell skipped in between; the next row, with
        // 150 s, does not.
        QTest::newRow("stalled 60 s") << QStringList{"9:59:30", "10:00:30"} << QStringList{"play begin"};
        QTest::newRow("gap over a minute: stale, silent") << QStringList{"9:59:00", "10:01:30"} << QStringList{};
        // An hour's gap also passes over the 8:55 to 9:40 lesson's end, which stays silent; only
        // the bell of the very second rings.
        QTest::newRow("gap lands on the bell second") << QStringList{"9:00:00", "10:00:00"} << QStringList{"play begin"};
        QTest::newRow("twice in one second") << QStringList{"10:00:00.010", "10:00:00.900", "10:00:01"} << QStringList{"play begin"};
        // Going back three seconds must not ring 10:00 again, so the engine has to remember what
        // it rang.
        QTest::newRow("set back over a rung bell") << QStringList{"9:59:59", "10:00:00", "10:00:01", "9:59:58", "9:59:59", "10:00:00", "10:00:01"}
                                                   << QStringList{"play begin"};
        // The end bell is due a second after the last lesson, at 11:40:01, which these ticks jump
        // over.
        QTest::newRow("end bell skipped") << QStringList{"11:40:00", "11:40:02"} << QStringList{"play end"};
    }
    void skippedSeconds()
    {
        QFETCH(QStringList, ticks);
        QFETCH(QStringList, plays);
        Rig rig;
        for (const QString &t : ticks)
            rig.tick(at(t));
        QCOMPARE(rig.sound.plays(), plays);
    }

    void skippedSecondShowsTheCurrentText()
    {
        Rig rig;
        rig.tick(at("10:44:59"));
        const TickReport r = rig.tick(at("10:45:01"));
        // At 10:45:01 there are 9 min 59 s left until 10:55, and the text counts whole minutes, so
        // 9. value_or makes a missing text fail the comparison instead of reading an empty
        // optional.
        QCOMPARE(r.text.value_or(""), QString("Основное\r\nПеремена. 4 урок через 9 мин. в 10:55"));
    }

    // The counterpart of the row that sets the clock back a few seconds: here it goes from 21 to
    // 14 December, and the bells rung on the later date must not silence today's.
    void clockCorrectedByADayRingsAgain()
    {
        Rig rig;
        rig.tick(at("9:59:59", 7));
        rig.tick(at("10:00:00", 7));
        // The date was a week ahead; corrected, today's bells ring.
        rig.tick(at("9:59:59"));
        rig.tick(at("10:00:00"));
        QCOMPARE(rig.sound.plays(), QStringList({"play begin", "play begin"}));
    }

    void announcementsOffStillStopTheMusic()
    {
        Rig rig;
        rig.options.announce = false;
        rig.tick(at("10:44:59"));
        rig.tick(at("10:45:00"));
        // Compares the whole record, so it also shows that no bell was played.
        QCOMPARE(rig.sound.calls, QStringList({"stop", "delay"}));
    }

    // Started five minutes into the 10:45 break, the engine makes the break's stop and delay calls
    // but does not ring the bell that is long past.
    void firstTickInsideABreak()
    {
        Rig rig;
        rig.tick(at("10:50:00"));
        QCOMPARE(rig.sound.calls, QStringList({"stop", "delay"}));
        // Only the first tick acts on a break it finds under way.
        rig.tick(at("10:50:01"));
        QCOMPARE(rig.sound.calls.size(), 2);
    }

    void rotation_data()
    {
        QTest::addColumn<int>("schemes");
        QTest::addColumn<bool>("announce");
        QTest::addColumn<QList<int>>("sequence");   // schemeNumber after each scheme's end of lessons
        QTest::newRow("three schemes") << 3 << true << QList<int>{2, 3, 1};
        QTest::newRow("announcements off still rotate") << 3 << false << QList<int>{2, 3, 1};
        QTest::newRow("one scheme stays") << 1 << true << QList<int>{1, 1, 1};
    }
    void rotation()
    {
        QFETCH(int, schemes);
        QFETCH(bool, announce);
        QFETCH(QList<int>, sequence);
        // Scheme k ends its day at (8 + k):45; the next day's ticks go by its end.
        const QList<QPair<QString, QStringList>> all{{"A", {"8:00-9:45"}}, {"B", {"8:00-10:45"}}, {"C", {"8:00-11:45"}}};
        Rig rig(all.mid(0, schemes));
        rig.options = {announce, true};
        for (int day = 0; day < sequence.size(); ++day) {
            // Read before the ticks, because they load the next scheme's table. With three schemes
            // the days end at 9:45, 10:45 and 11:45.
            const QString end = rig.scheme.bellTable.end(1, 1);
            const QDateTime t = at(end + ":00").addDays(day);
            rig.tick(t);
            // The end of the day falls one second after the last lesson, so both seconds are
            // ticked.
            rig.tick(t.addSecs(1));
            QCOMPARE(rig.schemeNumber, sequence[day]);
            // The number alone would change even if the load failed; the end time shows that the
            // next scheme's file was really read.
            QCOMPARE(rig.scheme.bellTable.end(1, 1), all[sequence[day] - 1].second[0].section('-', 1));
        }
    }

    void rotationWithoutInTurnKeepsTheScheme()
    {
        Rig rig({{"A", {"8:00-9:45"}}, {"B", {"8:00-10:45"}}});
        rig.tick(at("9:45:00"));
        rig.tick(at("9:45:01"));
        QCOMPARE(rig.schemeNumber, 1);
    }

    void noActionOnAnEmptyListOrABadPosition_data()
    {
        QTest::addColumn<int>("schemeNumber");
        QTest::addColumn<bool>("emptyList");
        QTest::newRow("empty list") << 1 << true;
        QTest::newRow("position 0") << 0 << false;
        // The default Rig has a single scheme, so 2 is already outside the list.
        QTest::newRow("position past the end") << 2 << false;
    }
    void noActionOnAnEmptyListOrABadPosition()
    {
        QFETCH(int, schemeNumber);
        QFETCH(bool, emptyList);
        Rig rig;
        if (emptyList)
            rig.names.clear();
        // Needed for the empty list too, as inUse was set while the names were still there. The
        // table keeps its 10:00 lesson, so the silence below comes from inUse and not from a lack
        // of bells.
        rig.use(schemeNumber);
        const TickReport r = rig.tick(at("10:00:00"));
        QVERIFY(!r.text.has_value());
        QVERIFY(rig.sound.calls.isEmpty());
    }

    void rotationToAMissingFileKeepsRinging()
    {
        Rig rig({{"A", {"8:00-9:45"}}, {"B", {"8:00-10:45"}}});
        QVERIFY(QFile::remove(rig.folder.file("local/B.ini")));
        rig.options.inTurn = true;
        rig.tick(at("9:45:00"));
        rig.tick(at("9:45:01"));
        // The position moves on although loading B failed.
        QCOMPARE(rig.schemeNumber, 2);
        // The table keeps A's times, so tomorrow still rings.
        rig.tick(at("7:59:59", 1));
        rig.tick(at("8:00:00", 1));
        QCOMPARE(rig.sound.plays().last(), QString("play begin"));
    }

    // The bell the players prepare: the first one the engine will ring within a few seconds.
    void upcomingBell_data()
    {
        QTest::addColumn<QStringList>("lessons");
        QTest::addColumn<QString>("dayOff");   // a line of kanikuly.ini, or empty
        QTest::addColumn<QString>("from");     // the engine ticks every second from here...
        QTest::addColumn<QString>("to");       // ...to here, Monday
        QTest::addColumn<QString>("kind");     // the upcoming bell after the last tick, or empty
        QTest::addColumn<QDateTime>("due");
        const QStringList day{"8:00-8:45", "8:55-9:40"};
        const QStringList midnight{"0:00-0:45"};
        // The bell is three seconds after the tick's second, the furthest that is reported; the
        // next row is one second earlier and reports nothing.
        QTest::newRow("lesson start 3 s ahead") << day << "" << "7:59:50" << "7:59:57" << "begin" << at("8:00:00");
        QTest::newRow("4 s ahead: not yet") << day << "" << "7:59:50" << "7:59:56" << "" << QDateTime();
        QTest::newRow("break bell") << day << "" << "8:44:50" << "8:44:59" << "peremena" << at("8:45:00");
        QTest::newRow("end bell, a second after the last lesson") << day << "" << "9:39:50" << "9:39:58" << "end" << at("9:40:01");
        QTest::newRow("the bell of this second is rung, not upcoming") << day << "" << "7:59:50" << "8:00:00" << "" << QDateTime();
        QTest::newRow("a day without bells") << day << "14.12.2026 Зимние каникулы" << "7:59:50" << "7:59:58" << "" << QDateTime();
        QTest::newRow("another day without bells") << day << "15.12.2026" << "7:59:50" << "7:59:58" << "begin" << at("8:00:00");
        QTest::newRow("midnight into a school day") << midnight << "" << "23:59:50" << "23:59:58" << "begin" << at("0:00:00", 1);
        // The day off is looked up for the bell's date, Tuesday, not for Monday, when the tick
        // happens.
        QTest::newRow("midnight into a day without bells") << midnight << "15.12.2026" << "23:59:50" << "23:59:58" << "" << QDateTime();
    }
    void upcomingBell()
    {
        QFETCH(QStringList, lessons);
        QFETCH(QString, dayOff);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, kind);
        QFETCH(QDateTime, due);
        Rig rig({{"Основное", lessons}});
        if (!dayOff.isEmpty())
            rig.scheme.daysOff = {parseDayOffLine(dayOff).value()};
        // Stops a millisecond short of the last second, so that second gets a single tick, 7 ms
        // late as from a real timer. The due time must still come out on the whole second.
        rig.run(at(from), at(to).addMSecs(-1));
        const TickReport r = rig.tick(at(to).addMSecs(7));
        QCOMPARE(r.upcoming.has_value(), !kind.isEmpty());
        if (r.upcoming) {
            QCOMPARE(bellName(r.upcoming->kind), kind);
            QCOMPARE(r.upcoming->due, due);
            QCOMPARE(r.upcoming->due.time().msec(), 0);
        }
    }

    void timerFiresWithTheClocksTime()
    {
        // The clock says the next second is 10 ms away, so the test waits only that long.
        QDateTime clock = at("10:00:00.995");
        // The clock stands still at .995, so each arming waits 10 ms: 5 to the next second and 5
        // beyond it. The signal must carry this clock's time, not the real one.
        SecondTimer timer([&] { return clock; });
        QSignalSpy spy(&timer, &SecondTimer::timeout);
        timer.setEnabled(true);
        QVERIFY(spy.wait(2000));
        QCOMPARE(spy.first().first().toDateTime(), clock);
        QVERIFY(spy.wait(2000));   // re-armed after firing
        timer.setEnabled(false);
        QVERIFY(!spy.wait(100));
    }

    void timerArmsJustAfterTheNextSecond_data()
    {
        QTest::addColumn<QString>("now");
        QTest::addColumn<int>("msecs");
        // The aim is 5 ms past the next second: 1000 + 5 here, 50 + 5 from .950, and 995 + 5 from
        // .005.
        QTest::newRow("on the second") << "10:00:00.000" << 1005;
        QTest::newRow("late in the second") << "10:00:00.950" << 55;
        QTest::newRow("just past") << "10:00:00.005" << 1000;
    }
    void timerArmsJustAfterTheNextSecond()
    {
        QFETCH(QString, now);
        QFETCH(int, msecs);
        QCOMPARE(SecondTimer::msecsToNextSecond(at(now)), msecs);
    }

    // What a tick costs with the days around today planned (a special day's scheme, tomorrow told
    // after the lessons) and without: a figure, not a limit.
    void tickCost_data()
    {
        QTest::addColumn<bool>("planned");
        QTest::newRow("usual week") << false;
        QTest::newRow("special days planned") << true;
    }
    void tickCost()
    {
        QFETCH(bool, planned);
        RingingScheme scheme;
        scheme.inUse = true;
        scheme.caption = "Основная";
        scheme.bellTable = zvtest::schoolWeek();
        const QDate today(2026, 12, 14);
        // Yesterday, today and tomorrow each get a plan with its own full bell table.
        if (planned)
            for (int k = -1; k <= 1; ++k)
                scheme.dayPlans << DayPlan{today.addDays(k), {DayKind::Scheme, "Сокращённая", today.addDays(k).dayOfWeek(), "Текст",
                                                              DayOrigin::SpecialDaysFile}, zvtest::schoolWeek()};
        // The turning callback can stay empty because the ticks below leave turning off.
        BellEngine engine(scheme, {});
        QDateTime t(today, QTime(8, 0));
        // The body is repeated as often as the measurement needs; moving t on keeps each pass a
        // new second, as in real running.
        QBENCHMARK {
            engine.tick(t, {false, false});
            t = t.addSecs(1);
        }
    }
};

// Needs no display, yet still provides the application object and event loop that the timer tests
// wait on.
QTEST_GUILESS_MAIN(TstBellEngine)
#include "tst_bellengine.moc"
