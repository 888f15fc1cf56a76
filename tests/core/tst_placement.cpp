/*
 * Checks the arithmetic that places windows on the desktop and the rules for which of them may
 * come to the front. Each test runs over a table of rows, and each row gives the inputs and the
 * result worked out by hand. The numbers cover rounding to even, the strip on the bottom edge,
 * centring a framed window in an area, and shrinking one that does not fit. The functions take
 * plain sizes, rectangles and flags, so no window or screen is needed.
 */
#include "core/placement.h"

#include <QtTest>

using namespace zv;

class TstPlacement : public QObject {
    Q_OBJECT
private slots:
    void halves_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("half");
        QTest::newRow("1365 / 2 = 682.5 -> 682") << 1365 << 682;
        QTest::newRow("303 / 2 = 151.5 -> 152") << 303 << 152;
        QTest::newRow("1366 exact") << 1366 << 683;
        // A half goes to the even neighbour: 0.5 to 0, 1.5 to 2, 2.5 to 2. Plain integer division
        // would give 1 for 3 / 2.
        QTest::newRow("1 / 2 -> 0") << 1 << 0;
        QTest::newRow("3 / 2 -> 2") << 3 << 2;
        QTest::newRow("5 / 2 -> 2") << 5 << 2;
        // -1.5 lies between -2 and -1, and -2 is the even one. Integer division would cut it to
        // -1.
        QTest::newRow("-3 / 2 -> -2") << -3 << -2;
    }
    void halves()
    {
        QFETCH(int, n);
        QFETCH(int, half);
        QCOMPARE(halfToEven(n), half);
    }

    void stripOnTheBottomEdge_data()
    {
        QTest::addColumn<int>("desktopHeight");
        QTest::addColumn<int>("screenWidth");
        QTest::addColumn<QSize>("strip");
        QTest::addColumn<QPoint>("pos");
        // The two halves are rounded separately: 682 - 152 = 530. Halving the difference, (1365 -
        // 303) / 2, would give 531. The top is 768 - 36 = 732.
        QTest::newRow("odd widths") << 768 << 1365 << QSize(303, 36) << QPoint(530, 732);
        QTest::newRow("1366 x 768") << 768 << 1366 << QSize(302, 36) << QPoint(532, 732);
        // The height is that of the whole desktop, the width that of one screen: 960 - 151 = 809
        // across and 1848 - 36 = 1812 down.
        QTest::newRow("two monitors stacked") << 1848 << 1920 << QSize(302, 36) << QPoint(809, 1812);
    }
    void stripOnTheBottomEdge()
    {
        QFETCH(int, desktopHeight);
        QFETCH(int, screenWidth);
        QFETCH(QSize, strip);
        QFETCH(QPoint, pos);
        QCOMPARE(stripPosition(desktopHeight, screenWidth, strip), pos);
    }

    void windowInsideTheArea_data()
    {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<QPoint>("topLeft");
        // 890 x 710 plus openbox's frame (1, 1, 20, 1) above tint2's 30 px panel at 1366 x 768.
        QTest::newRow("settings over a bottom panel") << QRect(0, 0, 1366, 738) << QSize(892, 732) << QPoint(237, 3);
        QTest::newRow("panel at the top") << QRect(0, 30, 1366, 738) << QSize(892, 732) << QPoint(237, 33);
        QTest::newRow("exactly the area") << QRect(0, 0, 800, 600) << QSize(800, 600) << QPoint(0, 0);
        // The spare room is 473 by 5, whose halves 236.5 and 2.5 become 236 and 2.
        QTest::newRow("odd room rounds down") << QRect(0, 0, 1365, 737) << QSize(892, 732) << QPoint(236, 2);
        // Centring would put the top at -16. It is held at the area's edge, and the overflow goes
        // off the bottom; the width still fits and is centred.
        QTest::newRow("taller than the area: title bar stays in") << QRect(0, 0, 1024, 700) << QSize(892, 732)
                                                                  << QPoint(66, 0);
        QTest::newRow("larger both ways") << QRect(0, 24, 800, 576) << QSize(892, 732) << QPoint(0, 24);
        // The area's own corner is added: 1366 + (1920 - 892) / 2 = 1880.
        QTest::newRow("area of a screen on the right") << QRect(1366, 0, 1920, 1050) << QSize(892, 732)
                                                       << QPoint(1880, 159);
    }
    void windowInsideTheArea()
    {
        QFETCH(QRect, area);
        QFETCH(QSize, frame);
        QFETCH(QPoint, topLeft);
        QCOMPARE(fitInside(area, frame), topLeft);
    }

    // The settings window on small or scaled desktops: designed 890 x 710, openbox's frame.
    void windowFits_data()
    {
        QTest::addColumn<QSize>("designed");
        QTest::addColumn<QSize>("available");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("1366 x 768 less a 30 px panel") << QSize(890, 710) << QSize(1366, 738) << QSize(890, 710) << false;
        QTest::newRow("exactly the room") << QSize(890, 710) << QSize(892, 732) << QSize(890, 710) << false;
        // The frame takes 22 px of the height, leaving 731 - 22 = 709 for 710. The window gets
        // that height and a scroll bar, and grows by the bar's 15 px to 905 so that the content
        // keeps its full width.
        QTest::newRow("one pixel short: a vertical bar, wider by it") << QSize(890, 710) << QSize(1280, 731)
                                                                   << QSize(905, 709) << true;
        QTest::newRow("1280 x 720 less a panel") << QSize(890, 710) << QSize(1280, 690) << QSize(905, 668) << true;
        QTest::newRow("scale 1.5 on 1366 x 768") << QSize(890, 710) << QSize(910, 492) << QSize(905, 470) << true;
        QTest::newRow("narrow and short: both bars") << QSize(890, 710) << QSize(800, 600) << QSize(798, 578) << true;
        // 890 alone would fit in 900 - 2 = 898, but 905 with the vertical bar does not, so the
        // width is cut to the room as well.
        QTest::newRow("the vertical bar makes it too wide") << QSize(890, 710) << QSize(900, 600) << QSize(898, 578)
                                                            << true;
        QTest::newRow("schedule only fits") << QSize(890, 411) << QSize(910, 492) << QSize(890, 411) << false;
        // The room is only 198 x 78. The least size of 320 x 240 wins, even though the window then
        // reaches beyond the desktop.
        QTest::newRow("a tiny desktop keeps a usable window") << QSize(890, 710) << QSize(200, 100)
                                                              << QSize(320, 240) << true;
    }
    void windowFits()
    {
        QFETCH(QSize, designed);
        QFETCH(QSize, available);
        QFETCH(QSize, size);
        QFETCH(bool, scrolls);
        // Left, top, right and bottom of the frame, so 2 px across and 22 px down, then the
        // thickness of a scroll bar. The sizes in the table are without the frame.
        const WindowFit fit = fitWindow(designed, available, QMargins(1, 21, 1, 1), 15);
        QCOMPARE(fit.size, size);
        QCOMPARE(fit.scrolls, scrolls);
    }

    void comesForward_data()
    {
        QTest::addColumn<bool>("settings");
        QTest::addColumn<bool>("viewer");
        QTest::addColumn<bool>("popup");
        QTest::addColumn<bool>("option");
        QTest::addColumn<bool>("tray");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<bool>("viewerForward");
        // The strip comes forward when nothing is open and either the option is on or there is no
        // tray.
        QTest::newRow("nothing in the way") << false << false << false << true << true << true << false;
        QTest::newRow("option off") << false << false << false << false << true << false << false;
        // Without a tray the strip's text is the only way back to the menu.
        QTest::newRow("option off, no tray") << false << false << false << false << false << true << false;
        // The missing tray makes up for the option being off, but not for an open window.
        QTest::newRow("no tray, settings open") << true << false << false << false << false << false << false;
        QTest::newRow("settings open") << true << false << false << true << true << false << false;
        // An open viewer holds the strip back and comes forward in its place, unless a menu is
        // open: then neither does, as in the last row.
        QTest::newRow("viewer open") << false << true << false << true << true << false << true;
        QTest::newRow("tray menu open") << false << false << true << true << true << false << false;
        QTest::newRow("viewer open, tray menu open") << false << true << true << true << true << false << false;
    }
    void comesForward()
    {
        QFETCH(bool, settings);
        QFETCH(bool, viewer);
        QFETCH(bool, popup);
        QFETCH(bool, option);
        QFETCH(bool, tray);
        QFETCH(bool, forward);
        QFETCH(bool, viewerForward);
        // The flags go in by position and are all bool, so their order must match the fields; a
        // swap would still compile.
        QCOMPARE(stripMayComeForward({settings, viewer, popup, option, tray}), forward);
        QCOMPARE(viewerComesForward({settings, viewer, popup, option, tray}), viewerForward);
    }
};

QTEST_GUILESS_MAIN(TstPlacement)
#include "tst_placement.moc"
