// The side panel window over the program's other windows: option, hover, clicks, placement.
#include "common/apprig.h"
#include "ui/program/placementroutine.h"
#include "ui/sidepanel/sidepanel.h"
#include "ui/viewer/viewerwindow.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QScreen>
#include <QtTest>

using zv::SidePanel;
using zv::SidePanelMotion;

namespace {
// Replaces only index 6, the line that holds the panel's option, and keeps the other local
// settings, so two runs differ in nothing but the panel.
QStringList withPanel(bool on)
{
    QStringList lines = zvtest::localSettings();
    lines[6] = on ? "1" : "0";
    return lines;
}
// Delivers the move straight to w, wherever the real cursor is. sendEvent returns after the
// handlers have run, so a caller can look at the timers on its next line.
void hover(QWidget *w)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(44, 50), w->mapToGlobal(QPointF(44, 50)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(w, &move);
}
// Worked out from the height of the screen in use, so the checks hold no pixel position that fits
// one screen size only.
QPoint restingPlace() { return SidePanelMotion::restingPlace(QGuiApplication::primaryScreen()->geometry().height()); }
} // namespace

// Each test builds its own AppRig, so the slide, the timers and the saved option start afresh.
class TstSidePanel : public QObject {
    Q_OBJECT
private slots:
    void visibleByTheOption()
    {
        zvtest::AppRig rig;
        rig.ui.sidePanelCheck->setChecked(true);
        // A second panel, made by hand after the box is ticked. Being declared after the rig, it
        // is destroyed before the day it was given.
        SidePanel sidePanel(rig.day);
        QVERIFY(sidePanel.isVisible());   // at creation, by the option as it is then
        // The file now says off while the box still says on, so the panel hides below only if
        // loading brings the option in.
        rig.settings(withPanel(false));
        rig.windows.start();
        QVERIFY(!sidePanel.isVisible());  // loading
        rig.ui.sidePanelCheck->setChecked(true);
        QVERIFY(!sidePanel.isVisible());  // ticking alone does nothing
        QVERIFY(rig.settingsWindow->onSaveSettingsClicked());
        QVERIFY(sidePanel.isVisible());   // saving
        rig.settings(withPanel(false));
        rig.day.start();   // read again
        QVERIFY(!sidePanel.isVisible());
        // The routine runs whether the panel shows or not.
        QVERIFY(rig.windows.placement().running());
    }

    void hoverSlidesOutStaysAndComesBack()
    {
        zvtest::AppRig rig;
        // Has to be written before start(), which loads the settings.
        rig.settings(withPanel(true));
        SidePanel &sidePanel = rig.windows.sidePanel();
        rig.start();
        QVERIFY(sidePanel.isVisible());
        QCOMPARE(sidePanel.pos(), restingPlace());
        QCOMPARE(sidePanel.size(), QSize(105, 300));
        hover(zvtest::needed<zv::PanelImage>(&sidePanel, "Меню"));
        QVERIFY(sidePanel.animationTimer.isActive());
        QCOMPARE(sidePanel.animationTimer.interval(), 1);
        QTRY_COMPARE(sidePanel.motion().phase(), int(SidePanelMotion::Out));
        // The pictures slide 97 to the right and are 105 wide, so the window grows from 105 to 97
        // + 105 = 202; three pictures of 100 keep it 300 high.
        QCOMPARE(sidePanel.size(), QSize(202, 300));
        QCOMPARE(zvtest::needed<zv::PanelImage>(&sidePanel, "Расписание уроков")->geometry(), QRect(97, 0, 105, 100));
        QCOMPARE(zvtest::needed<zv::PanelImage>(&sidePanel, "Расписание звонков")->geometry(), QRect(97, 200, 105, 100));
        QVERIFY(!sidePanel.animationTimer.isActive());
        QVERIFY(sidePanel.stayOutTimer.isActive());
        QCOMPARE(sidePanel.stayOutTimer.interval(), 800);
        // Out: the routine leaves the panel where it is, hovering does not extend the time.
        sidePanel.move(5, 5);
        // (5, 5) is not the resting place, so a routine that moved the panel now would be seen in
        // the next check.
        rig.windows.placement().placeWindows();
        QCOMPARE(sidePanel.pos(), QPoint(5, 5));
        // Read before the wait: with 790 ms left here, about 760 remain after it, while a timer
        // restarted by the hover would stand near 800 again and fail the check.
        const int left = sidePanel.stayOutTimer.remainingTime();
        QTest::qWait(30);
        hover(zvtest::needed<zv::PanelImage>(&sidePanel, "Расписание уроков"));
        QVERIFY(sidePanel.stayOutTimer.remainingTime() < left);
        QTRY_COMPARE(sidePanel.motion().phase(), int(SidePanelMotion::AtRest));
        QCOMPARE(sidePanel.size(), QSize(105, 300));
        QCOMPARE(zvtest::needed<zv::PanelImage>(&sidePanel, "Меню")->pos(), QPoint(0, 100));
        QVERIFY(!sidePanel.animationTimer.isActive());
        QVERIFY(!sidePanel.stayOutTimer.isActive());
        // Once the panel is at rest the routine places it again, and the move to (5, 5) is undone.
        rig.windows.placement().placeWindows();
        QCOMPARE(sidePanel.pos(), restingPlace());
    }

