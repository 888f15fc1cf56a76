// The week editor and the scheme list driven through the real settings window.
#include "common/apprig.h"
#include "engine/qttranslations.h"
#include "settings/rtftable.h"
#include "settings/toggleswitch.h"
#include "settings/weekgrid.h"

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
    // findText() gives -1 for an entry the box does not offer. QVERIFY2 then leaves pick() alone:
    // the failure is recorded, but the calling test runs on.
    const int at = c->findText(text);
    QVERIFY2(at >= 0, qPrintable(text));
    c->setCurrentIndex(at);
    // Qt emits activated() for a user's choice and not for setCurrentIndex(), so it is emitted by
    // hand. Without it, slots connected to activated() would not run.
    emit c->activated(at);
}

// Joins the six cells of lesson i: start hour and minute, end hour and minute, length, break. A
// lesson of 8:00-8:45 with a 10 minute break reads "8|00|8|45|45|10". A blank cell holds one
// space, so an empty row reads " | | | | | ".
QString row(WeekGrid *g, int i)
{
    QStringList cells;
    for (int j = 1; j <= 6; ++j)
        cells << g->comb[i][j]->currentText();
    return cells.join('|');
}

QStringList fileLines(const QString &path)
{
    return zv::readAnsiLines(path).lines;
}

// Answers the next modal question with the given button.
void answerNext(QMessageBox::StandardButton button)
{
    // Must be called before the action that asks. The zero timer fires on the next turn of the
    // event loop, which is the one the modal box runs while it blocks the caller. If no message
    // box is active at that moment, nothing is clicked.
    QTimer::singleShot(0, [button] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->button(button)->click();
    });
}

// Answers every modal question while it lives: the first with `first`, any later one with No.
struct Answerer {
    // The question texts in the order they came. The size also tells the timer whether it is
    // answering the first question or a later one.
    QStringList asked;
    QStringList firstButtons;   // the first question's buttons, as they read
    QTimer timer;
    explicit Answerer(QMessageBox::StandardButton first)
    {
        // A repeating timer, because one action can ask twice in a row. It keeps ticking inside
        // each box's own event loop, while the code that opened the box is still blocked.
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this, first] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            if (asked.isEmpty())
                for (QAbstractButton *b : box->buttons())
                    firstButtons << b->text().remove('&');   // without the shortcut's mark
            // Added before the button is chosen, so a size of 1 means this is the first question.
            // If the box lacks the wanted button, the next line falls back to No.
            asked << box->text();
            QAbstractButton *button = box->button(asked.size() == 1 ? first : QMessageBox::No);
            (button ? button : box->button(QMessageBox::No))->click();
        });
        timer.start();
    }
};

// The program started over its own folder, with the settings window open. Scheme files, list and
// settings are written before start(), so the program finds them when it loads. Each named scheme
// gets a single lesson, 8:00-8:45.
struct Rig : AppRig {
    WeekGrid *grid() { return form3->sGroupBox6; }
    explicit Rig(const QStringList &names = {"A"})
    {
        for (const QString &n : names)
            folder.scheme(n, {"8:00-8:45"});
        folder.list(names);
        settings(zvtest::localSettings());
        start();
        form3->openSettings();
    }
};
} // namespace

// Qt Test runs the private slots in the order written, and a slot ending in _data supplies the
// rows for the test of the same name. Tests that need the window build their own Rig, so edits and
// files do not carry over from one test to the next.
class TstWeekGrid : public QObject {
    Q_OBJECT
    QTemporaryDir config;

private slots:
    void initTestCase()
    {
        // Points the configuration folder at a temporary one before the first window is made, so
        // the tests neither read nor change the settings of the user running them.
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        QVERIFY(installQtTranslations());
    }

