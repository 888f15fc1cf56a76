// The side panel's sliding, tick by tick, without a display.
#include "core/sidepanelmotion.h"

#include <QtTest>

using zv::SidePanelMotion;

namespace {
struct Frame {
    // frame() fills these by position, so their order has to match its initializer: three offsets,
    // the width, then the phase.
    int o1, o2, o3, width, phase;
};
Frame frame(const SidePanelMotion &m) { return {m.offset(0), m.offset(1), m.offset(2), m.width(), m.phase()}; }
QString show(const Frame &f)
{
    // Frame has no comparison operator, so the tests compare this text instead, and a failing tick
    // prints all five values at once.
    return QStringLiteral("offsets %1 %2 %3, width %4, mov %5").arg(f.o1).arg(f.o2).arg(f.o3).arg(f.width).arg(f.phase);
}
// Runs ticks and compares every frame after each.
void expectTicks(SidePanelMotion &m, const QList<Frame> &ticks)
{
    for (int i = 0; i < ticks.size(); ++i) {
        m.animationStep();
        const Frame got = frame(m), want = ticks[i];
        // QVERIFY2 returns from this helper alone, so after a mismatch the calling test goes on
        // with its next statement. The message counts ticks from 1.
        QVERIFY2(show(got) == show(want), qPrintable(QStringLiteral("tick %1: got %2, want %3")
                                                         .arg(i + 1).arg(show(got), show(want))));
    }
}
SidePanelMotion outPanel()
{
    SidePanelMotion m;
    m.hover();
    // Thirteen ticks make the full slide: on the last one the offsets settle at 97 and the phase
    // becomes 3, so tests that start here find the panel out and waiting.
    for (int i = 0; i < 13; ++i)
        m.animationStep();
    return m;
}
} // namespace

class TstSidePanelMotion : public QObject {
    Q_OBJECT
private slots:
    void slidesOutInThirteenTicks()
    {
        SidePanelMotion m;
        QCOMPARE(show(frame(m)), show({0, 0, 0, 105, 0}));
        QVERIFY(m.atRest());
        m.hover();
        QCOMPARE(m.phase(), 1);
        QCOMPARE(m.dx(), 1);
        QVERIFY(m.animating());
        // The pictures follow one another by 20 a tick. On tick 5 the first goes from 80 to 100
        // and the second leaves 0 in the same tick; on tick 9 the second hands over to the third
        // likewise. The width grows only with the first, 105 + 5 * 20 = 205. Tick 13 brings the
        // third to 100, after which all offsets and the width drop by 3.
        expectTicks(m, {{20, 0, 0, 125, 1},   {40, 0, 0, 145, 1},   {60, 0, 0, 165, 1},
                        {80, 0, 0, 185, 1},   {100, 20, 0, 205, 1}, {100, 40, 0, 205, 1},
                        {100, 60, 0, 205, 1}, {100, 80, 0, 205, 1}, {100, 100, 20, 205, 1},
                        {100, 100, 40, 205, 1}, {100, 100, 60, 205, 1}, {100, 100, 80, 205, 1},
                        {97, 97, 97, 202, 3}});
        QVERIFY(!m.animating());
        QVERIFY(m.stayingOut());
        QVERIFY(!m.atRest());
        // Out and waiting: more ticks or hovering change nothing.
        m.animationStep();
        m.hover();
        QCOMPARE(show(frame(m)), show({97, 97, 97, 202, 3}));
        QVERIFY(!m.animating());
    }

    void slidesInAfterTheStayOutTime()
    {
        SidePanelMotion m = outPanel();
        m.stayOutEnded();
        QCOMPARE(m.dx(), -1);
        QCOMPARE(m.phase(), 1);
        QVERIFY(m.animating());
        QVERIFY(!m.stayingOut());
        // Sliding in starts from 97, so five steps of 20 leave an offset at -3, not 0. The width
        // holds at 202 until the third picture moves, then shrinks with it to 122. The last tick
        // sets everything to the resting values, which removes the leftover -3.
        expectTicks(m, {{77, 97, 97, 202, 1}, {57, 97, 97, 202, 1}, {37, 97, 97, 202, 1},
                        {17, 97, 97, 202, 1}, {-3, 77, 97, 202, 1}, {-3, 57, 97, 202, 1},
                        {-3, 37, 97, 202, 1}, {-3, 17, 97, 202, 1}, {-3, -3, 77, 182, 1},
                        {-3, -3, 57, 162, 1}, {-3, -3, 37, 142, 1}, {-3, -3, 17, 122, 1},
                        {0, 0, 0, 105, 0}});
        QVERIFY(m.atRest());
        // Ready for the next hover.
        m.hover();
        QVERIFY(m.animating());
    }

