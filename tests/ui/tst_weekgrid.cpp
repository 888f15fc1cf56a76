// The week editor and the scheme list driven through the real settings window.
#include "common/apprig.h"
#include "common/modals.h"
#include "common/widgets.h"
#include "ui/common/qttranslations.h"
#include "core/rtftable.h"
#include "ui/settings/toggleswitch.h"
#include "ui/settings/weekgrid.h"

#include <QAccessible>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

using namespace zv;
using zvtest::AppRig;

namespace {
// A user's pick of an entry.
void pick(QComboBox *c, const QString &text)
{
    // The match is exact and case-sensitive, so "3" does not find "03". A missing entry gives -1
    // and fails here; QVERIFY2 then leaves only this helper, and the calling test runs on although
    // it is already marked as failed.
    const int at = c->findText(text);
    QVERIFY2(at >= 0, qPrintable(text));
    c->setCurrentIndex(at);
    // setCurrentIndex() does not send activated(), which Qt keeps for a choice made by the user.
    // It is sent by hand so that code listening for a user's pick runs too, also when the entry
    // was already the current one.
    emit c->activated(at);
}

// One lesson row as text, its six fields in order: start hour, start minute, end hour, end minute,
// length, break. "8|30|9|05|35|10" is a lesson from 8:30 to 9:05, 35 minutes long, with a break of
// 10. Rows and fields count from 1; an empty field reads as a single space.
QString row(WeekGrid *g, int i)
{
    const zvtest::WeekGridControls c(g);
    QStringList cells;
    for (int j = 1; j <= 6; ++j)
        cells << c.boxes[i][j]->currentText();
    return cells.join('|');
}

QStringList fileLines(const QString &path)
{
    return zv::readAnsiLines(path).lines;
}

// Answers the next modal question with the given button.
void answerNext(QMessageBox::StandardButton button)
{
    // Call this before the action that asks. The question blocks its caller, so the zero timer is
    // queued first and fires inside the question's own event loop. It works once: a second
    // question needs another call, and if no message box is up at that moment nothing is clicked.
    QTimer::singleShot(0, [button] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->button(button)->click();
    });
}

// The whole program on a temporary folder in local mode, with the settings window open. Each named
// scheme has the same single lesson, 8:00 to 8:45, on every weekday, so a test can start from any
// day without caring what today is.
struct Rig : AppRig {
    WeekGrid *grid() { return ui.weekGrid; }
    zvtest::WeekGridControls gridUi() { return zvtest::WeekGridControls(grid()); }
    explicit Rig(const QStringList &names = {"A"})
    {
        for (const QString &n : names)
            folder.scheme(n, {"8:00-8:45"});
        // Written after the schemes. A scheme called "spisok" shares its path with the list,
        // local/spisok.ini, and the list has to be the one that stays there.
        folder.list(names);
        settings(zvtest::localSettings());
        // The schemes, the list and the settings must all be on disk by now, as the program takes
        // them up when it starts.
        start();
        settingsWindow->openSettings();
    }
};
} // namespace

// Qt Test runs the slots in the order they are declared, and a slot with a _data twin once for
// each row of that twin. Each test that needs the program builds its own rig, so edits and files
// do not pass from one test to the next; the configuration folder, the translations and the system
// clipboard are shared.
class TstWeekGrid : public QObject {
    Q_OBJECT
    QTemporaryDir config;

private slots:
    void initTestCase()
    {
        // Sends the per-user configuration to a temporary folder, so the tests neither read nor
        // change that of the person running them. It has to be set before the first rig starts the
        // program.
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        // The tests below look for the buttons by their Russian texts, so without the translations
        // the checks for "Да", "Нет" and "Отмена" would fail.
        QVERIFY(installQtTranslations());
    }

    void opensOnToday()
    {
        Rig rig;
        // Qt counts weekdays from 1 for Monday to 7 for Sunday, and the day buttons are indexed
        // the same way.
        const int today = QDate::currentDate().dayOfWeek();
        QVERIFY(rig.gridUi().dayButtons[today]->isChecked());
        QCOMPARE(rig.grid()->shownDay(), today);
        QCOMPARE(row(rig.grid(), 1), QString("8|00|8|45|45|10"));
        QCOMPARE(row(rig.grid(), 2), QString(" | | | | | "));
        // The end hour (field 3) is worked out from the start and the length and cannot be edited;
        // the length (field 5) can.
        QVERIFY(!rig.gridUi().boxes[1][3]->isEnabled() && rig.gridUi().boxes[1][5]->isEnabled());
        QCOMPARE(rig.gridUi().todayLabel->text(), "сегодня " + weekdayName(today));
    }

