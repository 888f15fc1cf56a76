#include "common/apprig.h"
#include "core/clocksanity.h"
#include "ui/strip/clockwarningview.h"

#include <QMenu>
#include <QSystemTrayIcon>
#include <QtTest>

using namespace zv;

class TstClockWarningView : public QObject {
    Q_OBJECT
private slots:
    // The warning appears in the tooltip and heads the menu while the trouble lasts.
    void showsAndClears()
    {
        zvtest::AppRig rig;
        ClockWatch watch([] { return ClockReading{}; });
        ClockWarningView view(*rig.strip, watch);
        QCOMPARE(rig.stripUi.trayMenu->actions().first(), view.menuLine());
        QVERIFY(!view.menuLine()->isVisible());
        QCOMPARE(rig.stripUi.trayIcon->toolTip(), QString("Кварелла"));

        watch.check({1000, 1000, false});
        QVERIFY(view.menuLine()->isVisible());
        QCOMPARE(view.menuLine()->text(), unsynchronizedText());
        QCOMPARE(rig.stripUi.trayIcon->toolTip(), "Кварелла\n" + unsynchronizedText());
        // The menu's commands are still there below it.
        QVERIFY(rig.stripUi.trayMenu->actions().contains(rig.stripUi.exitAction));

        watch.check({11000, 11000, true});
        QVERIFY(!view.menuLine()->isVisible());
        QCOMPARE(rig.stripUi.trayIcon->toolTip(), QString("Кварелла"));
        QVERIFY(rig.messages().isEmpty());   // never a message box
    }
};

QTEST_MAIN(TstClockWarningView)
#include "tst_clockwarningview.moc"
