#include "common/apprig.h"
#include "engine/clocksanity.h"
#include "engine/clockwarningview.h"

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
        ClockWarningView view(*rig.form1, watch);
        QCOMPARE(rig.form1->PopupMenu1->actions().first(), view.menuLine());
        QVERIFY(!view.menuLine()->isVisible());
        QCOMPARE(rig.form1->TrayIcon1->toolTip(), QString("Кварелла"));

        watch.check({1000, 1000, false});
        QVERIFY(view.menuLine()->isVisible());
        QCOMPARE(view.menuLine()->text(), unsynchronizedText());
        QCOMPARE(rig.form1->TrayIcon1->toolTip(), "Кварелла\n" + unsynchronizedText());
        // The menu's commands are still there below it.
        QVERIFY(rig.form1->PopupMenu1->actions().contains(rig.form1->N1));

        watch.check({11000, 11000, true});
        QVERIFY(!view.menuLine()->isVisible());
        QCOMPARE(rig.form1->TrayIcon1->toolTip(), QString("Кварелла"));
        QVERIFY(rig.messages().isEmpty());   // never a message box
    }
};

QTEST_MAIN(TstClockWarningView)
#include "tst_clockwarningview.moc"