    void editSwitchDaysSaveAndReload()
    {
        Rig rig;
        WeekGrid *g = rig.grid();
        const zvtest::WeekGridControls c(g);
        QTest::mouseClick(c.dayButtons[1], Qt::LeftButton, {}, QPoint(8, 8));
        QCOMPARE(g->shownDay(), 1);
        // The end and the next start follow from the picks: 8:30 plus 35 minutes is 9:05, and the
        // break of 10 puts the start of row 2 at 9:15. Row 2 has no length yet, so its end stays
        // empty.
        pick(c.boxes[1][1], "8");
        pick(c.boxes[1][2], "30");
        pick(c.boxes[1][5], "35");
        QCOMPARE(row(g, 1), QString("8|30|9|05|35|10"));
        QCOMPARE(row(g, 2), QString("9|15| | | | "));
        // 9:15 plus 45 minutes is 10:00. With no break picked in row 2, there is nothing to work
        // out a start for row 3 from.
        pick(c.boxes[2][5], "45");
        QCOMPARE(row(g, 2), QString("9|15|10|00|45| "));
        // Tuesday, with the right button: Monday's edits stay in the scheme, Tuesday is shown.
        QTest::mouseClick(c.dayButtons[2], Qt::RightButton, {}, QPoint(8, 8));
        QCOMPARE(g->shownDay(), 2);
        QVERIFY(c.dayButtons[2]->isChecked());   // so a day copy lands on the day shown
        // Tuesday has one lesson in the file, so an empty row 2 shows that Monday's second lesson
        // did not spill over into it.
        QCOMPARE(row(g, 2), QString(" | | | | | "));
        QTest::mouseClick(c.dayButtons[1], Qt::LeftButton, {}, QPoint(8, 8));
        QCOMPARE(row(g, 2), QString("9|15|10|00|45| "));
        QTest::mouseClick(c.saveSchemeButton, Qt::LeftButton);
        QVERIFY(rig.messages().isEmpty());
        // Row 3 has no end hour: the break of row 2 is blanked; Tuesday is written as stored.
        const QStringList lines = fileLines(rig.folder.file("local/A.ini"));
        QCOMPARE(lines.size(), 10);
        QVERIFY(lines[0].startsWith("8:30:9:05:35:10:8:00:8:45:45:10:"));
        QVERIFY(lines[1].startsWith("9:15:10:00:45: : : : : : : :"));
        SchemeTable back;
        QVERIFY(loadSchemeTable(back, rig.folder.file("local/A.ini")).loaded);
        // Compares the whole week, so it also catches a change in the days and rows that the two
        // line checks above do not look at.
        QCOMPARE(back, rig.day.weekGrid().scheme());
        QVERIFY(rig.day.ringing());
        QCOMPARE(rig.day.ringingScheme().bellTable.start(1, 1), QString("8:30"));   // the engine took the saved file
    }

