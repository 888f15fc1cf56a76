/*
 * Feeds made-up pairs of wall and steady clock readings to judgeClock and checks both halves of
 * the verdict, the unsynchronized flag and the jump in seconds. A ClockWatch is then driven
 * through a run of such readings while signal spies count what it tells; the counts add up from
 * step to step, so the order of the steps matters. The last test takes two readings of the real
 * system clock and expects no jump between them.
 */
#include "core/clocksanity.h"

#include <QSignalSpy>
#include <QtTest>

using namespace zv;

namespace {
const qint64 kNoon = QDateTime(QDate(2026, 12, 14), QTime(12, 0)).toMSecsSinceEpoch();

ClockReading reading(qint64 wallMs, qint64 steadyMs, std::optional<bool> synced)
{
    return {wallMs, steadyMs, synced};
}
} // namespace

Q_DECLARE_METATYPE(std::optional<ClockReading>)
Q_DECLARE_METATYPE(ClockReading)
Q_DECLARE_METATYPE(ClockVerdict)

class TstClockSanity : public QObject {
    Q_OBJECT
private slots:
    void decision_data()
    {
        QTest::addColumn<std::optional<ClockReading>>("previous");
        QTest::addColumn<ClockReading>("now");
        QTest::addColumn<ClockVerdict>("verdict");
        const std::optional<bool> unknown;
        // A row with a steady time of 1010000 comes 10 s after this reading, so a wall clock that
        // was left alone shows kNoon + 10000; whatever it shows beyond that is the jump.
        const ClockReading before = reading(kNoon, 1000000, true);
        QTest::newRow("synchronized") << std::optional(before) << reading(kNoon + 10000, 1010000, true) << ClockVerdict{};
        QTest::newRow("unsynchronized") << std::optional(before) << reading(kNoon + 10000, 1010000, false)
                                        << ClockVerdict{true, 0};
        // An unknown state raises no flag; it takes an explicit false.
        QTest::newRow("no information") << std::optional(before) << reading(kNoon + 10000, 1010000, unknown)
                                        << ClockVerdict{};
        QTest::newRow("first reading, no information")
            << std::optional<ClockReading>() << reading(kNoon, 5, unknown) << ClockVerdict{};
        QTest::newRow("jump forward") << std::optional(before) << reading(kNoon + 10000 + 300000, 1010000, true)
                                      << ClockVerdict{false, 300};
        QTest::newRow("jump back") << std::optional(before) << reading(kNoon + 10000 - 3600000, 1010000, true)
                                   << ClockVerdict{false, -3600};
        // The wall clock went back 120 s while 10 s passed, hence -130. One verdict carries both
        // troubles.
        QTest::newRow("jump back while unsynchronized")
            << std::optional(before) << reading(kNoon - 120000, 1010000, false) << ClockVerdict{true, -130};
        // The wall clock moved 70 s in 10 s of steady time; a difference of 60 s still reports 0.
        QTest::newRow("a minute of drift is no jump") << std::optional(before) << reading(kNoon + 70000, 1010000, true)
                                                      << ClockVerdict{};
        // Both clocks moved 900 s. A long gap between readings is no jump, because the clocks are
        // compared with each other.
        QTest::newRow("stalled timer, clocks agree") << std::optional(before)
                                                     << reading(kNoon + 900000, 1900000, true) << ClockVerdict{};
    }
    void decision()
    {
        QFETCH(std::optional<ClockReading>, previous);
        QFETCH(ClockReading, now);
        QFETCH(ClockVerdict, verdict);
        const ClockVerdict v = judgeClock(previous, now);
        QCOMPARE(v.unsynchronized, verdict.unsynchronized);
        QCOMPARE(v.jumpSeconds, verdict.jumpSeconds);
    }

    // Each trouble is told once when it begins; the warning lasts while it holds.
    void watchTellsOnce()
    {
        ClockWatch watch([] { return ClockReading{}; });
        QSignalSpy trouble(&watch, &ClockWatch::trouble);
        QSignalSpy changed(&watch, &ClockWatch::warningChanged);
        qint64 steady = 0, wall = kNoon;
        // wallExtraMs is the jump itself. It stays in wall for the later steps, so one call makes
        // one jump and the next step(0, ...) is an ordinary reading.
        const auto step = [&](qint64 wallExtraMs, std::optional<bool> synced) {
            steady += 10000;
            wall += 10000 + wallExtraMs;
            watch.check({wall, steady, synced});
        };
        step(0, true);
        step(0, true);
        QCOMPARE(trouble.count(), 0);
        QVERIFY(watch.warning().isEmpty());

        step(0, false);
        step(0, false);
        step(0, false);
        QCOMPARE(trouble.count(), 1);
        QCOMPARE(watch.warning(), unsynchronizedText());

        step(0, true);
        QVERIFY(watch.warning().isEmpty());
        // One change when the warning appeared and one when it went; the repeated unsynchronized
        // readings added none.
        QCOMPARE(changed.count(), 2);

        step(-600000, true);   // set back by ten minutes
        QCOMPARE(trouble.count(), 2);
        QCOMPARE(trouble.last().at(0).toString(), watch.warning());
        QVERIFY2(watch.warning().contains("назад на 10 мин."), qPrintable(watch.warning()));
        for (int i = 0; i < 300; ++i)   // fifty minutes later it is still shown
            step(0, true);
        QVERIFY(!watch.warning().isEmpty());
        // Another 1000 s make about 67 minutes since the jump. The two checks pin the warning's
        // lifetime between 50 and 67 minutes, not exactly.
        for (int i = 0; i < 100; ++i)
            step(0, true);
        QVERIFY(watch.warning().isEmpty());
        QCOMPARE(trouble.count(), 2);
    }

    void systemReadingIsPlausible()
    {
        const ClockReading a = readSystemClock();
        QVERIFY(qAbs(a.wallMs - QDateTime::currentMSecsSinceEpoch()) < 5000);
        QTest::qWait(50);
        const ClockReading b = readSystemClock();
        QVERIFY(b.steadyMs >= a.steadyMs + 40);
        QCOMPARE(judgeClock(a, b).jumpSeconds, 0);
    }
};

QTEST_GUILESS_MAIN(TstClockSanity)
#include "tst_clocksanity.moc"