    void opensOnToday()
    {
        Rig rig;
        // dayOfWeek() counts from 1 for Monday to 7 for Sunday, which is also how denradbut is
        // indexed.
        const int today = QDate::currentDate().dayOfWeek();
        QVERIFY(rig.grid()->denradbut[today]->isChecked());
        QCOMPARE(rig.grid()->shownDay(), today);
        QCOMPARE(row(rig.grid(), 1), QString("8|00|8|45|45|10"));
        QCOMPARE(row(rig.grid(), 2), QString(" | | | | | "));
        // The end hour (column 3) is worked out from the start and the length, so it is locked,
        // while the length (column 5) can be edited.
        QVERIFY(!rig.grid()->comb[1][3]->isEnabled() && rig.grid()->comb[1][5]->isEnabled());
        QCOMPARE(rig.grid()->sLabelFX1->text(), "сегодня " + DenNed(today));
    }

    void editSwitchDaysSaveAndReload()
    {
        Rig rig;
        WeekGrid *g = rig.grid();
        // A radio button reacts to clicks on its indicator and label, not on its whole width. The
        // click goes near the left edge because the default, the middle of the widget, could miss.
        QTest::mouseClick(g->denradbut[1], Qt::LeftButton, {}, QPoint(8, 8));
        QCOMPARE(g->shownDay(), 1);
        pick(g->comb[1][1], "8");
        pick(g->comb[1][2], "30");
        pick(g->comb[1][5], "35");
        // The end follows the start and the length: 8:30 plus 35 minutes is 9:05. The break of 10
        // minutes then gives row 2 its start, 9:15, with the rest of that row still blank.
        QCOMPARE(row(g, 1), QString("8|30|9|05|35|10"));
        QCOMPARE(row(g, 2), QString("9|15| | | | "));
        pick(g->comb[2][5], "45");
        // 9:15 plus 45 minutes is 10:00, so the hour carries over. The break stays blank until it
        // is picked.
        QCOMPARE(row(g, 2), QString("9|15|10|00|45| "));
        // Tuesday, with the right button: Monday's edits go into the table, Tuesday is shown.
        QTest::mouseClick(g->denradbut[2], Qt::RightButton, {}, QPoint(8, 8));
        QCOMPARE(g->shownDay(), 2);
        QVERIFY(g->denradbut[2]->isChecked());   // so a day copy lands on the day shown
        QCOMPARE(row(g, 2), QString(" | | | | | "));
        QTest::mouseClick(g->denradbut[1], Qt::LeftButton, {}, QPoint(8, 8));
        // Monday's second lesson comes back from the table, where leaving the day had put it.
        // Nothing has been saved to the file yet.
        QCOMPARE(row(g, 2), QString("9|15|10|00|45| "));
        QTest::mouseClick(g->sSpeedButton2, Qt::LeftButton);
        QVERIFY(rig.messages().isEmpty());
        // Row 3 has no end hour: the break of row 2 is blanked; Tuesday is written as stored.
        const QStringList lines = fileLines(rig.folder.file("local/A.ini"));
        QCOMPARE(lines.size(), 10);
        QVERIFY(lines[0].startsWith("8:30:9:05:35:10:8:00:8:45:45:10:"));
        QVERIFY(lines[1].startsWith("9:15:10:00:45: : : : : : : :"));
        Shema back;
        QVERIFY(LoadShema(back, rig.folder.file("local/A.ini")).loaded);
        // Reading the file back must give the table held in memory. A difference would mean that
        // saving and loading disagree on the format.
        QCOMPARE(back, rig.shared.shema);
        QVERIFY(rig.form1->Timer2.isEnabled());
        QCOMPARE(rig.shared.zvon.start(1, 1), QString("8:30"));   // the engine took the saved file
    }

    // A week edited in the grid is never dropped without a question, whichever way the grid is left.
    void unsavedEdits_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<int>("answer");
        // Five ways of leaving the grid times three answers give 15 rows, each run with a fresh
        // Rig.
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
        const QString fileA = rig.folder.file("local/A.ini");
        const QStringList before = fileLines(fileA);
        // Monday edited and stored by going to Tuesday, Tuesday edited and only shown.
        QTest::mouseClick(g->denradbut[1], Qt::LeftButton, {}, QPoint(8, 8));
        pick(g->comb[1][5], "40");
        QTest::mouseClick(g->denradbut[2], Qt::LeftButton, {}, QPoint(8, 8));
        pick(g->comb[1][5], "35");
        // Both kinds of edit are pending here: Monday's 40 is in the table, Tuesday's 35 is still
        // in the boxes alone.
        QVERIFY(rig.form3->gridHasUnsavedEdits());
        rig.form3->CheckBox6->setChecked(true);   // seen in setting.ini when the settings are saved

