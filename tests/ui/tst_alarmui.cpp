// The tray's "Звонки" → "Тревога" and the red bar over the strip, offscreen.
#include "common/apprig.h"
#include "common/modals.h"
#include "core/journal.h"
#include "sound/players.h"

#include <QSignalSpy>
#include <QtTest>

using namespace zv;
using namespace zvtest;

namespace {

// A program rig whose alarm signals go to a recorder instead of a player. The base is built before
// these members, so the strip can already be searched when menu and bar are set; either is null if
// not found.
struct AlarmRig : AppRig {
    RecordingAlarm alarm;
    QMenu *menu = byObjectName<QMenu>(strip, "alarmMenu");
    QLabel *bar = byObjectName<QLabel>(strip, "alarmBar");

    AlarmRig()
    {
        day.alarm().setOutput(&alarm);
        QDir().mkpath(folder.file("sound/alarm"));
        // The files are empty, since the tests look only at the names that reach the recorder.
        for (const char *stem : {"evacuation", "lockdown", "attention", "allclear"}) {
            QFile f(folder.file(QString("sound/alarm/%1.mp3").arg(stem)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
    }
    QAction *item(const QString &text) const
    {
        // A wrong caption ends the run through qFatal(), so callers use the result without a null
        // check.
        for (QAction *a : menu->actions())
            if (a->text() == text)
                return a;
        qFatal("no item \"%s\" in \"Тревога\"", qPrintable(text));
    }
    QStringList journal() const
    {
        // Read from disk at each call, for the day in now. A file that does not exist gives an
        // empty list, and the empty piece after the last line break is dropped.
        QFile f(Journal(folder.path()).fileFor(now));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split("\r\n", Qt::SkipEmptyParts) : QStringList();
    }
};

} // namespace

class TstAlarmUi : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the tests. On Linux Qt keeps per-user settings under this folder, so the
    // tests leave the user's own settings alone.
    void initTestCase() { qputenv("XDG_CONFIG_HOME", QDir::temp().filePath("zvonok-alarmui-test").toUtf8()); }

    // One question with "Нет" as its default; "Да" starts the signal at once, and the strip shows
    // it in red over its text until "Отбой".
    void signalAskedOnceThenShownUntilAllClear()
    {
        AlarmRig rig;
        QVERIFY(rig.menu);
        QCOMPARE(rig.menu->menuAction(), menuItem(rig.strip, "Тревога"));
        QVERIFY(rig.stripUi.bellsMenuAction->menu()->actions().contains(rig.menu->menuAction()));
        QStringList captions;
        for (QAction *a : rig.menu->actions())
            if (!a->isSeparator())
                captions << a->text();
        QCOMPARE(captions, QStringList({"Учебная эвакуация", "Укрыться в классах", "Внимание всем", "Отбой"}));
        QVERIFY(!rig.item("Отбой")->isEnabled());
        QVERIFY(rig.bar && rig.bar->isHidden());
        // Hidden first, so that its later appearance can only come from the signal.
        rig.strip->hide();

        {
            // The answerer lives for this block only, so each question is met by the answer meant
            // for it.
            ModalAnswerer answerer{ModalAnswerer::button(QMessageBox::No)};
            rig.item("Учебная эвакуация")->trigger();
            QCOMPARE(answerer.questions(), QStringList{"Подать сигнал «Учебная эвакуация»?"});
            QCOMPARE(answerer.asked[0].buttons, QStringList({"Да", "Нет"}));
            QCOMPARE(answerer.asked[0].defaultButton, QString("Нет"));
        }
        QVERIFY(!rig.day.alarm().running());
        QVERIFY(rig.alarm.calls.isEmpty());
        QVERIFY(rig.strip->isHidden());

        {
            ModalAnswerer answerer{ModalAnswerer::button(QMessageBox::Yes)};
            rig.item("Учебная эвакуация")->trigger();
            QCOMPARE(answerer.questions().size(), 1);
        }
        QVERIFY(rig.day.alarm().running());
        // The list also fixes the order: way is made before the signal sounds.
        QCOMPARE(rig.alarm.calls, QStringList({"make way", "signal evacuation.mp3"}));
        // The strip comes out even when it was hidden, the bar over all of it.
        QVERIFY(rig.strip->isVisible());
        QVERIFY(rig.bar->isVisible());
        QCOMPARE(rig.bar->geometry(), rig.strip->rect());
        QCOMPARE(rig.bar->text(), QString("ТРЕВОГА: учебная эвакуация — 00:00"));
        QCOMPARE(rig.bar->palette().color(QPalette::Window), QColor(200, 0, 0));
        QCOMPARE(accessibleNameOf(rig.bar), rig.bar->text());
        // The running signal cannot be given again, but another can replace it without "Отбой" in
        // between.
        QVERIFY(!rig.item("Учебная эвакуация")->isEnabled());
        QVERIFY(rig.item("Укрыться в классах")->isEnabled());
        QVERIFY(rig.item("Отбой")->isEnabled());

        // Time moves only by hand: 192 s is 3 min 12 s, and tick() brings the new time to the bar.
        rig.now = rig.now.addSecs(192);
        rig.day.alarm().tick(rig.now);
        QCOMPARE(rig.bar->text(), QString("ТРЕВОГА: учебная эвакуация — 03:12"));

        // The longest line, hours into the longest name, fits the narrowest strip.
        rig.day.alarm().start(AlarmKind::Lockdown);
        // A replacing signal counts from its own start, so ten hours later the bar reads 10:00:00
        // and not 10:03:12.
        rig.now = rig.now.addSecs(10 * 3600);
        rig.day.alarm().tick(rig.now);
        QCOMPARE(rig.bar->text(), QString("ТРЕВОГА: укрыться в классах — 10:00:00"));
        // The fit below proves something only while the strip is at its minimum width.
        QCOMPARE(rig.strip->width(), StripWindow::kMinWidth);
        QVERIFY2(rig.bar->fontMetrics().horizontalAdvance(rig.bar->text()) < rig.bar->width(),
                 qPrintable(QString::number(rig.bar->fontMetrics().horizontalAdvance(rig.bar->text()))));

        rig.item("Отбой")->trigger();
        QVERIFY(!rig.day.alarm().running());
        QVERIFY(rig.bar->isHidden());
        QVERIFY(!rig.item("Отбой")->isEnabled());
        QVERIFY(rig.item("Учебная эвакуация")->isEnabled());
        // One entry each for the start, the replacement and the end; the question answered "Нет"
        // left none. The replacement records how long the first signal ran, and the end counts
        // only the second.
        QCOMPARE(rig.journal().size(), 3);
        QVERIFY2(rig.journal()[1].contains("вместо «Учебная эвакуация» (шла 03:12)"), qPrintable(rig.journal().join('\n')));
        QVERIFY2(rig.journal()[2].contains("Укрыться в классах: длилась 10:00:00"), qPrintable(rig.journal().join('\n')));
    }

    // With a password set, "Отбой" asks for it; giving a signal never does.
    void passwordGuardsTheAllClearOnly_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("ended");
        // An empty answer stands for cancelling the prompt, not for typing an empty password.
        QTest::newRow("the password") << "учитель" << true;
        QTest::newRow("cancelled") << "" << false;
    }
    void passwordGuardsTheAllClearOnly()
    {
        QFETCH(QString, answer);
        QFETCH(bool, ended);
        AlarmRig rig;
        // Set after the rig is built, so the program has to notice the password when "Отбой" is
        // pressed.
        QVERIFY(PasswordGuard(rig.folder.file("password.ini")).setPassword("учитель").isEmpty());
        {
            ModalAnswerer answerer{ModalAnswerer::button(QMessageBox::Yes)};
            rig.item("Укрыться в классах")->trigger();
            // The whole list is compared, so a password prompt at this step would fail the test.
            QCOMPARE(answerer.questions(), QStringList{"Подать сигнал «Укрыться в классах»?"});
        }
        QVERIFY(rig.day.alarm().running());
        {
            ModalAnswerer answerer{answer.isEmpty() ? ModalAnswerer::cancel() : ModalAnswerer::password(answer)};
            rig.item("Отбой")->trigger();
            QCOMPARE(answerer.questions(), QStringList{"passwordPrompt"});
        }
        // The bar has to agree with the alarm: a cancelled prompt leaves both as they were.
        QCOMPARE(rig.day.alarm().running(), !ended);
        QCOMPARE(rig.bar->isVisible(), !ended);
    }