    void mouseGoesThroughWhereNoPictureIs()
    {
        zvtest::AppRig rig;
        SidePanel &sidePanel = rig.windows.sidePanel();
        const QRegion mask = sidePanel.mask();
        QVERIFY(mask.contains(QPoint(44, 50)));     // the badge
        QVERIFY(mask.contains(QPoint(100, 250)));   // the tab that shows at rest
        QVERIFY(!mask.contains(QPoint(1, 3)));      // beside the badge
        QVERIFY(!mask.contains(QPoint(87, 150)));   // between badge and tab
        // The slide is stepped by hand. No event loop runs in between, so the animation timer adds
        // no steps of its own and the place after 13 steps is exact.
        sidePanel.hover();
        for (int i = 0; i < 13; ++i)
            sidePanel.animationStep();
        QVERIFY(sidePanel.mask().contains(QPoint(97 + 44, 250)));
        QVERIFY(!sidePanel.mask().contains(QPoint(44, 250)));   // where the pictures were
    }

    void viewerClicks_data()
    {
        QTest::addColumn<int>("picture");
        QTest::newRow("timetable") << 1;
        QTest::newRow("menu") << 2;
    }
    // The number picks both the signal to watch and the picture to click, so each row checks that
    // a picture asks for its own page.
    void viewerClicks()
    {
        QFETCH(int, picture);
        zvtest::AppRig rig;
        SidePanel &sidePanel = rig.windows.sidePanel();
        QSignalSpy asked(&sidePanel, picture == 1 ? &SidePanel::timetableRequested : &SidePanel::menuPageRequested);
        sidePanel.hover();
        // Three steps leave the panel still on its way out, so the click has to turn it round in
        // mid-slide.
        for (int i = 0; i < 3; ++i)
            sidePanel.animationStep();
        QTest::mouseClick(picture == 1 ? zvtest::needed<zv::PanelImage>(&sidePanel, "Расписание уроков") : zvtest::needed<zv::PanelImage>(&sidePanel, "Меню"), Qt::LeftButton, {}, QPoint(44, 50));
        QCOMPARE(asked.count(), 1);
        QVERIFY(rig.windows.viewer().isHidden());   // the local source has no server pages
        // The direction has changed at the click itself, without waiting out the 800 ms stay.
        QCOMPARE(sidePanel.motion().dx(), -1);
        QTRY_COMPARE(sidePanel.motion().phase(), int(SidePanelMotion::AtRest));
        QCOMPARE(sidePanel.size(), QSize(105, 300));
        QVERIFY(!rig.settingsWindow->isVisible());
    }

    void bellsClickAtRestOpensTheScheduleOnly()
    {
        zvtest::AppRig rig;
        rig.settings(withPanel(true));
        SidePanel &sidePanel = rig.windows.sidePanel();
        rig.start();
        // Clicked without a hover before it, so the panel has not slid out when the click arrives.
        QTest::mouseClick(zvtest::needed<zv::PanelImage>(&sidePanel, "Расписание звонков"), Qt::LeftButton, {}, QPoint(44, 50));
        QVERIFY(rig.settingsWindow->isVisible());
        QVERIFY(!rig.ui.settingsGroup->isVisible());
        QVERIFY(rig.ui.scheduleGroup->isVisible());
        QCOMPARE(rig.settingsWindow->designedSize().height(), zv::SettingsWindow::kScheduleHeight);
        // At rest the click leaves it at rest after one step.
        QTRY_COMPARE(sidePanel.motion().phase(), int(SidePanelMotion::AtRest));
        QCOMPARE(sidePanel.size(), QSize(105, 300));
        QCOMPARE(zvtest::needed<zv::PanelImage>(&sidePanel, "Расписание звонков")->pos(), QPoint(0, 200));
        // The tray's "Настройки" still opens the whole window.
        rig.settingsWindow->hide();
        // The bells click left the settings group hidden, so this way in has to show it again and
        // give the window its full height back.
        rig.stripUi.settingsAction->trigger();
        QVERIFY(rig.ui.settingsGroup->isVisible());
        QCOMPARE(rig.settingsWindow->designedSize().height(), zv::SettingsWindow::kFullHeight);
    }
};

QTEST_MAIN(TstSidePanel)
#include "tst_sidepanel.moc"
