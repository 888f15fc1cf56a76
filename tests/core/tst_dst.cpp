// Bells around the daylight-saving changes, on a clock the test drives second by second.
// Runs with TZ=Europe/Berlin: in 2026 the clocks go forward at 02:00 CET on 29 March and back at
// 03:00 CEST on 25 October (both Sundays).
#include "common/fixtures.h"
#include "common/programfolder.h"
#include "common/recordingsound.h"
#include "core/bellengine.h"

#include <QtTest>

using namespace zv;

namespace {
// A program folder whose one scheme, "Ночь", holds these lessons, in use.
struct Night {
    zvtest::ProgramFolder folder;
    RingingScheme scheme;
    bool loaded = false;
    explicit Night(const QStringList &lessons)
    {
        folder.scheme("Ночь", lessons);
        scheme.inUse = true;
        scheme.caption = "Ночь";
        loaded = loadBellTable(scheme.bellTable, folder.file("local/Ночь.ini")).loaded;
    }
};
} // namespace

class TstDst : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Without the zone data the test would prove nothing.
        QCOMPARE(QDateTime(QDate(2026, 1, 5), QTime(12, 0)).offsetFromUtc(), 3600);
        QCOMPARE(QDateTime(QDate(2026, 7, 5), QTime(12, 0)).offsetFromUtc(), 7200);
    }

    void bells_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QStringList>("lessons");
        QTest::addColumn<int>("from");   // the first tick, in real seconds after 01:00

        QTest::addColumn<QStringList>("plays");
        const QDate autumn(2026, 10, 25), spring(2026, 3, 29);
        const int night = 0;
        QTest::newRow("autumn: lesson inside the repeated hour rings once")
            << autumn << QStringList{"2:15-2:40"} << night << QStringList{"play begin", "play end"};
        QTest::newRow("autumn: bell at the repeated hour's first second")
            << autumn << QStringList{"2:00-2:30"} << night << QStringList{"play begin", "play end"};
        QTest::newRow("autumn: a day across the change")
            << autumn << QStringList{"1:30-2:10", "2:20-3:10"} << night
            << QStringList{"play begin", "play peremena", "play begin", "play end"};
        QTest::newRow("autumn: started in the second pass, the bell not yet rung rings")
            << autumn << QStringList{"2:15-2:40"} << (2 * 3600 + 300) << QStringList{"play begin", "play end"};
        QTest::newRow("spring: lesson inside the skipped hour is silent")
            << spring << QStringList{"2:15-2:45"} << night << QStringList{};
        QTest::newRow("spring: a day across the change skips only the missing bell")
            << spring << QStringList{"1:30-2:30", "3:10-3:40"} << night
            << QStringList{"play begin", "play begin", "play end"};
    }
    void bells()
    {
        QFETCH(QDate, day);
        QFETCH(QStringList, lessons);
        QFETCH(int, from);
        QFETCH(QStringList, plays);

        Night night(lessons);
        QVERIFY(night.loaded);
        zvtest::RecordingSound sound;
        BellEngine engine(night.scheme, {});
        engine.setSound(&sound);

        // 01:00 is unambiguous on both days; two real hours later it is 02:00 CET in autumn.
        const qint64 start = QDateTime(day, QTime(1, 0)).toSecsSinceEpoch() + from;
        const qint64 end = QDateTime(day, QTime(5, 0)).toSecsSinceEpoch();
        for (qint64 e = start; e <= end; ++e)
            engine.tick(QDateTime::fromSecsSinceEpoch(e).addMSecs(7), {true, false});
        QCOMPARE(sound.plays(), plays);
    }

    // The bell told ahead to the players is the one the engine will ring: none for a bell of the
    // repeated hour already rung on its first pass, none inside the skipped hour.
    void upcoming_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QStringList>("lessons");
        QTest::addColumn<int>("from");       // the first tick, in real seconds after 01:00
        QTest::addColumn<int>("to");         // the last tick
        QTest::addColumn<QString>("kind");   // the upcoming bell after the last tick, or empty
        QTest::addColumn<int>("due");        // its second, in real seconds after 01:00

        const QDate autumn(2026, 10, 25), spring(2026, 3, 29);
        // 2:15 in autumn: first pass (CEST) 4500 s after 01:00, second pass (CET) 8100 s.
        QTest::newRow("autumn first pass: told")
            << autumn << QStringList{"2:15-2:40"} << 0 << 4497 << "begin" << 4500;
        QTest::newRow("autumn second pass: rung on the first, not told")
            << autumn << QStringList{"2:15-2:40"} << 0 << 8097 << "" << 0;
        QTest::newRow("autumn second pass, started in it: not yet rung, told")
            << autumn << QStringList{"2:15-2:40"} << 7500 << 8097 << "begin" << 8100;
        QTest::newRow("autumn: the repeated hour's first second, seen from the first pass's last")
            << autumn << QStringList{"2:00-2:30"} << 0 << 7198 << "" << 0;
        // In spring 01:59:59 CET is followed by 03:00:00 CEST, 3600 s after 01:00.
        QTest::newRow("spring: a bell inside the skipped hour is never told")
            << spring << QStringList{"2:00-2:45"} << 0 << 3597 << "" << 0;
        QTest::newRow("spring: a bell just after the gap is told across it")
            << spring << QStringList{"3:00-3:45"} << 0 << 3598 << "begin" << 3600;
    }
    void upcoming()
    {
        QFETCH(QDate, day);
        QFETCH(QStringList, lessons);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, kind);
        QFETCH(int, due);

        Night night(lessons);
        QVERIFY(night.loaded);
        BellEngine engine(night.scheme, {});

        const qint64 one = QDateTime(day, QTime(1, 0)).toSecsSinceEpoch();
        TickReport r;
        for (qint64 e = one + from; e <= one + to; ++e)
            r = engine.tick(QDateTime::fromSecsSinceEpoch(e).addMSecs(7), {true, false});
        QCOMPARE(r.upcoming.has_value(), !kind.isEmpty());
        if (r.upcoming) {
            QCOMPARE(bellName(r.upcoming->kind), kind);
            QCOMPARE(r.upcoming->due.toSecsSinceEpoch(), one + due);
        }
    }

    void firstOccurrence()
    {
        const QDateTime cest(QDate(2026, 10, 25), QTime(2, 15));   // Qt takes the first pass
        const QDateTime cet = QDateTime::fromSecsSinceEpoch(cest.toSecsSinceEpoch() + 3600);
        QCOMPARE(cet.time(), QTime(2, 15));
        QCOMPARE(BellEngine::firstOccurrence(cet), cest.toSecsSinceEpoch());
        QCOMPARE(BellEngine::firstOccurrence(cest), cest.toSecsSinceEpoch());
        const QDateTime after = QDateTime(QDate(2026, 10, 25), QTime(3, 0));
        QCOMPARE(BellEngine::firstOccurrence(after), after.toSecsSinceEpoch());
    }

    // A special day on the autumn change keeps the rules: the bells of its row in the repeated
    // hour ring once; on a quiet day none sounds, and each is journalled once.
    void specialDays_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("plays");
        QTest::addColumn<QStringList>("quiet");
        QTest::newRow("схема") << int(DayKind::Scheme) << QStringList{"play begin", "play end"} << QStringList{};
        QTest::newRow("как понедельник") << int(DayKind::AsWeekday) << QStringList{"play begin", "play end"} << QStringList{};
        QTest::newRow("тихо") << int(DayKind::Quiet) << QStringList{} << QStringList{"begin 02:15", "end 02:40"};
    }
    void specialDays()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, plays);
        QFETCH(QStringList, quiet);
        const QDate autumn(2026, 10, 25);   // a Sunday
        // The usual scheme rings the lesson on Mondays only, and on Sundays when the day is quiet.
        Night night({});
        night.scheme.bellTable = kind == int(DayKind::Quiet) ? zvtest::bellTableOf({{}, {}, {}, {}, {}, {}, {"2:15-2:40"}})
                                                             : zvtest::bellTableOf({{"2:15-2:40"}});
        DayPlan plan{autumn, {DayKind(kind), {}, autumn.dayOfWeek(), {}, DayOrigin::SpecialDaysFile}, {}};
        if (plan.ringing.kind == DayKind::Scheme) {
            plan.ringing.scheme = "Другая";
            plan.bellTable = zvtest::bellTableOf({{}, {}, {}, {}, {}, {}, {"2:15-2:40"}});
        }
        if (plan.ringing.kind == DayKind::AsWeekday)
            plan.ringing.weekday = 1;
        night.scheme.dayPlans = {plan};
        zvtest::RecordingSound sound;
        BellEngine engine(night.scheme, {});
        engine.setSound(&sound);
        QStringList quietBells;
        const qint64 start = QDateTime(autumn, QTime(1, 0)).toSecsSinceEpoch();
        const qint64 end = QDateTime(autumn, QTime(5, 0)).toSecsSinceEpoch();
        for (qint64 e = start; e <= end; ++e) {
            const TickReport r = engine.tick(QDateTime::fromSecsSinceEpoch(e).addMSecs(7), {true, false});
            for (const UpcomingBell &b : r.quietBells)
                quietBells << bellName(b.kind) + b.due.toString(" HH:mm");
            // Nothing is prepared for a quiet day's bells.
            if (plan.ringing.kind == DayKind::Quiet)
                QVERIFY(!r.upcoming);
        }
        QCOMPARE(sound.plays(), plays);
        QCOMPARE(quietBells, quiet);
    }
};

QTEST_GUILESS_MAIN(TstDst)
#include "tst_dst.moc"
