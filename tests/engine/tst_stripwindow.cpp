/*
 * Drives the strip window, its tray menu and its arrows inside a complete application rig, and
 * reads the results from the strip text, the shared state and the widgets' geometry. Every test
 * builds its own rig, so nothing carries over from one to the next. Tests that need schemes write
 * the folder's files first and then call start(), which loads them; tests of the bare window leave
 * start() out. Ticks are not waited for: the tests call the timer handlers themselves, with the
 * rig's clock set where the time of day matters.
 */
#include "common/apprig.h"
#include "sidepanel/placementroutine.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QTreeView>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QtTest>

using namespace zv;
using zvtest::AppRig;

namespace {
// A local school with three schemes that differ in their first lesson.
void threeSchemes(AppRig &rig)
{
    // The first lessons start at different hours, so start(1, 1) alone tells which scheme is
    // loaded.
    rig.folder.scheme("A", {"8:00-8:45"});
    rig.folder.scheme("B", {"9:00-9:45"});
    rig.folder.scheme("C", {"10:00-10:45"});
    // The order here gives the scheme numbers, counted from 1: A is 1, B is 2, C is 3.
    rig.folder.list({"A", "B", "C"});
    rig.settings(zvtest::localSettings());
    rig.start();
}
} // namespace

class TstStripWindow : public QObject {
    Q_OBJECT
private slots:
    void asCreated()
    {
        AppRig rig;
        StripWindow &w = *rig.form1;
        QCOMPARE(w.windowTitle(), QString("Информер \" Кварелла\" v. 1.0.5"));
        QCOMPARE(w.size(), QSize(302, 36));
        QVERIFY(w.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(w.windowFlags() & Qt::WindowStaysOnTopHint);
        // Qt::Tool shares bits with the other window types, so a plain "&" would also be true for
        // a popup. The type has to be masked out and compared whole.
        QCOMPARE(w.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
        QVERIFY(w.windowFlags() & Qt::WindowDoesNotAcceptFocus);   // the user's typing goes on
        QVERIFY(w.testAttribute(Qt::WA_ShowWithoutActivating));
        QVERIFY(w.testAttribute(Qt::WA_TranslucentBackground));
        QCOMPARE(w.stripText(), QString("Перейдите в настройки"));
        QCOMPARE(w.textColour(), StripWindow::kWhite);
        for (QLabel *l : {w.Image1, w.Image2, w.Image3, w.Image4})
            QVERIFY(l->isHidden());
        // Minus its own size: the bottom right corner ends at the screen's origin, so the strip
        // lies just outside until it is placed.
        QCOMPARE(w.pos(), QPoint(-302, -36));
        // Holds before start(), which this test never calls.
        QCOMPARE(rig.shared.start_prog, 1);
        QCOMPARE(w.TrayIcon1->toolTip(), QString("Кварелла"));
    }

    // The clock warning and the stored-copy note share the tooltip: clearing one keeps the other.
    void trayNotesKeepEachOther()
    {
        AppRig rig;
        StripWindow &w = *rig.form1;
        w.setTrayNote("clock", "Часы");
        w.setTrayNote("stored copy", "Копия");
        QCOMPARE(w.TrayIcon1->toolTip(), QString("Кварелла\nЧасы\nКопия"));
        // An empty text takes the note away together with its line break, leaving no blank line in
        // the tooltip.
        w.setTrayNote("stored copy", {});
        QCOMPARE(w.TrayIcon1->toolTip(), QString("Кварелла\nЧасы"));
        w.setTrayNote("clock", {});
        QCOMPARE(w.TrayIcon1->toolTip(), QString("Кварелла"));
    }

    void trayMenu()
    {
        AppRig rig;
        QStringList captions;
        for (QAction *a : rig.form1->PopupMenu1->actions())
            captions << a->text();
        QCOMPARE(captions, QStringList({"Звонки", "Расписание уроков", "Меню", "О программе", "Выход"}));
        QStringList sub;
        for (QAction *a : rig.form1->N4->menu()->actions())
            sub << a->text();
        QCOMPARE(sub, QStringList({"Настройки", "Обновить", "Подать звонок", "Остановить звук"}));
        QStringList byHand;
        // Entry 2 of the submenu is "Подать звонок", which has a menu of its own. The indexes used
        // below rest on the caption lists checked here, so a new entry shifts them.
        for (QAction *a : rig.form1->N4->menu()->actions()[2]->menu()->actions())
            byHand << a->text();
        QCOMPARE(byHand, QStringList({"Начало урока", "Перемена", "Окончание уроков"}));
        // The spies come before the triggers because they record only what is emitted after they
        // are made. trigger() emits at once, so no waiting is needed.
        QSignalSpy handBell(rig.form1.get(), &StripWindow::handBellClicked);
        QSignalSpy stopSound(rig.form1.get(), &StripWindow::stopSoundClicked);
        rig.form1->N4->menu()->actions()[2]->menu()->actions()[1]->trigger();
        rig.form1->N4->menu()->actions()[3]->trigger();
        QCOMPARE(handBell.size(), 1);
        // The second bell by hand, "Перемена", sends its kind as a word in the signal's first
        // argument and not as the caption.
        QCOMPARE(handBell[0][0].toString(), QString("peremena"));
        QCOMPARE(stopSound.size(), 1);
        for (QAction *a : {rig.form1->N4, rig.form1->N2, rig.form1->N5, rig.form1->N3, rig.form1->N6, rig.form1->N1})
            QVERIFY(!a->icon().isNull());
        rig.start();   // local: the timetable and the menu are greyed out
        QVERIFY(!rig.form1->N3->isEnabled());
        QVERIFY(!rig.form1->N6->isEnabled());
    }

    void settingsFromTheMenu()
    {
        AppRig rig;
        rig.start();
        // Hidden first, so that its being visible afterwards can only come from the menu command.
        rig.form3->sGroupBox2->hide();
        rig.form1->N2->trigger();
        QVERIFY(rig.form3->isVisible());
        QVERIFY(rig.form3->sGroupBox2->isVisible());
    }

    void refreshReloadsTheList()
    {
        AppRig rig;
        rig.start();
        // The folder is still empty at start-up. The files are written only after it, so the bells
        // checked below must come from the refresh.
        QCOMPARE(rig.form1->stripText(), QString("Список звонков пуст"));
        rig.folder.scheme("A", {"8:00-8:45"});
        rig.folder.list({"A"});
        rig.form1->N5->trigger();
        // The refresh also has to leave the tick running, or the freshly loaded bells would not
        // show on the strip.
        QVERIFY(rig.form1->Timer2.isEnabled());
        QCOMPARE(rig.shared.zvon.start(1, 1), QString("8:00"));
    }

    void popupState()
    {
        AppRig rig;
        // popup() returns at once, so the state can be read while the menu is open; exec() would
        // hold the test here.
        rig.form1->PopupMenu1->popup(QPoint(10, 10));
        QCOMPARE(rig.form1->popup1_stat, 1);
        QVERIFY(rig.form1->frontState().popupOpen);
        rig.form1->PopupMenu1->hide();
        // Closing the menu must reset the flag as well, not just choosing a command from it.
        QCOMPARE(rig.form1->popup1_stat, 0);
    }

    void rightClickOpensTheMenuWithoutATray()
    {
        AppRig rig;
        // The precondition of this test: with a tray present the strip need not offer the menu
        // itself.
        QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());   // offscreen has none
        rig.form1->show();
        QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(5, 5), rig.form1->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(rig.form1.get(), &e);
        QVERIFY(rig.form1->PopupMenu1->isVisible());
        rig.form1->PopupMenu1->hide();
    }

    // Clicks elsewhere go through to the taskbar under the strip. Offscreen has no tray, so the text
    // (right click: the menu) takes clicks too.
    void clicksTakenByArrowsAndText()
    {
        AppRig rig;
        StripWindow &w = *rig.form1;
        const QRegion text(w.Label1->geometry());
        // The arrows are hidden in a new window, so only the label takes clicks.
        QCOMPARE(w.inputRegion(), text);
        w.showArrows();
        // With white text the outer pair is shown, Image1 and Image2. The right one starts at 302
        // - 15 = 287.
        QCOMPARE(w.inputRegion(), text + w.Image1->geometry() + w.Image2->geometry());
        QCOMPARE(w.Image2->geometry(), QRect(287, 0, 15, 36));
        w.setTextColour(StripWindow::kNearBlack);
        w.showArrows();
        // With dark text the other pair is shown, one arrow's width further in: from 15 on the
        // left, and from 302 - 30 = 272 on the right. The outer pair no longer takes clicks.
        QCOMPARE(w.inputRegion(), text + QRect(15, 0, 15, 36) + QRect(272, 0, 15, 36));
        // A wider strip with the arrows at its new edges: the clickable places follow them.
        w.setFixedSize(402, 36);
        // The same place in the wider strip: 402 - 30 = 372. The point at x = 280 lay in the old
        // rectangle, 272 to 286, and must be free now, so the region has to follow the arrow's
        // current geometry.
        w.Image4->move(372, 0);
        QVERIFY(w.inputRegion().contains(QRect(372, 0, 15, 36)));
        QVERIFY(!w.inputRegion().contains(QPoint(280, 18)));
        w.hideArrows();
        QCOMPARE(w.inputRegion(), text);
    }

    void arrows_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<bool>("left");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("start");
        // The numbers run from 1 to 3, so a step left from 1 gives 3 and a step right from 3 gives
        // 1.
        QTest::newRow("left from the first wraps to the last") << 1 << true << 3 << "10:00";
        QTest::newRow("right from the last wraps to the first") << 3 << false << 1 << "8:00";
        QTest::newRow("right") << 1 << false << 2 << "9:00";
        QTest::newRow("left") << 2 << true << 1 << "8:00";
    }
    void arrows()
    {
        QFETCH(int, from);
        QFETCH(bool, left);
        QFETCH(int, to);
        QFETCH(QString, start);
        AppRig rig;
        threeSchemes(rig);
        rig.shared.shem_num = from;
        QTest::mouseClick(left ? rig.form1->Image1 : rig.form1->Image2, Qt::LeftButton);
        QCOMPARE(rig.shared.shem_num, to);
        QCOMPARE(rig.shared.zvon.start(1, 1), start);
        // The arrows change the scheme in use but must not move the selection in the settings
        // list, which stays on the first row.
        QCOMPARE(rig.form3->sListView2->currentIndex().row(), 0);   // the settings' selection stays
        // Seven o'clock is before the first lesson of all three schemes, so the hour favours none
        // of them.
        rig.now = QDateTime(QDate(2026, 12, 14), QTime(7, 0));
        rig.form1->Timer2Timer(rig.now);
        // The strip's first line is the scheme's name. For scheme 3, mid(2, 1) of "ABC" gives "C".
        QCOMPARE(rig.form1->stripText().section("\r\n", 0, 0), QString("ABC").mid(to - 1, 1));
    }

