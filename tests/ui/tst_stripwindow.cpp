/*
 * Tests the strip window inside a whole program built by AppRig: its look, tray menu, arrows,
 * password prompts, clickable region and place on the screen. Most tests write scheme files and
 * settings, start the program, trigger a menu action or click an arrow, and then read the result
 * from the school day, the strip's text or the windows. The text changes when day.tick() is called
 * with the rig's time, and the placement routine is called by hand, so little depends on the real
 * clock. Modal questions need their answers queued before the action, because the action does not
 * return until they close.
 */
#include "common/apprig.h"
#include "common/modals.h"
#include "ui/common/qttranslations.h"
#include "ui/sidepanel/sidepanel.h"
#include "ui/program/placementroutine.h"
#include "ui/viewer/viewerwindow.h"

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
    // The first lessons at 8:00, 9:00 and 10:00 let a test tell from one time which scheme is
    // ringing. The list's order makes them numbers 1, 2 and 3, and the files must be there before
    // start().
    rig.folder.scheme("A", {"8:00-8:45"});
    rig.folder.scheme("B", {"9:00-9:45"});
    rig.folder.scheme("C", {"10:00-10:45"});
    rig.folder.list({"A", "B", "C"});
    rig.settings(zvtest::localSettings());
    rig.start();
}
} // namespace

class TstStripWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(installQtTranslations()); }
    // Looks at the window before start(), so the text and the place are those of a program that
    // has loaded nothing.
    void asCreated()
    {
        AppRig rig;
        StripWindow &w = *rig.strip;
        QCOMPARE(w.windowTitle(), QString("Информер \" Кварелла\" v. 1.0.5"));
        QCOMPARE(w.size(), QSize(302, 36));
        QVERIFY(w.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(w.windowFlags() & Qt::WindowStaysOnTopHint);
        // The window type is a field of several bits and Qt::Tool shares bits with other types, so
        // it is masked out and compared whole; a plain & would also match a dialog.
        QCOMPARE(w.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
        QVERIFY(w.windowFlags() & Qt::WindowDoesNotAcceptFocus);   // the user's typing goes on
        QVERIFY(w.testAttribute(Qt::WA_ShowWithoutActivating));
        QVERIFY(w.testAttribute(Qt::WA_TranslucentBackground));
        QCOMPARE(w.stripText(), QString("Перейдите в настройки"));
        QCOMPARE(w.textColour(), StripWindow::kWhite);
        for (QLabel *l : {rig.stripUi.whitePreviousArrow, rig.stripUi.whiteNextArrow, rig.stripUi.blackPreviousArrow, rig.stripUi.blackNextArrow})
            QVERIFY(l->isHidden());
        // Moved by exactly its own size past the top left corner, so nothing of it shows before it
        // is first placed.
        QCOMPARE(w.pos(), QPoint(-302, -36));
        QCOMPARE(rig.stripUi.trayIcon->toolTip(), QString("Кварелла"));
    }

    // The clock warning and the stored-copy note share the tooltip: clearing one keeps the other.
    void trayNotesKeepEachOther()
    {
        AppRig rig;
        StripWindow &w = *rig.strip;
        // Each note has a key. Setting a key again replaces its text, an empty text takes its line
        // away, and the program's name stays on top.
        w.setTrayNote("clock", "Часы");
        w.setTrayNote("stored copy", "Копия");
        QCOMPARE(rig.stripUi.trayIcon->toolTip(), QString("Кварелла\nЧасы\nКопия"));
        w.setTrayNote("stored copy", {});
        QCOMPARE(rig.stripUi.trayIcon->toolTip(), QString("Кварелла\nЧасы"));
        w.setTrayNote("clock", {});
        QCOMPARE(rig.stripUi.trayIcon->toolTip(), QString("Кварелла"));
    }

    void trayMenu()
    {
        AppRig rig;
        QStringList captions;
        for (QAction *a : rig.stripUi.trayMenu->actions())
            captions << a->text();
        QCOMPARE(captions, QStringList({"Звонки", "Расписание уроков", "Меню", "О программе", "Выход"}));
        QStringList sub;
        for (QAction *a : rig.stripUi.bellsMenuAction->menu()->actions())
            sub << a->text();
        // The order matters to other tests as well: they reach "Подать звонок" as item 2 and
        // "Остановить звук" as item 3.
        QCOMPARE(sub, QStringList({"Настройки", "Обновить", "Подать звонок", "Остановить звук", "Объявление…", "Тревога", "Сегодня"}));
        QStringList byHand;
        for (QAction *a : rig.stripUi.bellsMenuAction->menu()->actions()[2]->menu()->actions())
            byHand << a->text();
        QCOMPARE(byHand, QStringList({"Начало урока", "Перемена", "Окончание уроков"}));
        QSignalSpy handBell(rig.strip, &StripWindow::handBellClicked);
        QSignalSpy stopSound(rig.strip, &StripWindow::stopSoundClicked);
        // Item 2 opens the hand bells and item 1 in there is "Перемена", so the signal must carry
        // Bell::Break.
        rig.stripUi.bellsMenuAction->menu()->actions()[2]->menu()->actions()[1]->trigger();
        rig.stripUi.bellsMenuAction->menu()->actions()[3]->trigger();
        QCOMPARE(handBell.size(), 1);
        // The first emission's first argument, which the spy keeps as a QVariant.
        QCOMPARE(handBell[0][0].value<zv::Bell>(), zv::Bell::Break);
        QCOMPARE(stopSound.size(), 1);
        for (QAction *a : {rig.stripUi.bellsMenuAction, rig.stripUi.settingsAction, rig.stripUi.refreshAction, rig.stripUi.timetableAction, rig.stripUi.menuPageAction, rig.stripUi.exitAction})
            QVERIFY(!a->icon().isNull());
        rig.start();   // local: the timetable and the menu are greyed out
        QVERIFY(!rig.stripUi.timetableAction->isEnabled());
        QVERIFY(!rig.stripUi.menuPageAction->isEnabled());
    }

    // "Звонки" → "Сегодня": the schemes of the list and the weekdays as the menu opens, today's
    // kind checked; a choice rings today at once.
    void todayMenu()
    {
        AppRig rig;
        threeSchemes(rig);
        auto *today = zvtest::byObjectName<QMenu>(rig.strip, "todayMenu");
        // The menu is filled when it is about to open. Sending the signal by hand does that
        // without a popup on the screen.
        emit today->aboutToShow();
        // Turns a menu into plain text: " *" follows a checked item and "-" stands for a
        // separator, so one comparison covers captions, order and checks.
        const auto captions = [](const QMenu *m) {
            QStringList c;
            for (const QAction *a : m->actions())
                c << (a->isSeparator() ? "-" : a->text() + (a->isChecked() ? " *" : ""));
            return c;
        };
        QCOMPARE(captions(today), QStringList({"По схеме", "Как", "Без звонков", "Тихо", "-", "Как обычно *"}));
        QCOMPARE(captions(today->actions()[0]->menu()), QStringList({"A", "B", "C"}));
        QCOMPARE(captions(today->actions()[1]->menu()),
                 QStringList({"понедельник", "вторник", "среда", "четверг", "пятница", "суббота", "воскресенье"}));
        // "По схеме", then its second item, "B".
        today->actions()[0]->menu()->actions()[1]->trigger();
        QCOMPARE(rig.day.todaysKind().kind, DayKind::Scheme);
        QCOMPARE(rig.day.todaysKind().scheme, QString("B"));
        // The choice is in force already; the tick brings the new scheme's name to the strip's
        // first line.
        rig.day.tick(rig.now);
        QVERIFY2(rig.strip->stripText().startsWith("B\r\n"), qPrintable(rig.strip->stripText()));
        // Opened again, because the check marks are set as the menu opens: "B" has one now and
        // "Как обычно" has lost it.
        emit today->aboutToShow();
        QCOMPARE(captions(today->actions()[0]->menu()), QStringList({"A", "B *", "C"}));
        QCOMPARE(captions(today).last(), QString("Как обычно"));
        // "Как", then item 4 counted from 0, which is "пятница"; the day counts weekdays from
        // Monday as 1, so it reports 5.
        today->actions()[1]->menu()->actions()[4]->trigger();
        QCOMPARE(rig.day.todaysKind().kind, DayKind::AsWeekday);
        QCOMPARE(rig.day.todaysKind().weekday, 5);
        QVERIFY(rig.messages().isEmpty());
    }

    void settingsFromTheMenu()
    {
        AppRig rig;
        rig.start();
        // The state a click on the panel's bells picture leaves behind, with only the schedule
        // showing; the menu has to undo it.
        rig.ui.settingsGroup->hide();
        rig.stripUi.settingsAction->trigger();
        QVERIFY(rig.settingsWindow->isVisible());
        QVERIFY(rig.ui.settingsGroup->isVisible());
    }

    // What can silence or change today's bells asks first: "Выход" always, the rest when a password
    // is set. A pupil at the tray without the password changes nothing.
    void guardedActions_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("password");
        // The answers are given in the order the dialogs come up, and "asked" lists the dialogs
        // expected in that same order.
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<bool>("done");
        QTest::addColumn<QStringList>("asked");
        const QString exitQuestion = "Завершить программу? Звонки перестанут звучать.";
        QTest::newRow("Выход: Нет") << "Выход" << false << QStringList{"Нет"} << false << QStringList{exitQuestion};
        QTest::newRow("Выход: Да") << "Выход" << false << QStringList{"Да"} << true << QStringList{exitQuestion};
        // The question comes before the password, so someone who says "Нет" is not asked for it.
        QTest::newRow("Выход with the password") << "Выход" << true << QStringList{"Да", "пароль"} << true
                                                  << QStringList{exitQuestion, "passwordPrompt"};
        // A wrong password brings the prompt up again and the cancel there ends it: one question
        // and two prompts, and the program runs on.
        QTest::newRow("Выход with a wrong password") << "Выход" << true << QStringList{"Да", "не тот", "отмена"} << false
                                                      << QStringList{exitQuestion, "passwordPrompt", "passwordPrompt"};
        // Three rows for each of these actions: without a password it goes ahead unasked, the
        // right password lets it through, and a cancelled prompt leaves things as they were.
        for (const char *action : {"Настройки", "Звонки на боковой панели", "Следующее расписание", "Подать звонок", "Остановить звук",
                                   "Сегодня: Тихо"}) {
            QTest::addRow("%s without a password", action) << action << false << QStringList{} << true << QStringList{};
            QTest::addRow("%s with the password", action) << action << true << QStringList{"пароль"} << true << QStringList{"passwordPrompt"};
            QTest::addRow("%s cancelled", action) << action << true << QStringList{"отмена"} << false << QStringList{"passwordPrompt"};
        }
    }
    void guardedActions()
    {
        QFETCH(QString, action);
        QFETCH(bool, password);
        QFETCH(QStringList, answers);
        QFETCH(bool, done);
        QFETCH(QStringList, asked);
        AppRig rig;
        threeSchemes(rig);
        const QString secret = "учитель";
        // The program is already running when the password is written by a separate guard on the
        // same file, so the guarded actions have to take it from there.
        if (password) {
            zv::PasswordGuard setter(rig.folder.file("password.ini"));
            QCOMPARE(setter.setPassword(secret), QString());
        }
        // Shown first, so that a hidden strip at the end is a sign of leaving and not its state
        // from the start.
        rig.strip->show();
        zvtest::ModalAnswerer answerer;
        // Turns the words of the data rows into answers. A word with no meaning of its own, such
        // as "не тот", is typed into the prompt as it is.
        for (const QString &a : std::as_const(answers))
            answerer.answers.push_back(a == "Да"       ? zvtest::ModalAnswerer::button(QMessageBox::Yes)
                                       : a == "Нет"    ? zvtest::ModalAnswerer::button(QMessageBox::No)
                                       : a == "отмена" ? zvtest::ModalAnswerer::cancel()
                                       : a == "пароль" ? zvtest::ModalAnswerer::password(secret)
                                                       : zvtest::ModalAnswerer::password(a));
        QSignalSpy handBells(rig.strip, &StripWindow::handBellClicked);
        QSignalSpy stops(rig.strip, &StripWindow::stopSoundClicked);
        const QMenu *bells = rig.stripUi.bellsMenuAction->menu();
        // The side panel's row sends the panel's own signal in place of a click, so it tests the
        // guard behind the signal. The last branch is "Остановить звук".
        if (action == "Выход")
            rig.stripUi.exitAction->trigger();
        else if (action == "Настройки")
            rig.stripUi.settingsAction->trigger();
        else if (action == "Звонки на боковой панели")
            emit rig.windows.sidePanel().bellsRequested();
        else if (action == "Следующее расписание")
            QTest::mouseClick(rig.stripUi.whiteNextArrow, Qt::LeftButton);
        else if (action == "Подать звонок")
            bells->actions()[2]->menu()->actions()[0]->trigger();
        else if (action == "Сегодня: Тихо")
            zvtest::menuItem(rig.strip, "Тихо")->trigger();
        else
            bells->actions()[3]->trigger();

        // Compares the whole list, so a prompt too many fails as surely as a missing one.
        QCOMPARE(answerer.questions(), asked);
        if (action == "Выход") {
            // Leaving is seen by the strip going away, since the test process itself has to carry
            // on.
            QCOMPARE(rig.strip->isHidden(), done);
            QCOMPARE(answerer.asked[0].buttons, QStringList({"Да", "Нет"}));
            QCOMPARE(answerer.asked[0].defaultButton, QString("Нет"));
            // Only the wrong password row has three dialogs; the third is the prompt that came
            // back, and it says why.
            if (asked.size() == 3)
                QCOMPARE(answerer.asked[2].message, QString("Неверный пароль."));
        } else if (action == "Настройки" || action == "Звонки на боковой панели") {
            QCOMPARE(rig.settingsWindow->isVisible(), done);
        } else if (action == "Следующее расписание") {
            // One step on from scheme 1 gives 2; a cancelled prompt leaves 1.
            QCOMPARE(rig.day.schemeNumber(), done ? 2 : 1);
        } else if (action == "Подать звонок") {
            QCOMPARE(handBells.size(), done ? 1 : 0);
        } else if (action == "Сегодня: Тихо") {
            QCOMPARE(rig.day.todaysKind().kind, done ? DayKind::Quiet : DayKind::Usual);
        } else {
            QCOMPARE(stops.size(), done ? 1 : 0);
        }
    }

    // The right password keeps the guarded actions open a while: one prompt for several arrows.
    void passwordOpensForAWhile()
    {
        AppRig rig;
        threeSchemes(rig);
        QVERIFY(zv::PasswordGuard(rig.folder.file("password.ini")).setPassword("учитель").isEmpty());
        // Holds a single answer for two clicks, so the second click has to get through without a
        // prompt.
        zvtest::ModalAnswerer answerer{zvtest::ModalAnswerer::password("учитель")};
        QTest::mouseClick(rig.stripUi.whiteNextArrow, Qt::LeftButton);
        QTest::mouseClick(rig.stripUi.whiteNextArrow, Qt::LeftButton);
        QCOMPARE(answerer.questions(), QStringList({"passwordPrompt"}));
        // Two steps from scheme 1: both clicks counted.
        QCOMPARE(rig.day.schemeNumber(), 3);
    }

    // Three wrong tries: the prompt says how long to wait and takes no try until then.
    void threeWrongTriesWait()
    {
        AppRig rig;
        threeSchemes(rig);
        QVERIFY(zv::PasswordGuard(rig.folder.file("password.ini")).setPassword("учитель").isEmpty());
        {
            using A = zvtest::ModalAnswerer;
            // Three wrong passwords and a cancel for the fourth prompt, which is the one that
            // tells the wait. The block ends the answerer's life, so it does not take the dialog
            // that the timer below wants to read.
            A answerer{A::password("a"), A::password("b"), A::password("c"), A::cancel()};
            QTest::mouseClick(rig.stripUi.whiteNextArrow, Qt::LeftButton);
            QCOMPARE(answerer.questions(), QStringList(4, "passwordPrompt"));
            QCOMPARE(answerer.asked[3].message, QString("Неверный пароль. Следующая попытка через 30 с."));
        }
        QCOMPARE(rig.day.schemeNumber(), 1);
        // Opened again at once: still waiting, its OK button resting.
        QString message;
        bool okEnabled = true;
        // Set before the click, which stays inside the prompt until it closes; the timer fires in
        // the prompt's own event loop.
        QTimer::singleShot(300, [&] {
            auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            // With no prompt open, the message stays empty and okEnabled stays true, so both
            // checks below fail.
            if (!d)
                return;
            message = d->findChild<QLabel *>("passwordMessage")->text();
            okEnabled = d->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->isEnabled();
            // Closes the prompt; without this the click would not return.
            d->reject();
        });
        QTest::mouseClick(rig.stripUi.whiteNextArrow, Qt::LeftButton);
        // Only the beginning is compared, because the seconds left depend on how fast the test
        // ran.
        QVERIFY2(message.startsWith("Неверный пароль. Следующая попытка через "), qPrintable(message));
        QVERIFY(!okEnabled);
        QCOMPARE(rig.day.schemeNumber(), 1);
    }

    void refreshReloadsTheList()
    {
        AppRig rig;
        rig.start();
        QCOMPARE(rig.strip->stripText(), QString("Список звонков пуст"));
        // Written while the program runs, so the new list comes into force through the refresh
        // action.
        rig.folder.scheme("A", {"8:00-8:45"});
        rig.folder.list({"A"});
        rig.stripUi.refreshAction->trigger();
        QVERIFY(rig.day.ringing());
        // The first lesson of the first weekday, read from the file just written.
        QCOMPARE(rig.day.ringingScheme().bellTable.start(1, 1), QString("8:00"));
    }

    // One window in front of the other would hide it: opening one puts the other away.
    void settingsAndPageTakeTurns()
    {
        AppRig rig;
        zv::ViewerWindow &viewer = rig.windows.viewer();
        // Shown directly, so there is a page in front for the settings to put away.
        viewer.show();
        rig.stripUi.settingsAction->trigger();
        QVERIFY(rig.settingsWindow->isVisible());
        QVERIFY(viewer.isHidden());
        emit viewer.opening();   // a page arrived
        QVERIFY(rig.settingsWindow->isHidden());
    }

    void popupState()
    {
        AppRig rig;
        rig.stripUi.trayMenu->popup(QPoint(10, 10));
        QVERIFY(rig.strip->menuOpen());
        // The routine sees the open menu through its front state, which has to agree with the
        // strip's own menuOpen().
        QVERIFY(rig.windows.placement().frontState().popupOpen);
        rig.stripUi.trayMenu->hide();
        QVERIFY(!rig.strip->menuOpen());
    }

    void rightClickOpensTheMenuWithoutATray()
    {
        AppRig rig;
        // The test rests on this: with a tray present, the menu would have another way in.
        QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());   // offscreen has none
        rig.strip->show();
        // Carries the point twice, in the strip's own coordinates and on the screen, as a real
        // right click does.
        QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(5, 5), rig.strip->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(rig.strip, &e);
        QVERIFY(rig.stripUi.trayMenu->isVisible());
        rig.stripUi.trayMenu->hide();
    }

    // Clicks elsewhere go through to the taskbar under the strip. Offscreen has no tray, so the text
    // (right click: the menu) takes clicks too.
    void clicksTakenByArrowsAndText()
    {
        AppRig rig;
        StripWindow &w = *rig.strip;
        // The arrows are hidden after creation, so the text alone makes up the region.
        const QRegion text(rig.stripUi.textLabel->geometry());
        QCOMPARE(w.inputRegion(), text);
        rig.day.showArrows();   // white text, as applied by default
        // Only the arrows that are showing are added; the black pair stays out while the text is
        // white.
        QCOMPARE(w.inputRegion(), text + rig.stripUi.whitePreviousArrow->geometry() + rig.stripUi.whiteNextArrow->geometry());
        // The white pair sits at the very edges: 302 - 15 = 287.
        QCOMPARE(rig.stripUi.whiteNextArrow->geometry(), QRect(287, 0, 15, 36));
        zv::Settings black;
        black.colour = zv::TextColour::Black;
        QCOMPARE(rig.day.saveSettings(black), QString());
        rig.day.showArrows();
        // The black pair sits just inside the white one, at 15 and at 287 - 15 = 272.
        QCOMPARE(w.inputRegion(), text + QRect(15, 0, 15, 36) + QRect(272, 0, 15, 36));
        // A wider strip with the arrows at its new edges: the clickable places follow them.
        w.setFixedSize(402, 36);
        // The new edge puts the white arrow at 402 - 15 = 387 and the black one beside it at 372.
        rig.stripUi.blackNextArrow->move(372, 0);
        QVERIFY(w.inputRegion().contains(QRect(372, 0, 15, 36)));
        // This point was in the black arrow's old place, 272 to 286, and would still take clicks
        // if the region had been kept from before.
        QVERIFY(!w.inputRegion().contains(QPoint(280, 18)));
        rig.day.hideArrows();
        QCOMPARE(w.inputRegion(), text);
    }

    void arrows_data()
    {
        // "from" and "to" count schemes from 1, as schemeNumber() does, and "start" is the first
        // lesson of the scheme arrived at.
        QTest::addColumn<int>("from");
        QTest::addColumn<bool>("left");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("start");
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
        // resumeWith counts from 0, so scheme 3 is given as 2.
        rig.day.resumeWith(from - 1);
        QTest::mouseClick(left ? rig.stripUi.whitePreviousArrow : rig.stripUi.whiteNextArrow, Qt::LeftButton);
        QCOMPARE(rig.day.schemeNumber(), to);
        QCOMPARE(rig.day.ringingScheme().bellTable.start(1, 1), start);
        // An arrow changes what rings but leaves the row chosen in the settings list alone.
        QCOMPARE(rig.ui.schemeListView->currentIndex().row(), 0);   // the settings' selection stays
        rig.now = QDateTime(QDate(2026, 12, 14), QTime(7, 0));
        rig.day.tick(rig.now);
        // The strip's first line is the scheme's name, and "ABC" gives it by number: for scheme 3,
        // mid(2, 1) is "C".
        QCOMPARE(rig.strip->stripText().section("\r\n", 0, 0), QString("ABC").mid(to - 1, 1));
    }

    void arrowsDoNothingOnAnEmptyList()
    {
        AppRig rig;
        rig.start();
        // The slots are called directly, which leaves out whether the arrows can be clicked on an
        // empty list. The number stays at 1 even though there is no scheme.
        rig.strip->onPreviousSchemeClicked();
        rig.strip->onNextSchemeClicked();
        QCOMPARE(rig.day.schemeNumber(), 1);
    }

    // One timer brings the strip back: the placement routine's, each second.
    void placementBringsTheStripBack()
    {
        AppRig rig;
        threeSchemes(rig);
        rig.strip->hide();
        rig.day.tick(rig.now);
        // The text is renewed while the strip is hidden, so it is up to date as soon as it shows.
        QCOMPARE(rig.strip->stripText(), QString("A\r\nУроки закончились."));
        // Called by hand, so the test does not wait for the routine's next second.
        rig.windows.placement().placeWindows();
        QVERIFY(rig.strip->isVisible());
    }

    void placementKeepsTheStripBehindTheSettings()
    {
        AppRig rig;
        threeSchemes(rig);
        // The settings window is open here, and that alone makes the routine leave the strip
        // hidden.
        rig.settingsWindow->openSettings();
        rig.strip->hide();
        rig.day.tick(rig.now);
        rig.windows.placement().placeWindows();
        QVERIFY(rig.strip->isHidden());
        QCOMPARE(rig.strip->stripText(), QString("A\r\nУроки закончились."));   // the text still moves on
    }

    // The longest texts the strip shows are never cut, and the arrows stay at its edges.
    void longTextsAreWhole_data()
    {
        QTest::addColumn<QTime>("now");
        QTest::addColumn<QString>("expected");
        // From 9:00:30 to 10:55 there are 114 and a half minutes; the strip shows whole minutes,
        // so the half is dropped.
        QTest::newRow("a break before lesson 10, 114 minutes away") << QTime(9, 0, 30) << "10 урок через 114 мин. в 10:55";
        // The last lesson ends at 11:40, so at 13:00 the strip shows the closing text written in
        // the list file.
        QTest::newRow("a long text from spisok.ini") << QTime(13, 0, 0) << "до свидания";
    }
    void longTextsAreWhole()
    {
        QFETCH(QTime, now);
        QFETCH(QString, expected);
        AppRig rig;
        QStringList lessons;
        // Nine lessons of 15 minutes, one every 20: the last runs from 8:40 to 8:55. The tenth
        // begins at 10:55, which leaves the long break the first row needs.
        for (int r = 0; r < 9; ++r)
            lessons << QTime(6, 0).addSecs(r * 20 * 60).toString("H:mm") + "-"
                           + QTime(6, 15).addSecs(r * 20 * 60).toString("H:mm");
        lessons << "10:55-11:40";
        rig.folder.scheme("Расписание на сокращённый день", lessons);
        // Written line by line because the test needs its own closing text, which stands in the
        // first line.
        QVERIFY(writeAnsiLines(rig.folder.file("local/spisok.ini"),
                               {"Уроки на сегодня закончились, всем спасибо и до свидания", "", "---", "", "", "---",
                                "Расписание на сокращённый день"})
                    .isEmpty());
        rig.settings(zvtest::localSettings());
        rig.start();
        rig.now = QDateTime(QDate(2026, 12, 14), now);
        rig.day.tick(rig.now);
        StripWindow &w = *rig.strip;
        QVERIFY2(w.stripText().contains(expected), qPrintable(w.stripText()));
        const QFontMetrics fm(rig.stripUi.textLabel->font());
        // Each line is measured in the label's own font against the room inside the label, so a
        // cut text fails here whatever font the machine has.
        for (const QString &line : rig.stripUi.textLabel->text().split('\n'))
            QVERIFY2(fm.horizontalAdvance(line) <= rig.stripUi.textLabel->contentsRect().width(), qPrintable(line));
        // The text did not fit the designed 302, so the strip had to grow; the checks below look
        // at how the arrows followed.
        QVERIFY(w.width() > 302);
        QCOMPARE(rig.stripUi.whitePreviousArrow->x(), 0);
        // right() is the last pixel inside a QRect, hence width() - 1.
        QCOMPARE(rig.stripUi.whiteNextArrow->geometry().right(), w.width() - 1);
        QCOMPARE(rig.stripUi.blackNextArrow->geometry().right(), rig.stripUi.whiteNextArrow->x() - 1);
        // From left to right: white arrow, black arrow, text, black arrow, white arrow. The text
        // must not run under an arrow.
        QVERIFY(rig.stripUi.textLabel->x() >= rig.stripUi.blackPreviousArrow->geometry().right() && rig.stripUi.textLabel->geometry().right() < rig.stripUi.blackNextArrow->x());
        // Back to a short text: the designed width.
        rig.day.showStripText("Идет 3 урок.\r\nДо конца 13 мин. в 10:45");
        // The width follows the text both ways, and the arrow goes back to 302 - 15 = 287 with it.
        QCOMPARE(w.width(), 302);
        QCOMPARE(rig.stripUi.whiteNextArrow->x(), 287);
    }

    void placementPutsTheStripOnTheBottomEdge()
    {
        AppRig rig;
        threeSchemes(rig);
        PlacementRoutine &placement = rig.windows.placement();
        // Hidden first, so the routine has to show the strip as well as move it.
        rig.strip->hide();
        placement.placeWindows();
        const QScreen *screen = QGuiApplication::primaryScreen();
        QCOMPARE(rig.strip->pos(), stripPosition(screen->virtualGeometry().height(), screen->geometry().width(), QSize(302, 36)));
        // bottom() is the last row inside the window, so one more gives the screen's height when
        // no gap is left below.
        QCOMPARE(rig.strip->geometry().bottom() + 1, screen->virtualGeometry().height());
        QVERIFY(rig.strip->isVisible());
        // The option alone would keep the strip away; hiding it as well shows that the routine
        // brings it back.
        rig.ui.stripCheck->setChecked(false);
        rig.strip->hide();
        placement.placeWindows();
        // Offscreen has no tray: the strip's text is the way back to the menu, so it stays.
        QVERIFY(rig.strip->isVisible());
    }
};

QTEST_MAIN(TstStripWindow)
#include "tst_stripwindow.moc"