    // A bell by hand from the tray is refused with a note while a signal runs.
    void handBellRefusedWhileASignalRuns()
    {
        AlarmRig rig;
        Players players(rig.folder.path(), [&rig] { return rig.now; });
        rig.windows.setPlayers(&players);
        // Set again after setPlayers(), so that the recorder is the output whatever that call
        // connected.
        rig.day.alarm().setOutput(&rig.alarm);
        // Found by position: the second item in the submenu of the third entry under "Звонки".
        // Reordering either menu breaks this line.
        QAction *handBreak = rig.stripUi.bellsMenuAction->menu()->actions()[2]->menu()->actions()[1];
        rig.day.alarm().start(AlarmKind::Attention);
        handBreak->trigger();
        QVERIFY(rig.journal().filter("подан вручную").isEmpty());
        const QStringList told = rig.messages();
        QCOMPARE(told.size(), 1);
        QVERIFY2(told[0].startsWith("Звонок не подан"), qPrintable(told[0]));
        rig.day.alarm().allClear();
        rig.messages();
        // The same item now rings and leaves exactly one entry, which shows that the running
        // signal was what held it back before.
        handBreak->trigger();
        QCOMPARE(rig.journal().filter("подан вручную").size(), 1);
    }
};

QTEST_MAIN(TstAlarmUi)
#include "tst_alarmui.moc"