        {
            // Lives for this block, so its timer is gone before the files are checked and cannot
            // answer a box opened later in the test.
            Answerer answerer{QMessageBox::StandardButton(answer)};
            if (way == "close") {
                rig.form3->close();
            } else if (way == "settings save") {
                QTest::mouseClick(rig.form3->sSpeedButton5, Qt::LeftButton);
            } else if (way == "choose") {
                // The list starts on A, so one step down asks for B.
                QTest::keyClick(rig.form3->sListView2, Qt::Key_Down);
            } else if (way == "add") {
                rig.form3->sEdit6->setText("Новое");
                QTest::mouseClick(rig.form3->sSpeedButton1, Qt::LeftButton);
            } else {
                rig.form3->E1Click();   // the delete question itself is answered No
            }
            QVERIFY(!answerer.asked.isEmpty());
            QCOMPARE(answerer.asked.first(), QString("Сохранить изменения в расписании «A»?"));
            QCOMPARE(answerer.firstButtons.size(), 3);
            for (const char *text : {"Да", "Нет", "Отмена"})
                QVERIFY2(answerer.firstButtons.contains(QString::fromUtf8(text)), qPrintable(answerer.firstButtons.join(',')));
            // Deleting asks its own question after the one about the edits, hence two. Cancel at
            // the first stops the deletion before its question is reached. The other ways ask
            // once.
            QCOMPARE(answerer.asked.size(), way == "delete" && answer != QMessageBox::Cancel ? 2 : 1);
        }
        QVERIFY(rig.messages().isEmpty());