    // A week edited in the grid is never dropped without a question, whichever way the grid is left.
    void unsavedEdits_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<int>("answer");
        // Five ways out times three answers give fifteen rows, named like "close, Да".
        for (const char *way : {"close", "settings save", "choose", "add", "delete"})
            for (const auto &[name, button] : {std::pair{"Да", QMessageBox::Yes}, std::pair{"Нет", QMessageBox::No},
                                                std::pair{"Отмена", QMessageBox::Cancel}})
                QTest::addRow("%s, %s", way, name) << QString(way) << int(button);
    }
    void unsavedEdits()
    {
        QFETCH(QString, way);
        QFETCH(int, answer);
        Rig rig({"A", "B"});
        WeekGrid *g = rig.grid();
        const zvtest::WeekGridControls c(g);
        const QString fileA = rig.folder.file("local/A.ini");
        // Read before any edit: after Cancel or No the file must still equal this.
        const QStringList before = fileLines(fileA);
        // Monday edited and stored by going to Tuesday, Tuesday edited and only shown.
        QTest::mouseClick(c.dayButtons[1], Qt::LeftButton, {}, QPoint(8, 8));
        // A length of 40 on Monday and 35 on Tuesday tell the two days apart in the saved line:
        // 8:00 to 8:40 and 8:00 to 8:35. One edit is already stored in the scheme and the other is
        // still only in the boxes, and a save has to take both.
        pick(c.boxes[1][5], "40");
        QTest::mouseClick(c.dayButtons[2], Qt::LeftButton, {}, QPoint(8, 8));
        pick(c.boxes[1][5], "35");
        QVERIFY(rig.settingsWindow->gridHasUnsavedEdits());
        rig.ui.inTurnCheck->setChecked(true);   // seen in setting.ini when the settings are saved

        {
            // The first question answered as the row says, any later one with No.
            zvtest::ModalAnswerer answerer{zvtest::ModalAnswerer::button(QMessageBox::StandardButton(answer))};
            // Each branch leaves the edited grid by another route and blocks until its questions
            // are answered, so the answerer has to exist before and the checks on what was asked
            // come after.
            if (way == "close") {
                rig.settingsWindow->close();
            } else if (way == "settings save") {
                QTest::mouseClick(rig.ui.saveSettingsButton, Qt::LeftButton);
            } else if (way == "choose") {
                // Moves the selection from A to B as a user would with the keyboard, so the
                // question has to be able to stop a selection change as well.
                QTest::keyClick(rig.ui.schemeListView, Qt::Key_Down);
            } else if (way == "add") {
                rig.ui.newSchemeEdit->setText("Новое");
                QTest::mouseClick(rig.ui.addSchemeButton, Qt::LeftButton);
            } else {
                rig.settingsWindow->onDeleteSchemeClicked();   // the delete question itself is answered No
            }
            QVERIFY(!answerer.asked.isEmpty());
            QCOMPARE(answerer.asked.first().what, QString("Сохранить изменения в расписании «A»?"));
            const QStringList firstButtons = answerer.asked.first().buttons;
            QCOMPARE(firstButtons.size(), 3);
            for (const char *text : {"Да", "Нет", "Отмена"})
                QVERIFY2(firstButtons.contains(QString::fromUtf8(text)), qPrintable(firstButtons.join(',')));
            // Deleting asks its own question next; closing asks about the ticked option (answered No).
            QCOMPARE(answerer.asked.size(), (way == "delete" || way == "close") && answer != QMessageBox::Cancel ? 2 : 1);
            // The count checked just above guarantees that a second question exists here.
            if (way == "close" && answer != QMessageBox::Cancel)
                QCOMPARE(answerer.asked[1].what, QString("Сохранить изменения настроек?"));
        }
        QVERIFY(rig.messages().isEmpty());

        const QStringList after = fileLines(fileA);
        if (answer == QMessageBox::Cancel) {
            // Nothing happened: the window, the list, the settings and the edits are as they were.
            QCOMPARE(after, before);
            QVERIFY(rig.settingsWindow->isVisible());
            QCOMPARE(rig.ui.schemeListView->currentIndex().row(), 0);
            QCOMPARE(rig.day.schemeNames(), (QStringList{"A", "B"}));
            QCOMPARE(zv::readAnsiLines(rig.folder.file("setting.ini")).lines.value(19), QString("0"));
            QCOMPARE(row(g, 1), QString("8|00|8|35|35|10"));
            QVERIFY(rig.settingsWindow->gridHasUnsavedEdits());
            return;
        }
        if (answer == QMessageBox::Yes) {
            // Monday, stored when the test went on to Tuesday, keeps its break of 10. Tuesday is
            // the day shown at saving, and its only lesson has none after it, so its break is
            // written blank.
            QVERIFY2(after[0].startsWith("8:00:8:40:40:10:8:00:8:35:35: :"), qPrintable(after[0]));
        } else {
            QCOMPARE(after, before);
        }
        // The way out went on.
        if (way == "close")
            QVERIFY(rig.settingsWindow->isHidden());
        if (way == "settings save")
            QCOMPARE(zv::readAnsiLines(rig.folder.file("setting.ini")).lines.value(19), QString("1"));
        if (way == "choose")
            QCOMPARE(rig.ui.schemeListView->currentIndex().row(), 1);
        if (way == "add")
            QCOMPARE(rig.day.schemeNames(), (QStringList{"A", "B", "Новое"}));
        // The grid shows what the file of its scheme holds, also after closing and opening again
        // (a kept scheme just saved stays shown as it was edited).
        if (way == "close")
            rig.settingsWindow->openSettings();
        QVERIFY(!rig.settingsWindow->gridHasUnsavedEdits());
        // Here A was saved and then kept, and the grid still shows Tuesday's break of 10 where the
        // file has a blank. The comparison below would fail on that difference alone.
        if (way == "delete" && answer == QMessageBox::Yes)
            return;
        // Which scheme this is depends on the way out: B after choosing, the new one after adding,
        // A otherwise. The file of the selected scheme is therefore looked up by its name.
        const QString shownScheme = rig.ui.schemeListView->currentIndex().data().toString();
        SchemeTable file;
        QVERIFY(loadSchemeTable(file, rig.folder.file("local/" + shownScheme + ".ini")).loaded);
        QCOMPARE(g->texts(), loadDay(file, g->shownDay()));
    }

    // A scheme from the server or an older editor with values that are none of the boxes' entries:
    // each box shows its value as one more entry, and saving writes the file back byte for byte,
    // every weekday having been through the grid.
    void valuesOffTheEntriesSurviveSaving_data()
    {
        QTest::addColumn<QStringList>("lessons");   // the first rows, the same on every weekday
        // A QPoint serves as a pair of indexes here: x is the lesson row and y the field, both
        // from 1.
        QTest::addColumn<QPoint>("cell");           // a box showing such a value: row, field
        QTest::addColumn<QString>("shown");
        // The times of each row agree with each other: 8:00 plus 42 is 8:42, plus the break of 10
        // is 8:52, plus 42 is 9:34. The last lesson has a blank break in all the rows, because
        // saving blanks the break of the shown day's last lesson and the files would then differ.
        QTest::newRow("a 42-minute lesson") << QStringList{"8:00:8:42:42:10:", "8:52:9:34:42: :"} << QPoint(1, 5) << "42";
        QTest::newRow("a 7-minute break") << QStringList{"8:00:8:45:45:7:", "8:52:9:37:45: :"} << QPoint(1, 6) << "7";
        QTest::newRow("a start at 8:03") << QStringList{"8:03:8:48:45:10:", "8:58:9:43:45: :"} << QPoint(1, 2) << "03";
        QTest::newRow("hours with a leading zero") << QStringList{"08:00:08:45:45: :"} << QPoint(1, 1) << "08";
    }
    void valuesOffTheEntriesSurviveSaving()
    {
        QFETCH(QStringList, lessons);
        QFETCH(QPoint, cell);
        QFETCH(QString, shown);
        // The plain rig is used because the scheme file is written by hand below, before the
        // program starts, with values and spacing under the test's control.
        AppRig rig;
        QStringList lines;
        // A lesson text holds the six fields of one day, so seven copies make a week's line.
        // Unused rows are 42 blank fields, which fills the file up to its ten lines.
        for (int r = 0; r < 10; ++r)
            lines << (r < lessons.size() ? lessons[r].repeated(7) : QString(" :").repeated(42));
        QDir(rig.folder.path()).mkpath("local");
        const QString path = rig.folder.file("local/A.ini");
        QVERIFY(writeAnsiLines(path, lines).isEmpty());
        rig.folder.list({"A"});
        rig.settings(zvtest::localSettings());
        rig.start();
        rig.settingsWindow->openSettings();
        // Read as raw bytes and not through the line reader, so that a change in line ends or at
        // the end of the file counts as well.
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();

        const zvtest::WeekGridControls c(rig.ui.weekGrid);
        QComboBox *box = c.boxes[cell.x()][cell.y()];
        QCOMPARE(box->currentText(), shown);
        // Exactly one entry more than the column's usual ones: the odd value is added once and
        // replaces none of them.
        QCOMPARE(box->count(), columnEntries(cell.y()).size() + 1);
        QVERIFY(!rig.settingsWindow->gridHasUnsavedEdits());
        // Visiting a day loads it into the boxes and leaving it stores it back, so each day gets
        // the chance to lose or reformat its values. The week has the same lessons on every day,
        // so the box must show the same value at the end, on Sunday.
        for (int d = 1; d <= 7; ++d)
            QTest::mouseClick(c.dayButtons[d], Qt::LeftButton, {}, QPoint(8, 8));
        QCOMPARE(box->currentText(), shown);
        QTest::mouseClick(c.saveSchemeButton, Qt::LeftButton);
        QVERIFY(rig.messages().isEmpty());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    }

    // Qt's own dialogs speak Russian.
    void standardButtonsReadRussian()
    {
        // The box is built but not shown; its button texts already come from the installed
        // translation. The '&' that marks a keyboard shortcut is removed before comparing.
        QMessageBox box(QMessageBox::Question, "Вопрос", "?", QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        QCOMPARE(box.button(QMessageBox::Yes)->text().remove('&'), QString("Да"));
        QCOMPARE(box.button(QMessageBox::No)->text().remove('&'), QString("Нет"));
        QCOMPARE(box.button(QMessageBox::Cancel)->text().remove('&'), QString("Отмена"));
    }

    void copyDay()
    {
        Rig rig;
        WeekGrid *g = rig.grid();
        const zvtest::WeekGridControls c(g);
        QTest::mouseClick(c.dayButtons[1], Qt::LeftButton, {}, QPoint(8, 8));
        pick(c.boxes[1][1], "9");
        QTest::mouseClick(c.dayButtons[3], Qt::LeftButton, {}, QPoint(8, 8));
        pick(c.boxes[1][5], "20");   // the copy replaces it
        // The action's index is the weekday copied from, 1 being Monday; the target is the day
        // shown, Wednesday. Monday's lesson now starts at 9:00 and is 45 long, so the end becomes
        // 9:45 and the 20 picked just before is gone.
        c.copyDayActions[1]->trigger();
        QCOMPARE(g->shownDay(), 3);
        QVERIFY(c.dayButtons[3]->isChecked());
        QCOMPARE(row(g, 1), QString("9|00|9|45|45|10"));
        QCOMPARE(c.copyDayActions[7]->text(), QString("воскресенье"));
    }

    // Ctrl+Z in the grid undoes the last pick, also one of another day, which is shown again;
    // undone back to the file, nothing is left to save. Ctrl+Y redoes it.
    void undoAndRedoKeys()
    {
        Rig rig;
        WeekGrid *g = rig.grid();
        const zvtest::WeekGridControls c(g);
        // Keyboard focus takes effect only in an active window, so without this wait setFocus()
        // and the key presses below could miss the box.
        QVERIFY(QTest::qWaitForWindowActive(rig.settingsWindow));
        QTest::mouseClick(c.dayButtons[1], Qt::LeftButton, {}, QPoint(8, 8));
        pick(c.boxes[1][5], "35");
        QCOMPARE(row(g, 1), QString("8|00|8|35|35|10"));
        QVERIFY(rig.settingsWindow->gridHasUnsavedEdits());
        QTest::mouseClick(c.dayButtons[2], Qt::LeftButton, {}, QPoint(8, 8));
        // The focus is put on a box that was not edited, in a day that was not edited: the keys
        // belong to the whole grid, not to the box last changed.
        c.boxes[3][6]->setFocus();
        QTest::keyClick(c.boxes[3][6], Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(g->shownDay(), 1);
        QVERIFY(c.dayButtons[1]->isChecked());
        QCOMPARE(row(g, 1), QString("8|00|8|45|45|10"));
        // Whether there are edits to save is judged against the file and not by whether something
        // was picked: after the undo the week equals the file again.
        QVERIFY(!rig.settingsWindow->gridHasUnsavedEdits());
        QTest::keyClick(c.boxes[3][6], Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(row(g, 1), QString("8|00|8|35|35|10"));
        QVERIFY(rig.settingsWindow->gridHasUnsavedEdits());
    }

    // The copy menu says which way the copy goes: onto the day shown.
    void copyMenuNamesTheDayShown_data()
    {
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("title");
        // After "на" Russian needs the accusative, so the title cannot simply reuse the day's
        // usual name: "среда" becomes "среду", while "понедельник" stays as it is. The rows cover
        // both kinds.
        QTest::newRow("Monday") << 1 << "Скопировать на понедельник расписание дня:";
        QTest::newRow("Wednesday") << 3 << "Скопировать на среду расписание дня:";
        QTest::newRow("Friday") << 5 << "Скопировать на пятницу расписание дня:";
        QTest::newRow("Saturday") << 6 << "Скопировать на субботу расписание дня:";
    }
    void copyMenuNamesTheDayShown()
    {
        QFETCH(int, shown);
        QFETCH(QString, title);
        Rig rig;
        WeekGrid *g = rig.grid();
        const zvtest::WeekGridControls c(g);
        QTest::mouseClick(c.dayButtons[shown], Qt::LeftButton, {}, QPoint(8, 8));
        QTest::mouseClick(c.copyDayButton, Qt::LeftButton);
        QTRY_VERIFY(c.copyDayMenu->isVisible());
        const QList<QAction *> actions = c.copyDayMenu->actions();
        QCOMPARE(actions.first()->text(), title);
        QVERIFY(!actions.first()->isEnabled());
        QVERIFY(actions.at(1)->isSeparator());
        // After the title and the separator come the seven days, Monday first. The array is
        // indexed by weekday, so its element 0 is left out.
        QCOMPARE(actions.mid(2), (QList<QAction *>(c.copyDayActions.begin() + 1, c.copyDayActions.end())));
        c.copyDayMenu->close();
    }

    void addAndRefuse()
    {
        Rig rig;
        rig.ui.newSchemeEdit->setText("Сокращённый");
        QTest::mouseClick(rig.ui.addSchemeButton, Qt::LeftButton);
        QCOMPARE(rig.day.schemeNames(), (QStringList{"A", "Сокращённый"}));
        QCOMPARE(rig.ui.schemeListView->currentIndex().row(), 1);
        QVERIFY(rig.ui.newSchemeEdit->text().isEmpty());
        // The first six lines of the list file are its head; the scheme names begin at the
        // seventh.
        QCOMPARE(fileLines(rig.folder.file("local/spisok.ini")).mid(6), (QStringList{"A", "Сокращённый"}));
        // A new scheme gets its file at once, with all ten rows of 42 blank fields, so the list
        // does not name a scheme without a file.
        QCOMPARE(fileLines(rig.folder.file("local/Сокращённый.ini")), QStringList(10, QString(" :").repeated(42)));
        QCOMPARE(row(rig.grid(), 1), QString(" | | | | | "));

        // A name already in the list, one with a path separator, the parent folder, and the name
        // of the list file itself. Each must give a single message and add nothing; one message in
        // every round also shows that messages() hands over only what came since the last call.
        for (const char *bad : {"A", "a/b", "..", "spisok"}) {
            rig.ui.newSchemeEdit->setText(QString::fromUtf8(bad));
            QTest::mouseClick(rig.ui.addSchemeButton, Qt::LeftButton);
            QCOMPARE(rig.messages().size(), 1);
            QCOMPARE(rig.day.schemeNames().size(), 2);
        }
        QVERIFY(!QFile::exists(rig.folder.file("local/a/b.ini")));
        QVERIFY(!QFile::exists(rig.folder.file("spisok.ini")));
        // Six lines of head and two names: the refused names did not reach the file either.
        QCOMPARE(fileLines(rig.folder.file("local/spisok.ini")).size(), 8);
    }

    void limitOfTen()
    {
        Rig rig({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"});
        // The empty name gets the limit message too, so the limit is checked before the name is
        // looked at.
        for (const QString &name : {QString(), QString("11")}) {
            rig.ui.newSchemeEdit->setText(name);
            QTest::mouseClick(rig.ui.addSchemeButton, Qt::LeftButton);
            QCOMPARE(rig.messages(), QStringList{"Количество распианий должно быть не более 10"});
        }
        QCOMPARE(rig.day.schemeNames().size(), 10);
    }

    void deleteSchemes()
    {
        Rig rig({"A", "B"});
        rig.ui.schemeListView->setCurrentIndex(rig.day.schemeListModel()->index(1, 0));
        // Queued before the call below, which does not return until its question is answered.
        answerNext(QMessageBox::No);
        rig.settingsWindow->onDeleteSchemeClicked();
        QCOMPARE(rig.day.schemeNames().size(), 2);
        QVERIFY(QFile::exists(rig.folder.file("local/B.ini")));

        answerNext(QMessageBox::Yes);
        rig.settingsWindow->onDeleteSchemeClicked();
        QCOMPARE(rig.day.schemeNames(), QStringList{"A"});
        QVERIFY(!QFile::exists(rig.folder.file("local/B.ini")));
        QCOMPARE(fileLines(rig.folder.file("local/spisok.ini")).mid(6), QStringList{"A"});
        // With B gone the selection falls back to A, so the grid still has a scheme to show.
        QCOMPARE(rig.ui.schemeListView->currentIndex().row(), 0);
        QVERIFY(rig.day.ringing());

        // The only scheme: a six-line list, the strip text hidden, the grid off.
        answerNext(QMessageBox::Yes);
        rig.settingsWindow->onDeleteSchemeClicked();
        // Only the head is left, with no names after it.
        QCOMPARE(fileLines(rig.folder.file("local/spisok.ini")).size(), 6);
        QVERIFY(rig.stripUi.textLabel->isHidden());
        QVERIFY(!rig.grid()->isEnabled());
        QVERIFY(!rig.day.ringing());
    }

    void failedDeleteKeepsEverything()
    {
        Rig rig({"A", "B"});
        // A folder where the list's temporary file goes blocks the write.
        QVERIFY(QFile::remove(rig.folder.file("local/spisok.ini")));
        // A folder now bears the list file's own name, so the new list cannot be put in its place.
        QVERIFY(QDir(rig.folder.path()).mkpath("local/spisok.ini"));
        rig.ui.schemeListView->setCurrentIndex(rig.day.schemeListModel()->index(1, 0));
        answerNext(QMessageBox::Yes);
        rig.settingsWindow->onDeleteSchemeClicked();
        QCOMPARE(rig.messages().size(), 1);
        QCOMPARE(rig.day.schemeNames().size(), 2);
        // The scheme file must outlive a failed write of the list; otherwise the program would
        // still name a scheme whose lessons are gone.
        QVERIFY(QFile::exists(rig.folder.file("local/B.ini")));
        QVERIFY(rig.day.ringing());
    }

    // A hand-made list naming the list file itself: that name is skipped with a message, so no
    // scheme operation can reach the list file through it.
    void schemeNamedLikeTheList()
    {
        Rig rig({"A", "spisok"});
        QCOMPARE(rig.day.schemeNames(), QStringList{"A"});
        // Kept in a variable because messages() would come back empty on a second call.
        const QStringList shown = rig.messages();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().contains("spisok"), qPrintable(shown.first()));
        QTest::mouseClick(rig.gridUi().saveSchemeButton, Qt::LeftButton);
        // Saving scheme A leaves the list file as it was, with the skipped name still in it.
        QCOMPARE(fileLines(rig.folder.file("local/spisok.ini")).mid(6), (QStringList{"A", "spisok"}));
    }

    void serverModeLocksEditing()
    {
        Rig rig;
        rig.ui.localSourceSwitch->setChecked(false);
        // The switch alone is not relied on: applySource() is called to put the chosen source into
        // effect.
        rig.settingsWindow->applySource();
        WeekGrid *g = rig.grid();
        const zvtest::WeekGridControls c(g);
        for (int i = 1; i <= 10; ++i)
            for (int j = 1; j <= 6; ++j)
                QVERIFY(!c.boxes[i][j]->isEnabled());
        QVERIFY(!c.copyDayButton->isEnabled() && !c.saveSchemeButton->isEnabled());
        QVERIFY(!rig.ui.newSchemeEdit->isEnabled() && !rig.ui.addSchemeButton->isEnabled());
        // Without the context menu the list offers no way to delete a scheme that belongs to the
        // server.
        QCOMPARE(rig.ui.schemeListView->contextMenuPolicy(), Qt::NoContextMenu);
        QVERIFY(c.clipboardButton->isEnabled());   // the clipboard copy works in both modes

        rig.ui.localSourceSwitch->setChecked(true);
        rig.settingsWindow->applySource();
        // Back in local mode only the fields a user may set come back; the end minute (field 4) is
        // worked out and stays disabled.
        QVERIFY(c.boxes[1][1]->isEnabled() && !c.boxes[1][4]->isEnabled());
        QCOMPARE(rig.ui.schemeListView->contextMenuPolicy(), Qt::CustomContextMenu);
    }

    void zeroLessonRenumbers()
    {
        Rig rig;
        QCOMPARE(rig.gridUi().rowLabels[1]->text(), QString("1"));
        rig.ui.zeroLessonCheck->setChecked(true);
        // The numbering changes once the settings are saved. Only the labels shift, from 1 to 10
        // down to 0 to 9; the rows keep their indexes.
        rig.settingsWindow->onSaveSettingsClicked();
        QCOMPARE(rig.gridUi().rowLabels[1]->text(), QString("0"));
        QCOMPARE(rig.gridUi().rowLabels[10]->text(), QString("9"));
    }

    void clipboard()
    {
        Rig rig;
        WeekGrid *g = rig.grid();
        const zvtest::WeekGridControls c(g);
        pick(c.boxes[2][6], "5");   // unsaved: copied as shown
        QTest::mouseClick(c.clipboardButton, Qt::LeftButton);
        const QMimeData *m = QApplication::clipboard()->mimeData();
        QVERIFY(m);
        // The expected bytes are built from the texts in the boxes, so the unsaved break of 5 has
        // to be in them. As the same functions may serve the program, the literal checks below pin
        // the content down independently.
        const QByteArray rtf = rtfBytes(dayTable(lessonNumbers(0), g->texts()));
        QCOMPARE(m->data("text/rtf"), rtf);
        QCOMPARE(m->data("application/rtf"), rtf);
        QVERIFY(rtf.contains("1\\cell\r\n8:00\\cell\r\n8:45\\cell\r\n45\\cell\r\n10\\cell"));
        QVERIFY(m->text().contains("1\t8:00\t8:45\t45\t10"));
    }

    void everyControlHasItsOwnName()
    {
        Rig rig;
        // click() is used because, unlike setChecked(), it also sends clicked(). The sound
        // controls have to be showing, or the visibility filter below would leave them out.
        if (!rig.ui.announceCheck->isChecked())
            rig.ui.announceCheck->click();
        QVERIFY(rig.ui.soundGroup->isVisibleTo(rig.settingsWindow));
        QStringList names;
        QStringList unnamed;
        for (QWidget *w : rig.settingsWindow->findChildren<QWidget *>()) {
            if (!(qobject_cast<QAbstractButton *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QLineEdit *>(w)
                  || qobject_cast<QScrollBar *>(w) || qobject_cast<QTreeView *>(w) || qobject_cast<QGroupBox *>(w)))
                continue;
            // Asks whether the widget would show with the window, so controls scrolled out of view
            // still count.
            if (!w->isVisibleTo(rig.settingsWindow))
                continue;   // pop-ups, a view's own scroll bars
            // A widget with no accessible interface counts as unnamed, just like one whose name is
            // blank.
            QAccessibleInterface *a = QAccessible::queryAccessibleInterface(w);
            const QString name = a ? a->text(QAccessible::Name) : QString();
            if (name.trimmed().isEmpty())
                unnamed << w->metaObject()->className();
            names << name;
        }
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(',')));
        QStringList twice;
        // Collects each repeated name once, so the failure message lists the clashes without
        // repeats.
        for (const QString &n : names)
            if (names.count(n) > 1 && !twice.contains(n))
                twice << n;
        QVERIFY2(twice.isEmpty(), qPrintable(twice.join('|')));
        // The strip's arrows are labels in another window, so the loop above does not reach them.
        for (QLabel *arrow : {rig.stripUi.whitePreviousArrow, rig.stripUi.whiteNextArrow, rig.stripUi.blackPreviousArrow, rig.stripUi.blackNextArrow})
            QVERIFY(!arrow->accessibleName().isEmpty());
    }

    // The designed sizes; on the test screen (1024 x 600) the window fits it and its content scrolls.
    void windowSizes()
    {
        Rig rig;
        QScreen *screen = QGuiApplication::primaryScreen();
        const QRect available = screen->availableGeometry();
        // A precondition of the test: on a screen with room for all 710 pixels there would be
        // nothing to scroll and the checks below would not fit.
        QVERIFY2(available.height() < 710, qPrintable(QString::number(available.height())));
        QCOMPARE(rig.settingsWindow->designedSize(), QSize(890, 710));
        QCOMPARE(rig.ui.contentScroller->widget()->size(), QSize(890, 710));
        QVERIFY(available.contains(rig.settingsWindow->frameGeometry()));
        QTRY_VERIFY(rig.ui.contentScroller->verticalScrollBar()->isVisible());
        QVERIFY(rig.ui.weekGrid->geometry().bottom() < rig.ui.scheduleGroup->height());
        // The last control can be scrolled into view.
        QPushButton *saveScheme = rig.gridUi().saveSchemeButton;
        rig.ui.contentScroller->ensureWidgetVisible(saveScheme);
        // The button sits inside the scrolled content, so its place is converted to window
        // coordinates before it is compared with the window's rectangle.
        const QRect save(saveScheme->mapTo(rig.settingsWindow, QPoint(0, 0)), saveScheme->size());
        QVERIFY(rig.settingsWindow->rect().contains(save));

        rig.settingsWindow->openSchedule();
        QVERIFY(rig.ui.settingsGroup->isHidden());
        QCOMPARE(rig.settingsWindow->designedSize(), QSize(890, 411));
        // Lets the pending layout and resize events run, so the scroll bar's state is that of the
        // smaller window.
        QCoreApplication::processEvents();
        QVERIFY(!rig.ui.contentScroller->verticalScrollBar()->isVisible());   // its height fits
        QVERIFY(rig.ui.scheduleGroup->geometry().bottom() < 411);
        rig.settingsWindow->openSettings();
        QCOMPARE(rig.settingsWindow->designedSize(), QSize(890, 710));
        // Growing back from 411 to the designed 710 must again stop at the height of the screen.
        QVERIFY(rig.settingsWindow->height() <= available.height());
        QVERIFY(rig.ui.settingsGroup->isVisible());
    }
};

QTEST_MAIN(TstWeekGrid)
#include "tst_weekgrid.moc"
