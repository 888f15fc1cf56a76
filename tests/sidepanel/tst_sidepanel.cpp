// The side panel window over the program's other windows: option, hover, clicks, placement.
#include "common/apprig.h"
#include "sidepanel/sidepanel.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QScreen>
#include <QtTest>

using zv::SidePanel;
using zv::SidePanelMotion;

namespace {
QStringList withPanel(bool on)
{
    QStringList lines = zvtest::localSettings();
    lines[6] = on ? "1" : "0";
    return lines;
}
void hover(QWidget *w)
{
    // The event is sent straight to the widget with no button held, so the real pointer does not
    // matter. The point (44, 50) lies on the picture's badge, inside the panel's mask.
    QMouseEvent move(QEvent::MouseMove, QPointF(44, 50), w->mapToGlobal(QPointF(44, 50)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(w, &move);
}
// The resting place depends on the height of the whole screen, so it is worked out here and not
// written as fixed numbers.
QPoint restingPlace() { return SidePanelMotion::restingPlace(QGuiApplication::primaryScreen()->geometry().height()); }
} // namespace

class TstSidePanel : public QObject {
    Q_OBJECT
private slots:
    void visibleByTheOption()
    {
        zvtest::AppRig rig;
        rig.form3->sCheckBox1->setChecked(true);
        // Declared after the rig, so it is destroyed first, while the two windows it was given
        // still exist.
        SidePanel form4(rig.form1.get(), rig.form3.get());
        QVERIFY(form4.isVisible());   // at creation, by the option as it is then
        rig.settings(withPanel(false));
        rig.start();
        QVERIFY(!form4.isVisible());  // loading
        rig.form3->sCheckBox1->setChecked(true);
        QVERIFY(!form4.isVisible());  // ticking alone does nothing
        // The panel follows the option when the settings are saved or loaded, not when the box is
        // ticked. An empty result here means that nothing went wrong in saving.
        QVERIFY(rig.form3->SaveSetting().isEmpty());
        QVERIFY(form4.isVisible());   // saving
        rig.settings(withPanel(false));
        rig.form3->LoadSetting();
        QVERIFY(!form4.isVisible());
        // The routine runs whether the panel shows or not.
        QVERIFY(form4.placement.Timer3.isActive());
    }

    void hoverSlidesOutStaysAndComesBack()
    {
        zvtest::AppRig rig;
        rig.settings(withPanel(true));
        SidePanel form4(rig.form1.get(), rig.form3.get());
        rig.start();
        QVERIFY(form4.isVisible());
        QCOMPARE(form4.pos(), restingPlace());
        QCOMPARE(form4.size(), QSize(105, 300));
        hover(form4.sImage2);
        QVERIFY(form4.Timer1.isActive());
        QCOMPARE(form4.Timer1.interval(), 1);
        QTRY_COMPARE(form4.motion().mov(), int(SidePanelMotion::Out));
        // Fully out, the panel is 97 wider (105 + 97 = 202) and its pictures have moved right by
        // the same 97. They keep their size of 105 x 100, one below the other.
        QCOMPARE(form4.size(), QSize(202, 300));
        QCOMPARE(form4.sImage1->geometry(), QRect(97, 0, 105, 100));
        QCOMPARE(form4.sImage3->geometry(), QRect(97, 200, 105, 100));
        QVERIFY(!form4.Timer1.isActive());
        QVERIFY(form4.Timer2.isActive());
        QCOMPARE(form4.Timer2.interval(), 800);
        // Out: the routine leaves the panel where it is, hovering does not extend the time.
        form4.move(5, 5);
        // Called by hand so the test need not wait for the timer. The panel was moved to (5, 5) to
        // show whether the routine puts it back: not while it is out, but once it is at rest
        // again.
        form4.placement.Timer3Timer();
        QCOMPARE(form4.pos(), QPoint(5, 5));
        const int left = form4.Timer2.remainingTime();
        QTest::qWait(30);
        hover(form4.sImage1);
        // A restarted timer would be back near its full 800 ms. After the 30 ms wait, a smaller
        // remainder shows that it ran on.
        QVERIFY(form4.Timer2.remainingTime() < left);
        QTRY_COMPARE(form4.motion().mov(), int(SidePanelMotion::AtRest));
        QCOMPARE(form4.size(), QSize(105, 300));
        QCOMPARE(form4.sImage2->pos(), QPoint(0, 100));
        QVERIFY(!form4.Timer1.isActive());
        QVERIFY(!form4.Timer2.isActive());
        form4.placement.Timer3Timer();
        QCOMPARE(form4.pos(), restingPlace());
    }

    void mouseGoesThroughWhereNoPictureIs()
    {
        zvtest::AppRig rig;
        SidePanel form4(rig.form1.get(), rig.form3.get());
        // The mask limits the window to the pictures' shapes. Points outside it pass the mouse on
        // to whatever lies behind the panel.
        const QRegion mask = form4.mask();
        QVERIFY(mask.contains(QPoint(44, 50)));     // the badge
        QVERIFY(mask.contains(QPoint(100, 250)));   // the tab that shows at rest
        QVERIFY(!mask.contains(QPoint(1, 3)));      // beside the badge
        QVERIFY(!mask.contains(QPoint(87, 150)));   // between badge and tab
        form4.sImage1MouseMove();
        // The steps are called directly and the event loop does not run in between, so exactly 13
        // are made. They bring the pictures to their offset of 97: the badge point 44 is now at
        // 141.
        for (int i = 0; i < 13; ++i)
            form4.Timer1Timer();
        QVERIFY(form4.mask().contains(QPoint(97 + 44, 250)));
        QVERIFY(!form4.mask().contains(QPoint(44, 250)));   // where the pictures were
    }

    void viewerClicks_data()
    {
        QTest::addColumn<int>("picture");
        QTest::addColumn<bool>("itemEnabled");
        QTest::newRow("timetable, local mode") << 1 << false;
        QTest::newRow("timetable, server mode") << 1 << true;
        QTest::newRow("menu, local mode") << 2 << false;
        QTest::newRow("menu, server mode") << 2 << true;
    }
    void viewerClicks()
    {
        QFETCH(int, picture);
        QFETCH(bool, itemEnabled);
        zvtest::AppRig rig;
        SidePanel form4(rig.form1.get(), rig.form3.get());
        QAction *item = picture == 1 ? rig.form1->N3 : rig.form1->N6;
        // A disabled QAction does not emit triggered(), so the item's own state decides whether
        // the click has an effect.
        item->setEnabled(itemEnabled);
        QSignalSpy triggered(item, &QAction::triggered);
        form4.sImage1MouseMove();
        // Three steps leave the panel part of the way out, so the click comes while it is still
        // moving.
        for (int i = 0; i < 3; ++i)
            form4.Timer1Timer();
        QTest::mouseClick(picture == 1 ? form4.sImage1 : form4.sImage2, Qt::LeftButton, {}, QPoint(44, 50));
        QCOMPARE(triggered.count(), itemEnabled ? 1 : 0);
        // The click turns the panel back at once, with the menu item enabled or not.
        QCOMPARE(form4.motion().dx(), -1);
        QTRY_COMPARE(form4.motion().mov(), int(SidePanelMotion::AtRest));
        QCOMPARE(form4.size(), QSize(105, 300));
        QVERIFY(!rig.form3->isVisible());
    }

    void bellsClickAtRestOpensTheScheduleOnly()
    {
        zvtest::AppRig rig;
        rig.settings(withPanel(true));
        SidePanel form4(rig.form1.get(), rig.form3.get());
        rig.start();
        QTest::mouseClick(form4.sImage3, Qt::LeftButton, {}, QPoint(44, 50));
        QVERIFY(rig.form3->isVisible());
        // The bells picture opens the settings window with the schedule part alone, at the lower
        // height.
        QVERIFY(!rig.form3->sGroupBox2->isVisible());
        QVERIFY(rig.form3->sGroupBox5->isVisible());
        QCOMPARE(rig.form3->designedSize().height(), zv::SettingsWindow::kScheduleHeight);
        // At rest the click leaves it at rest after one step.
        QTRY_COMPARE(form4.motion().mov(), int(SidePanelMotion::AtRest));
        QCOMPARE(form4.size(), QSize(105, 300));
        QCOMPARE(form4.sImage3->pos(), QPoint(0, 200));
        // The tray's "Настройки" still opens the whole window.
        rig.form3->hide();
        // The schedule view hid sGroupBox2, so opening from the tray has to show it again and
        // restore the full height.
        rig.form1->N2->trigger();
        QVERIFY(rig.form3->sGroupBox2->isVisible());
        QCOMPARE(rig.form3->designedSize().height(), zv::SettingsWindow::kFullHeight);
    }
};

// Creates the QApplication and runs the test slots.
QTEST_MAIN(TstSidePanel)
#include "tst_sidepanel.moc"