        const QStringList after = fileLines(fileA);
        if (answer == QMessageBox::Cancel) {
            // Nothing happened: the window, the list, the settings and the edits are as they were.
            QCOMPARE(after, before);
            QVERIFY(rig.form3->isVisible());
            QCOMPARE(rig.form3->sListView2->currentIndex().row(), 0);
            QCOMPARE(rig.shared.spisok.stringList(), (QStringList{"A", "B"}));
            QCOMPARE(zv::readAnsiLines(rig.form3->settingPath()).lines.value(19), QString("0"));
            // Tuesday is still the day shown, with its unsaved length: 8:00 plus 35 minutes is
            // 8:35.
            QCOMPARE(row(g, 1), QString("8|00|8|35|35|10"));
            QVERIFY(rig.form3->gridHasUnsavedEdits());
            return;
        }
        if (answer == QMessageBox::Yes) {
            // Both days are saved, but the last break differs. Monday, already in the table, keeps
            // its 10. Tuesday is the day shown, and its break is blanked because the next row has
            // no end hour.
            QVERIFY2(after[0].startsWith("8:00:8:40:40:10:8:00:8:35:35: :"), qPrintable(after[0]));
        } else {
            QCOMPARE(after, before);
        }
        // The way out went on.
        if (way == "close")
            QVERIFY(rig.form3->isHidden());
        if (way == "settings save")
            QCOMPARE(zv::readAnsiLines(rig.form3->settingPath()).lines.value(19), QString("1"));
        if (way == "choose")
            QCOMPARE(rig.form3->sListView2->currentIndex().row(), 1);
        if (way == "add")
            QCOMPARE(rig.shared.spisok.stringList(), (QStringList{"A", "B", "Новое"}));
        // The grid shows what the file of its scheme holds, also after closing and opening again
        // (a kept scheme just saved stays shown as it was edited).
        if (way == "close")
            rig.form3->openSettings();
        QVERIFY(!rig.form3->gridHasUnsavedEdits());
        // The scheme was saved but not loaded again, so the break cell may still show the 10 that
        // was written to the file as a blank. Comparing the grid with the file would fail on that
        // cell.
        if (way == "delete" && answer == QMessageBox::Yes)
            return;
        // The scheme to compare with depends on the way taken: B after choosing, the new one after
        // adding, A otherwise.
        const QString shownScheme = rig.form3->sListView2->currentIndex().data().toString();
        Shema file;
        QVERIFY(LoadShema(file, rig.folder.file("local/" + shownScheme + ".ini")).loaded);
        QCOMPARE(g->texts(), LoadDen(file, g->shownDay(), GridTexts()));
    }

    // Qt's own dialogs speak Russian.
    void standardButtonsReadRussian()
    {
        // The box is not shown. Its standard buttons take their text when they are made, so the
        // translation has to be installed before this line, as initTestCase() does. The '&' marks
        // the shortcut letter and is removed before comparing.
        QMessageBox box(QMessageBox::Question, "Вопрос", "?", QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        QCOMPARE(box.button(QMessageBox::Yes)->text().remove('&'), QString("Да"));
        QCOMPARE(box.button(QMessageBox::No)->text().remove('&'), QString("Нет"));
        QCOMPARE(box.button(QMessageBox::Cancel)->text().remove('&'), QString("Отмена"));
    }

    void copyDay()
    {
        Rig rig;
        WeekGrid *g = rig.grid();
        QTest::mouseClick(g->denradbut[3], Qt::LeftButton, {}, QPoint(8, 8));
        pick(g->comb[1][5], "20");   // not stored: the copy replaces it
        // Changes Monday's start hour straight in the table, so the copy has something to show
        // that differs from Wednesday's own lesson.
        rig.shared.shema.at(1, 1) = "9";
        g->MenuItem[1]->trigger();
        QCOMPARE(g->shownDay(), 3);
        // The cells are copied as they stand and the end is not worked out again: the start reads
        // 9:00 while the end stays 8:45. The 20 picked before is gone.
        QCOMPARE(row(g, 1), QString("9|00|8|45|45|10"));
        // A row holds six columns a day, so Wednesday's start hour is column (3 - 1) * 6 + 1 = 13.
        // Monday's column 1 must stay as it was.
        QCOMPARE(rig.shared.shema.at(1, 13), QString("9"));
        QCOMPARE(rig.shared.shema.at(1, 1), QString("9"));
        QCOMPARE(g->MenuItem[7]->text(), QString("воскресенье"));
    }

    // The copy menu says which way the copy goes: onto the day shown.
    void copyMenuNamesTheDayShown_data()
    {
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("title");
        // The title puts the day in the accusative. Monday keeps its form, while Wednesday, Friday
        // and Saturday change their ending, so a title built from the plain day names would fail
        // on those rows.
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
        QTest::mouseClick(g->denradbut[shown], Qt::LeftButton, {}, QPoint(8, 8));
        QTest::mouseClick(g->SpeedButton1, Qt::LeftButton);
        QTRY_VERIFY(g->PopupMenu4->isVisible());
        const QList<QAction *> actions = g->PopupMenu4->actions();
        QCOMPARE(actions.first()->text(), title);
        // The title is a menu entry like the others, so it is disabled to keep it from being
        // picked.
        QVERIFY(!actions.first()->isEnabled());
        QVERIFY(actions.at(1)->isSeparator());
        // The day entries start at index 1, matching the day numbers, so index 0 is left out of
        // the comparison.
        QCOMPARE(actions.mid(2), (QList<QAction *>(g->MenuItem.begin() + 1, g->MenuItem.end())));
        g->PopupMenu4->close();
    }

    void addAndRefuse()
    {
        Rig rig;
        rig.form3->sEdit6->setText("Сокращённый");
        QTest::mouseClick(rig.form3->sSpeedButton1, Qt::LeftButton);
        QCOMPARE(rig.shared.spisok.stringList(), (QStringList{"A", "Сокращённый"}));
        QCOMPARE(rig.form3->sListView2->currentIndex().row(), 1);
        QVERIFY(rig.form3->sEdit6->text().isEmpty());
        // The scheme names start after the first six lines of the list file, hence mid(6) here and
        // in the tests below.
        QCOMPARE(fileLines(rig.folder.file("local/spisok.ini")).mid(6), (QStringList{"A", "Сокращённый"}));
        // A new scheme is written out in full although it is empty: ten lessons of 7 days * 6
        // cells = 42 blank fields each.
        QCOMPARE(fileLines(rig.folder.file("local/Сокращённый.ini")), QStringList(10, QString(" :").repeated(42)));
        QCOMPARE(row(rig.grid(), 1), QString(" | | | | | "));

        // A name becomes a file name in the local folder. These are a name already listed, one
        // with a folder separator, the parent folder, and the list file's own name.
        for (const char *bad : {"A", "a/b", "..", "spisok"}) {
            rig.form3->sEdit6->setText(QString::fromUtf8(bad));
            QTest::mouseClick(rig.form3->sSpeedButton1, Qt::LeftButton);
            // One message in every round, not a growing number: messages() returns what came since
            // it was last read.
            QCOMPARE(rig.messages().size(), 1);
            QCOMPARE(rig.shared.spisok.rowCount(), 2);
        }
        QVERIFY(!QFile::exists(rig.folder.file("local/a/b.ini")));
        QVERIFY(!QFile::exists(rig.folder.file("spisok.ini")));
        // Six leading lines plus the two names: the refused ones left no trace in the file.
        QCOMPARE(fileLines(rig.folder.file("local/spisok.ini")).size(), 8);
    }

    void limitOfTen()
    {
        Rig rig({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"});
        // The empty name gets the same message as a usable one, so with ten schemes the limit is
        // what is reported, whatever was typed.
        for (const QString &name : {QString(), QString("11")}) {
            rig.form3->sEdit6->setText(name);
            QTest::mouseClick(rig.form3->sSpeedButton1, Qt::LeftButton);
            QCOMPARE(rig.messages(), QStringList{"Количество распианий должно быть не более 10"});
        }
        QCOMPARE(rig.shared.spisok.rowCount(), 10);
    }

    void deleteSchemes()
    {
        Rig rig({"A", "B"});
        rig.form3->sListView2->setCurrentIndex(rig.shared.spisok.index(1));
        // Set up before E1Click(), which does not return until its question is answered.
        answerNext(QMessageBox::No);
        rig.form3->E1Click();
        QCOMPARE(rig.shared.spisok.rowCount(), 2);
        QVERIFY(QFile::exists(rig.folder.file("local/B.ini")));

        answerNext(QMessageBox::Yes);
        rig.form3->E1Click();
        QCOMPARE(rig.shared.spisok.stringList(), QStringList{"A"});
        QVERIFY(!QFile::exists(rig.folder.file("local/B.ini")));
        QCOMPARE(fileLines(rig.folder.file("local/spisok.ini")).mid(6), QStringList{"A"});
        // The selection falls back to the scheme that is left, so the grid still has one to show.
        QCOMPARE(rig.form3->sListView2->currentIndex().row(), 0);
        QVERIFY(rig.form1->Timer2.isEnabled());

        // The only scheme: a six-line list, the strip text hidden, the grid off.
        answerNext(QMessageBox::Yes);
        rig.form3->E1Click();
        QCOMPARE(fileLines(rig.folder.file("local/spisok.ini")).size(), 6);
        QVERIFY(rig.form1->Label1->isHidden());
        QVERIFY(!rig.grid()->isEnabled());
        QVERIFY(!rig.form1->Timer2.isEnabled());
    }

    void failedDeleteKeepsEverything()
    {
        Rig rig({"A", "B"});
        // A folder where the list's temporary file goes blocks the write.
        QVERIFY(QFile::remove(rig.folder.file("local/spisok.ini")));
        // Puts a folder at the list's own path, so no file can be written there or moved over it.
        QVERIFY(QDir(rig.folder.path()).mkpath("local/spisok.ini"));
        rig.form3->sListView2->setCurrentIndex(rig.shared.spisok.index(1));
        answerNext(QMessageBox::Yes);
        rig.form3->E1Click();
        QCOMPARE(rig.messages().size(), 1);
        QCOMPARE(rig.shared.spisok.rowCount(), 2);
        // The scheme's file has to outlast a failed list write. Otherwise the list would go on
        // naming B with no file behind it.
        QVERIFY(QFile::exists(rig.folder.file("local/B.ini")));
        QVERIFY(rig.form1->Timer2.isEnabled());
    }

    // A hand-made list naming the list file itself: that name is skipped with a message, so no
    // scheme operation can reach the list file through it.
    void schemeNamedLikeTheList()
    {
        Rig rig({"A", "spisok"});
        QCOMPARE(rig.shared.spisok.stringList(), QStringList{"A"});
        const QStringList shown = rig.messages();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().contains("spisok"), qPrintable(shown.first()));
        QTest::mouseClick(rig.grid()->sSpeedButton2, Qt::LeftButton);
        // Saving the grid writes scheme A and leaves the hand-made list alone, including the name
        // that was skipped.
        QCOMPARE(fileLines(rig.folder.file("local/spisok.ini")).mid(6), (QStringList{"A", "spisok"}));
    }

    void serverModeLocksEditing()
    {
        Rig rig;
        rig.form3->ToggleSwitch1->setChecked(false);
        // Called directly to apply the mode that the switch now shows: off for server mode, on for
        // local mode.
        rig.form3->ServLockal();
        WeekGrid *g = rig.grid();
        for (int i = 1; i <= 10; ++i)
            for (int j = 1; j <= 6; ++j)
                QVERIFY(!g->comb[i][j]->isEnabled());
        QVERIFY(!g->SpeedButton1->isEnabled() && !g->sSpeedButton2->isEnabled());
        QVERIFY(!rig.form3->sEdit6->isEnabled() && !rig.form3->sSpeedButton1->isEnabled());
        QCOMPARE(rig.form3->sListView2->contextMenuPolicy(), Qt::NoContextMenu);
        QVERIFY(g->SpeedButton2->isEnabled());   // the clipboard copy works in both modes

        rig.form3->ToggleSwitch1->setChecked(true);
        rig.form3->ServLockal();
        // Unlocking must not simply enable every box: the end columns are worked out and stay
        // locked in local mode too.
        QVERIFY(g->comb[1][1]->isEnabled() && !g->comb[1][4]->isEnabled());
        QCOMPARE(rig.form3->sListView2->contextMenuPolicy(), Qt::CustomContextMenu);
    }

    void zeroLessonRenumbers()
    {
        Rig rig;
        QCOMPARE(rig.grid()->labnom[1]->text(), QString("1"));
        rig.form3->CheckBox4->setChecked(true);
        // The new numbering shows once the settings are saved. All labels then move down by one,
        // so 1 becomes 0 and 10 becomes 9.
        rig.form3->sSpeedButton5Click();
        QCOMPARE(rig.grid()->labnom[1]->text(), QString("0"));
        QCOMPARE(rig.grid()->labnom[10]->text(), QString("9"));
    }

    void clipboard()
    {
        Rig rig;
        WeekGrid *g = rig.grid();
        pick(g->comb[2][6], "5");   // unsaved: copied as shown
        QTest::mouseClick(g->SpeedButton2, Qt::LeftButton);
        const QMimeData *m = QApplication::clipboard()->mimeData();
        QVERIFY(m);
        // The expected bytes are built from the grid's present texts, so the unsaved 5 has to be
        // among them. Programs look for RTF under either of two type names, and both must carry
        // the same data.
        const QByteArray rtf = rtfBytes(dayTable(Pereschet_num_ur(0), g->texts()));
        QCOMPARE(m->data("text/rtf"), rtf);
        QCOMPARE(m->data("application/rtf"), rtf);
        // Checks one row literally, so a mistake in the table builder cannot hide by being on both
        // sides of the comparison. Hour and minute share a cell: number, start, end, length,
        // break.
        QVERIFY(rtf.contains("1\\cell\r\n8:00\\cell\r\n8:45\\cell\r\n45\\cell\r\n10\\cell"));
        QVERIFY(m->text().contains("1\t8:00\t8:45\t45\t10"));
    }

    void everyControlHasItsOwnName()
    {
        Rig rig;
        // Ticking this box brings up GroupBox3, so its controls are part of the check. click()
        // also emits clicked(), which setChecked() does not.
        if (!rig.form3->CheckBox1->isChecked())
            rig.form3->CheckBox1->click();
        QVERIFY(rig.form3->GroupBox3->isVisibleTo(rig.form3.get()));
        QStringList names;
        QStringList unnamed;
        for (QWidget *w : rig.form3->findChildren<QWidget *>()) {
            if (!(qobject_cast<QAbstractButton *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QLineEdit *>(w)
                  || qobject_cast<QScrollBar *>(w) || qobject_cast<QTreeView *>(w) || qobject_cast<QGroupBox *>(w)))
                continue;
            if (!w->isVisibleTo(rig.form3.get()))
                continue;   // pop-ups, a view's own scroll bars
            // A widget without an accessible interface counts as unnamed. The interface belongs to
            // Qt and is not deleted here.
            QAccessibleInterface *a = QAccessible::queryAccessibleInterface(w);
            const QString name = a ? a->text(QAccessible::Name) : QString();
            if (name.trimmed().isEmpty())
                unnamed << w->metaObject()->className();
            names << name;
        }
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(',')));
        QStringList twice;
        for (const QString &n : names)
            if (names.count(n) > 1 && !twice.contains(n))
                twice << n;
        QVERIFY2(twice.isEmpty(), qPrintable(twice.join('|')));
        // The arrows are labels in the main window, so the search through the settings window does
        // not reach them.
        for (QLabel *arrow : {rig.form1->Image1, rig.form1->Image2, rig.form1->Image3, rig.form1->Image4})
            QVERIFY(!arrow->accessibleName().isEmpty());
    }

    // The designed sizes; on the test screen (1024 x 600) the window fits it and its content scrolls.
    void windowSizes()
    {
        Rig rig;
        QScreen *screen = QGuiApplication::primaryScreen();
        const QRect available = screen->availableGeometry();
        // The test needs a screen lower than the full window's 710. On a taller one there would be
        // no scrolling to check.
        QVERIFY2(available.height() < 710, qPrintable(QString::number(available.height())));
        QCOMPARE(rig.form3->designedSize(), QSize(890, 710));
        QCOMPARE(rig.form3->contentScroller->widget()->size(), QSize(890, 710));
        QVERIFY(available.contains(rig.form3->frameGeometry()));
        QTRY_VERIFY(rig.form3->contentScroller->verticalScrollBar()->isVisible());
        QVERIFY(rig.form3->sGroupBox6->geometry().bottom() < rig.form3->sGroupBox5->height());
        // The last control can be scrolled into view.
        rig.form3->contentScroller->ensureWidgetVisible(rig.form3->sGroupBox6->sSpeedButton2);
        // The button's place is taken in window coordinates after scrolling, so it can be compared
        // with what the window really shows.
        const QRect save(rig.form3->sGroupBox6->sSpeedButton2->mapTo(rig.form3.get(), QPoint(0, 0)),
                         rig.form3->sGroupBox6->sSpeedButton2->size());
        QVERIFY(rig.form3->rect().contains(save));

        rig.form3->openSchedule();
        QVERIFY(rig.form3->sGroupBox2->isHidden());
        QCOMPARE(rig.form3->designedSize(), QSize(890, 411));
        // Lets the pending layout run first, as the scroll bar may still be there from the taller
        // content.
        QCoreApplication::processEvents();
        QVERIFY(!rig.form3->contentScroller->verticalScrollBar()->isVisible());   // its height fits
        QVERIFY(rig.form3->sGroupBox5->geometry().bottom() < 411);
        rig.form3->openSettings();
        QCOMPARE(rig.form3->designedSize(), QSize(890, 710));
        QVERIFY(rig.form3->height() <= available.height());
        QVERIFY(rig.form3->sGroupBox2->isVisible());
    }
};

// Creates the QApplication that widgets need and runs the slots. The .moc file is included below
// because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TstWeekGrid)
#include "tst_weekgrid.moc"