    void arrowsDoNothingOnAnEmptyList()
    {
        AppRig rig;
        rig.start();
        rig.form1->Image1Click();
        rig.form1->Image2Click();
        // Stepping left from 1 goes to the last scheme, which in an empty list would be number 0.
        // The number has to stay at 1.
        QCOMPARE(rig.shared.shem_num, 1);
    }

    void tickBringsTheStripBack()
    {
        AppRig rig;
        threeSchemes(rig);
        // Hidden by hand, so that only the tick can have shown it again.
        rig.form1->hide();
        rig.form1->Timer2Timer(rig.now);
        QVERIFY(rig.form1->isVisible());
        QCOMPARE(rig.form1->stripText(), QString("A\r\nУроки закончились."));
    }

    void tickKeepsTheStripBehindTheSettings()
    {
        AppRig rig;
        threeSchemes(rig);
        // Differs from the test above only in the open settings window, which is what stops the
        // tick from showing the strip.
        rig.form3->openSettings();
        rig.form1->hide();
        rig.form1->Timer2Timer(rig.now);
        QVERIFY(rig.form1->isHidden());
        QCOMPARE(rig.form1->stripText(), QString("A\r\nУроки закончились."));   // the text still moves on
    }

    // The longest texts the strip shows are never cut, and the arrows stay at its edges.
    void longTextsAreWhole_data()
    {
        QTest::addColumn<QTime>("now");
        QTest::addColumn<QString>("expected");
        // From 9:00:30 to 10:55 is 114 and a half minutes; the strip drops the half.
        QTest::newRow("a break before lesson 10, 114 minutes away") << QTime(9, 0, 30) << "10 урок через 114 мин. в 10:55";
        // After the last lesson, which ends at 11:40. Only the closing words are looked for, since
        // they are what a cut text would lose.
        QTest::newRow("a long text from spisok.ini") << QTime(13, 0, 0) << "до свидания";
    }
    void longTextsAreWhole()
    {
        QFETCH(QTime, now);
        QFETCH(QString, expected);
        AppRig rig;
        QStringList lessons;
        // Nine lessons of 15 minutes, one every 20 minutes: 6:00-6:15, 6:20-6:35 and so on to
        // 8:40-8:55. The two-digit tenth lesson then follows after a long break.
        for (int r = 0; r < 9; ++r)
            lessons << QTime(6, 0).addSecs(r * 20 * 60).toString("H:mm") + "-"
                           + QTime(6, 15).addSecs(r * 20 * 60).toString("H:mm");
        lessons << "10:55-11:40";
        rig.folder.scheme("Расписание на сокращённый день", lessons);
        // Written directly because the first line, the text for after the lessons, matters here.
        // The scheme's name follows the second "---".
        QVERIFY(writeAnsiLines(rig.folder.file("local/spisok.ini"),
                               {"Уроки на сегодня закончились, всем спасибо и до свидания", "", "---", "", "", "---",
                                "Расписание на сокращённый день"})
                    .isEmpty());
        rig.settings(zvtest::localSettings());
        rig.start();
        rig.now = QDateTime(QDate(2026, 12, 14), now);
        rig.form1->Timer2Timer(rig.now);
        StripWindow &w = *rig.form1;
        QVERIFY2(w.stripText().contains(expected), qPrintable(w.stripText()));
        const QFontMetrics fm(w.Label1->font());
        // Measured line by line, since horizontalAdvance() knows nothing of line breaks and would
        // add the lines up.
        for (const QString &line : w.Label1->text().split('\n'))
            QVERIFY2(fm.horizontalAdvance(line) <= w.Label1->contentsRect().width(), qPrintable(line));
        QVERIFY(w.width() > 302);
        QCOMPARE(w.Image1->x(), 0);
        // QRect::right() is the last column inside, x + width - 1, so an arrow at the edge ends at
        // width() - 1. In the designed strip that is 287 + 15 - 1 = 301.
        QCOMPARE(w.Image2->geometry().right(), w.width() - 1);
        QCOMPARE(w.Image4->geometry().right(), w.Image2->x() - 1);
        QVERIFY(w.Label1->x() >= w.Image3->geometry().right() && w.Label1->geometry().right() < w.Image4->x());
        // Back to a short text: the designed width.
        w.setStripText("Идет 3 урок.\r\nДо конца 13 мин. в 10:45");
        // Growing is not one-way: a short text brings back the designed width, and the right arrow
        // moves back with it.
        QCOMPARE(w.width(), 302);
        QCOMPARE(w.Image2->x(), 287);
    }

    void placementPutsTheStripOnTheBottomEdge()
    {
        AppRig rig;
        threeSchemes(rig);
        PlacementRoutine placement(rig.form1.get());
        rig.form1->hide();
        placement.Timer3Timer();
        const QScreen *screen = QGuiApplication::primaryScreen();
        // The height is that of the whole virtual desktop, the width that of the primary screen
        // alone.
        QCOMPARE(rig.form1->pos(), stripPosition(screen->virtualGeometry().height(), screen->geometry().width(), QSize(302, 36)));
        // bottom() is the last row inside, hence the + 1. On a desktop 800 high the strip starts
        // at 764, bottom() is 799 and the sum is 800.
        QCOMPARE(rig.form1->geometry().bottom() + 1, screen->virtualGeometry().height());
        QVERIFY(rig.form1->isVisible());
        // With the box unticked the same handler leaves a hidden strip hidden. The strip is hidden
        // before both calls, so its state afterwards is the handler's doing.
        rig.form3->CheckBox2->setChecked(false);
        rig.form1->hide();
        placement.Timer3Timer();
        QVERIFY(rig.form1->isHidden());
    }
};

QTEST_MAIN(TstStripWindow)
#include "tst_stripwindow.moc"