    void clickInTheFirstTicksOfSlidingOut_data()
    {
        QTest::addColumn<int>("ticksOut");
        QTest::addColumn<QList<Frame>>("back");
        QTest::newRow("after 2 ticks") << 2 << QList<Frame>{{20, 0, 0, 145, 1}, {0, 0, 0, 105, 0}};
        QTest::newRow("after 6 ticks, the second picture moving")
            << 6 << QList<Frame>{{80, 40, 0, 205, 1}, {60, 40, 0, 205, 1}, {40, 40, 0, 205, 1}, {20, 40, 0, 205, 1},
                                 {0, 20, 0, 205, 1},  {0, 0, 0, 105, 0}};
        // Coming back takes as many ticks as went out, ten here. The third picture waits at 40
        // until the first two are in, and the width loses its first 20 only when the third moves.
        QTest::newRow("after 10 ticks, the third picture moving")
            << 10 << QList<Frame>{{80, 100, 40, 205, 1}, {60, 100, 40, 205, 1}, {40, 100, 40, 205, 1},
                                  {20, 100, 40, 205, 1}, {0, 80, 40, 205, 1},   {0, 60, 40, 205, 1},
                                  {0, 40, 40, 205, 1},   {0, 20, 40, 205, 1},   {0, 0, 20, 185, 1},
                                  {0, 0, 0, 105, 0}};
    }
    void clickInTheFirstTicksOfSlidingOut()
    {
        QFETCH(int, ticksOut);
        QFETCH(QList<Frame>, back);
        SidePanelMotion m;
        m.hover();
        for (int i = 0; i < ticksOut; ++i)
            m.animationStep();
        m.retract();
        expectTicks(m, back);
        QVERIFY(m.atRest());
        m.hover();
        QCOMPARE(m.phase(), 1);
        QCOMPARE(m.dx(), 1);
    }

    void hoveringWhileSlidingInDoesNotReverse()
    {
        SidePanelMotion m = outPanel();
        m.retract();
        // The six ticks here and the seven below add up to the thirteen of a full slide in, so a
        // hover on the way must neither turn the panel nor delay it.
        for (int i = 0; i < 6; ++i) {
            m.animationStep();
            m.hover();
            QCOMPARE(m.dx(), -1);
        }
        for (int i = 0; i < 7; ++i)
            m.animationStep();
        QCOMPARE(show(frame(m)), show({0, 0, 0, 105, 0}));
        QVERIFY(m.atRest());
    }

    void clickAtRestStaysAtRest()
    {
        SidePanelMotion m;
        m.retract();
        // retract() starts the animation even with nothing to slide in; it takes one tick to find
        // that out and come to rest.
        QVERIFY(m.animating());
        QVERIFY(!m.atRest());
        m.animationStep();
        QCOMPARE(show(frame(m)), show({0, 0, 0, 105, 0}));
        QVERIFY(m.atRest());
    }

    void clickWhileOutStopsTheStayOutTime()
    {
        SidePanelMotion m = outPanel();
        m.retract();
        QVERIFY(!m.stayingOut());
        QVERIFY(m.animating());
    }

    void restingPlace_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<QPoint>("place");
        // The heights fit (height - 340) / 2 in whole numbers: 768 gives 214, and 1025 gives 342
        // from 342.5. The x of -97 is the settled offset with its sign turned.
        QTest::newRow("768") << 768 << QPoint(-97, 214);
        QTest::newRow("1080") << 1080 << QPoint(-97, 370);
        QTest::newRow("odd 1025 rounds down") << 1025 << QPoint(-97, 342);
    }
    void restingPlace()
    {
        QFETCH(int, height);
        QFETCH(QPoint, place);
        QCOMPARE(SidePanelMotion::restingPlace(height), place);
    }
};

// The tests call animationStep() themselves, so no application object or event loop is needed.
QTEST_APPLESS_MAIN(TstSidePanelMotion)
#include "tst_sidepanelmotion.moc"
