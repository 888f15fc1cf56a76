// The settings window's special days over a real program folder: the form writes osobye.ini at
// once, a change that touches today asks first, the server's file is only shown, a write error is
// told with nothing lost, and the calendar and the days ahead show what each date rings.
#include "common/apprig.h"
#include "common/modals.h"
#include "ui/common/qttranslations.h"
#include "ui/settings/specialdayseditor.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextCharFormat>
#include <QTreeWidget>
#include <QtTest>

using namespace zv;
using zvtest::AppRig;
using zvtest::needed;

namespace {
// The rig's clock: Monday 14.12.2026.
const QDate kToday(2026, 12, 14);

// A running program with its settings window open on the special days page. The files are written
// before start(), so they are loaded as they would be from a school's own folder.
struct Rig : AppRig {
    // This initializer runs after the AppRig base is built, so settingsWindow already exists when
    // it is searched.
    SpecialDaysEditor *editor = settingsWindow->findChild<SpecialDaysEditor *>();
    explicit Rig(const QStringList &special = {}, const QStringList &daysOff = {})
    {
        // The two schemes differ in the end of their one lesson. "Основное" stands first in the
        // list and is what a usual day rings in these tests.
        folder.scheme("Основное", {"8:00-8:45"});
        folder.scheme("Сокращённая", {"8:00-8:30"});
        folder.list({"Основное", "Сокращённая"});
        if (!special.isEmpty())
            QVERIFY(writeAnsiLines(folder.file("local/osobye.ini"), special).isEmpty());
        if (!daysOff.isEmpty())
            QVERIFY(writeAnsiLines(folder.file("local/kanikuly.ini"), daysOff).isEmpty());
        // Comes after the schemes, the list and the special days, because start() reads the folder
        // as it finds it.
        settings(zvtest::localSettings());
        start();
        settingsWindow->openSettings();
        auto *pages = needed<QTabWidget>(settingsWindow, "Неделя или особые дни");
        pages->setCurrentWidget(editor);
        // Lets the events queued by opening the window and changing the page run before a test
        // looks at the controls.
        QCoreApplication::processEvents();
    }
    // Finds a control by the Russian name it has for a screen reader, the same names that
    // serverSourceIsReadOnly compares with accessibleName().
    template <typename T>
    T *control(const QString &name) { return needed<T>(editor, name); }
    QListWidget *entries() { return control<QListWidget>("Список особых дней"); }
    QTreeWidget *preview() { return control<QTreeWidget>("Ближайшие 14 дней"); }
    // Fills the form and presses the button named `button`.
    void form(const QDate &from, const QDate &to, const QString &action, const QString &what, const QString &text)
    {
        // Only the fields are set here and press() is a separate step, so a test can queue the
        // answer to a question in between.
        control<QDateEdit>("Особый день: первый день")->setDate(from);
        control<QDateEdit>("Особый день: последний день")->setDate(to);
        auto *actions = control<QComboBox>("Особый день: действие");
        actions->setCurrentIndex(actions->findText(action));
        // The scheme and weekday boxes are touched only for the action that uses them; otherwise
        // they keep what an earlier step left in them.
        if (action == "схема")
            control<QComboBox>("Особый день: схема")->setCurrentText(what);
        if (action == "как") {
            auto *weekdays = control<QComboBox>("Особый день: как день недели");
            weekdays->setCurrentIndex(weekdays->findText(what));
        }
        control<QLineEdit>("Особый день: текст")->setText(text);
    }
    void press(const QString &button) { control<QPushButton>(button)->click(); }
    QStringList fileLines()
    {
        // Reads the disk and not the editor, so a change that reached only the list would be
        // noticed. The "(no file)" line tells a missing file from an empty one.
        const ReadResult r = readAnsiLines(folder.file("local/osobye.ini"));
        return r.exists ? r.lines : QStringList{"(no file)"};
    }
    QStringList listed()
    {
        // The list shows entries in the same form as the file's lines, which lets the tests
        // compare both with one expected value.
        QStringList lines;
        for (int i = 0; i < entries()->count(); ++i)
            lines << entries()->item(i)->text();
        return lines;
    }
};
} // namespace

// Each test makes its own Rig over its own files; the translations are the one thing they share.
class TstSpecialDaysEditor : public QObject {
    Q_OBJECT
private slots:
    // Done once before any window is made: standard message box buttons take their captions from
    // Qt's translations, and the checks expect "Нет".
    void initTestCase() { QVERIFY(installQtTranslations()); }

    // Add, change and delete, each written at once and in force; nothing touches today, so nothing is asked.
    void addChangeDelete()
    {
        Rig rig;
        // No answers are queued, and the list of questions is checked at the end: a question about
        // days other than today would show up there.
        zvtest::ModalAnswerer answerer;
        rig.form(QDate(2026, 12, 15), QDate(2026, 12, 15), "схема", "Сокращённая", "Предпраздничный день");
        rig.press("Добавить особый день");
        QCOMPARE(rig.fileLines(), QStringList{"15.12.2026 | схема Сокращённая | Предпраздничный день"});
        QCOMPARE(rig.day.ringingOn(QDate(2026, 12, 15)).scheme, QString("Сокращённая"));
        // The entry just added is the chosen one, ready for a change or a delete.
        QCOMPARE(rig.entries()->currentRow(), 0);

        // An entry takes one line of the file, so the line break in the text has to become a
        // space: "Рабочая\nсуббота" is stored as "Рабочая суббота". The 19th is a Saturday that
        // takes Friday's bells.
        rig.form(QDate(2026, 12, 19), QDate(2026, 12, 19), "как", "пятница", "Рабочая\nсуббота");
        rig.press("Добавить особый день");
        const QStringList two{"15.12.2026 | схема Сокращённая | Предпраздничный день", "19.12.2026 | как пятница | Рабочая суббота"};
        QCOMPARE(rig.fileLines(), two);
        QCOMPARE(rig.listed(), two);

        // Choosing an entry fills the form; a range of quiet days replaces it.
        rig.entries()->setCurrentRow(0);
        QCOMPARE(rig.control<QComboBox>("Особый день: схема")->currentText(), QString("Сокращённая"));
        QCOMPARE(rig.control<QLineEdit>("Особый день: текст")->text(), QString("Предпраздничный день"));
        // Choosing the entry left "Сокращённая" in the scheme box. The action is now "тихо", so
        // the scheme must not get into the written line.
        rig.form(QDate(2026, 12, 21), QDate(2026, 12, 23), "тихо", {}, "Экзамены");
        rig.press("Изменить выбранный особый день");
        // The changed entry keeps its place in the file although its dates now come after the
        // 19th; entries are not sorted by date.
        QCOMPARE(rig.fileLines(), (QStringList{"21.12.2026-23.12.2026 | тихо | Экзамены", two[1]}));
        // The 22nd lies inside the range and stands for its middle days; the 15th, which the old
        // entry covered, is a usual day again.
        QCOMPARE(rig.day.ringingOn(QDate(2026, 12, 22)).kind, DayKind::Quiet);
        QCOMPARE(rig.day.ringingOn(QDate(2026, 12, 15)).kind, DayKind::Usual);

        // Row 1 is the entry for the 19th, so the range that replaced the first one has to survive
        // the delete.
        rig.entries()->setCurrentRow(1);
        rig.press("Удалить выбранный особый день");
        QCOMPARE(rig.fileLines(), QStringList{"21.12.2026-23.12.2026 | тихо | Экзамены"});
        QCOMPARE(rig.listed(), rig.fileLines());
        QCOMPARE(answerer.questions(), QStringList());
        QCOMPARE(rig.messages(), QStringList());
    }

    // A change that takes today's bells otherwise asks first, "Нет" being the default; Нет writes nothing.
    void todayAsksFirst_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("row");         // the entry chosen first, -1 for none
        QTest::addColumn<int>("fromDays");    // the form's dates, from today
        QTest::addColumn<int>("toDays");
        QTest::addColumn<int>("answer");      // 0: no question expected
        QTest::addColumn<QStringList>("file");
        // Today has a quiet entry from the start, and the 20th is a day that can be changed
        // without touching today.
        const QStringList before{"14.12.2026 | тихо | Экзамен", "20.12.2026 | без звонков"};
        QTest::newRow("add today: Нет") << "Добавить особый день" << -1 << 0 << 0 << int(QMessageBox::No) << before;
        // From -2 to 2 gives 12.12 to 16.12, a range that starts and ends on other days but covers
        // today. It goes in beside today's own entry and does not replace it.
        QTest::newRow("add a range over today: Да") << "Добавить особый день" << -1 << -2 << 2 << int(QMessageBox::Yes)
                                                    << before + QStringList{"12.12.2026-16.12.2026 | как пятница"};
        // The 15th does not touch today, so the entry is written with no question.
        QTest::newRow("add tomorrow: not asked") << "Добавить особый день" << -1 << 1 << 1 << 0
                                                 << before + QStringList{"15.12.2026 | как пятница"};
        // Here the old date, the 20th, is harmless and the new one is today: the question has to
        // look at the new dates.
        QTest::newRow("change an entry to today: Нет") << "Изменить выбранный особый день" << 1 << 0 << 0 << int(QMessageBox::No) << before;
        // The other way round: today's entry would move to 17.12, which takes today's quiet away,
        // so the old dates count as well.
        QTest::newRow("change today's entry away: Нет") << "Изменить выбранный особый день" << 0 << 3 << 3 << int(QMessageBox::No) << before;
        QTest::newRow("delete today's entry: Нет") << "Удалить выбранный особый день" << 0 << 0 << 0 << int(QMessageBox::No) << before;
        QTest::newRow("delete today's entry: Да") << "Удалить выбранный особый день" << 0 << 0 << 0 << int(QMessageBox::Yes)
                                                  << QStringList{before[1]};
    }
    void todayAsksFirst()
    {
        QFETCH(QString, button);
        QFETCH(int, row);
        QFETCH(int, fromDays);
        QFETCH(int, toDays);
        QFETCH(int, answer);
        QFETCH(QStringList, file);
        Rig rig({"14.12.2026 | тихо | Экзамен", "20.12.2026 | без звонков"});
        // Makes sure the entry is in force before the change; without it there would be no quiet
        // day to lose.
        QCOMPARE(rig.day.todaysKind().kind, DayKind::Quiet);
        // Before the form is filled, because choosing an entry fills the form and would overwrite
        // these values.
        if (row >= 0)
            rig.entries()->setCurrentRow(row);
        rig.form(kToday.addDays(fromDays), kToday.addDays(toDays), "как", "пятница", {});
        zvtest::ModalAnswerer answerer;
        // Queued before the press, since a modal question holds up click() until it is answered.
        // With 0 nothing is queued, and the check below expects no question.
        if (answer)
            answerer.answers.push_back(zvtest::ModalAnswerer::button(QMessageBox::StandardButton(answer)));
        rig.press(button);
        // The question ends with the button's first word: "Добавить особый день" gives "Сегодня
        // звонки будут по-другому. Добавить?".
        const QString verb = button.section(' ', 0, 0);
        QCOMPARE(answerer.questions(), answer ? QStringList{"Сегодня звонки будут по-другому. " + verb + "?"} : QStringList{});
        // asked[0] exists only in the rows where a question came.
        if (answer)
            QCOMPARE(answerer.asked[0].defaultButton, QString("Нет"));
        // After "Нет" both must still be as they were: the file on disk and the list in the
        // window.
        QCOMPARE(rig.fileLines(), file);
        QCOMPARE(rig.listed(), file);
    }

    // The days ahead and the calendar show what the school day will ring: another scheme, another
    // weekday's row, no bells by either file, a quiet day; a usual day unmarked.
    void previewAndCalendar()
    {
        // The 19th is written before the 16th on purpose of the checks below: the preview goes by
        // date and not by the order of the file.
        Rig rig({"15.12.2026 | схема Сокращённая | Предпраздничный день", "19.12.2026 | как пятница | Рабочая суббота",
                 "16.12.2026 | тихо | Экзамен", "18.12.2026 | без звонков"},
                {"27.12.2026-10.01.2027 Зимние каникулы"});
        QTreeWidget *preview = rig.preview();
        // From 14.12 on, fourteen rows end with 27.12, so the last one falls on the first day of
        // the holidays.
        QCOMPARE(preview->topLevelItemCount(), 14);
        // Looks the item up again at each call, so the same lambda can be used after an entry is
        // added and the rows have changed.
        const auto row = [preview](int i) {
            const QTreeWidgetItem *item = preview->topLevelItem(i);
            return QStringList{item->text(0), item->text(1), item->text(2)};
        };
        QCOMPARE(row(0), (QStringList{"пн 14.12", "Основное, понедельник", ""}));
        QCOMPARE(row(1), (QStringList{"вт 15.12", "Сокращённая, вторник", "Предпраздничный день"}));
        // A quiet day still names its scheme and weekday and adds "тихо", while a day without
        // bells names neither.
        QCOMPARE(row(2), (QStringList{"ср 16.12", "Основное, среда, тихо", "Экзамен"}));
        QCOMPARE(row(4), (QStringList{"пт 18.12", "без звонков", ""}));
        // Saturday shows Friday as the row it rings; the date in the first column stays its own.
        QCOMPARE(row(5), (QStringList{"сб 19.12", "Основное, пятница", "Рабочая суббота"}));
        QCOMPARE(row(13), (QStringList{"вс 27.12", "без звонков", "Зимние каникулы"}));
        // The tip adds the year, and puts the entry's text after a dash. A day without a text,
        // such as the 18th, has no dash.
        QCOMPARE(preview->topLevelItem(5)->toolTip(1), QString("сб 19.12.2026: Основное, пятница — Рабочая суббота"));

        auto *calendar = rig.control<QCalendarWidget>("Календарь особых дней");
        // The page shown is the month of the rig's clock, so the test gives the same result
        // whatever the real date is.
        QCOMPARE(calendar->monthShown(), 12);
        // The 18th has no bells by osobye.ini and the 30th by the holidays file, and both get the
        // same mark. The 30th also lies past the fourteen days of the preview.
        const struct {
            QDate date;
            DayMark mark;
            QString tip;
        } days[] = {{QDate(2026, 12, 14), DayMark::None, "пн 14.12.2026: Основное, понедельник"},
                    {QDate(2026, 12, 15), DayMark::Special, "вт 15.12.2026: Сокращённая, вторник — Предпраздничный день"},
                    {QDate(2026, 12, 16), DayMark::Quiet, "ср 16.12.2026: Основное, среда, тихо — Экзамен"},
                    {QDate(2026, 12, 18), DayMark::NoBells, "пт 18.12.2026: без звонков"},
                    {QDate(2026, 12, 19), DayMark::Special, "сб 19.12.2026: Основное, пятница — Рабочая суббота"},
                    {QDate(2026, 12, 30), DayMark::NoBells, "ср 30.12.2026: без звонков — Зимние каникулы"}};
        for (const auto &d : days) {
            const QTextCharFormat f = calendar->dateTextFormat(d.date);
            QCOMPARE(f.toolTip(), d.tip);
            // An unmarked day still has a tip. Its brush is checked by style, because a QBrush
            // without a pattern still reports a colour.
            if (d.mark == DayMark::None)
                QCOMPARE(f.background().style(), Qt::NoBrush);
            else
                QCOMPARE(f.background().color(), SpecialDaysEditor::markColour(d.mark));
        }
        // The loop compares each day with markColour() itself, so it could not notice two marks
        // sharing a colour.
        QVERIFY(SpecialDaysEditor::markColour(DayMark::Special) != SpecialDaysEditor::markColour(DayMark::NoBells));
        QVERIFY(SpecialDaysEditor::markColour(DayMark::Quiet) != SpecialDaysEditor::markColour(DayMark::NoBells));
        // A screen reader hears what the chosen day rings.
        calendar->setSelectedDate(QDate(2026, 12, 19));
        QCOMPARE(calendar->accessibleDescription(), QString("сб 19.12.2026: Основное, пятница — Рабочая суббота"));
        // Another month is marked when it is shown.
        calendar->setCurrentPage(2027, 1);
        // The 5th of January is inside the holidays that began in December, so the range has to be
        // followed over the new year.
        QCOMPARE(calendar->dateTextFormat(QDate(2027, 1, 5)).background().color(), SpecialDaysEditor::markColour(DayMark::NoBells));

        // An entry added is shown at once, today and tomorrow included (the day plans them).
        rig.form(QDate(2026, 12, 15), QDate(2026, 12, 15), "без звонков", {}, "Праздник");
        rig.press("Добавить особый день");
        QCOMPARE(row(1), (QStringList{"вт 15.12", "без звонков", "Праздник"}));
        // Back to December, since January is the page shown at this point.
        calendar->setCurrentPage(2026, 12);
        QCOMPARE(calendar->dateTextFormat(QDate(2026, 12, 15)).background().color(), SpecialDaysEditor::markColour(DayMark::NoBells));
    }

    // The server source: its stored file is shown, nothing can be edited, and a line says why.
    void serverSourceIsReadOnly()
    {
        Rig rig({"15.12.2026 | тихо"});
        QLabel *line = nullptr;
        // Found by how its text begins, while it is still hidden. isVisibleTo asks whether the
        // line would show if the editor did, so it works without regard to the window's own state.
        for (QLabel *l : rig.editor->findChildren<QLabel *>())
            if (l->text().startsWith("Показан файл сервера"))
                line = l;
        QVERIFY(line);
        QVERIFY(!line->isVisibleTo(rig.editor));
        // The folder and the stored file are there before the source is switched, so the switch
        // finds something to show.
        QDir().mkpath(rig.folder.file("server"));
        QVERIFY(writeAnsiLines(rig.folder.file("server/osobye.ini"), {"01.06.2027-31.08.2027 | без звонков | Лето"}).isEmpty());
        // Starts from the settings in force and changes only the source, so nothing else can
        // account for what follows. An empty string from saveSettings means it went well.
        zv::Settings server = rig.day.appliedSettings();
        server.local = false;
        QCOMPARE(rig.day.saveSettings(server), QString());
        // Waits for the list, which need not be filled again by the time saveSettings returns.
        QTRY_COMPARE(rig.listed(), QStringList{"01.06.2027-31.08.2027 | без звонков | Лето"});
        QVERIFY(line->isVisibleTo(rig.editor));
        // The controls that edit, by name. The list and the calendar are left out because they
        // must stay usable for looking.
        const QStringList form{"Особый день: первый день", "Особый день: последний день", "Особый день: действие", "Особый день: схема",
                               "Особый день: как день недели", "Особый день: текст", "Добавить особый день",
                               "Изменить выбранный особый день", "Удалить выбранный особый день"};
        for (QWidget *w : rig.editor->findChildren<QWidget *>())
            if (form.contains(w->accessibleName()))
                QVERIFY2(!w->isEnabled(), qPrintable(w->accessibleName()));
        QVERIFY(rig.entries()->isEnabled());
        QVERIFY(rig.control<QCalendarWidget>("Календарь особых дней")->isEnabled());
        // Switching the source leaves the school's own local entries on the disk.
        QCOMPARE(rig.fileLines(), QStringList{"15.12.2026 | тихо"});
    }

    // A file that cannot be written: told through the school day, the form and the entries kept.
    void writeErrorIsTold()
    {
        Rig rig({"20.12.2026 | тихо"});
        // The program has already loaded the entry. The file has to go first, since a folder
        // cannot be made under a name that a file holds; after that a write to that path cannot
        // succeed.
        QVERIFY(QFile::remove(rig.folder.file("local/osobye.ini")));
        QVERIFY(QDir().mkpath(rig.folder.file("local/osobye.ini")));   // a folder where the file should be
        rig.form(QDate(2026, 12, 15), QDate(2026, 12, 15), "тихо", {}, "Экзамен");
        rig.press("Добавить особый день");
        const QStringList told = rig.messages();
        // One failure gives one message, and it names the file that could not be written.
        QCOMPARE(told.size(), 1);
        QVERIFY2(told[0].contains("osobye.ini"), qPrintable(told[0]));
        // The typed text stays in the form, so the user can press the button again once the folder
        // is put right.
        QCOMPARE(rig.control<QLineEdit>("Особый день: текст")->text(), QString("Экзамен"));
        // The failed entry is not listed, and the loaded one stays although its file is gone.
        QCOMPARE(rig.listed(), QStringList{"20.12.2026 | тихо"});
    }

    // Every control of the page has a name of its own, the calendar's own buttons too.
    void everyControlNamed()
    {
        Rig rig;
        QStringList names, unnamed;
        // Goes through the whole settings window, so the names on this page are also compared with
        // those outside it.
        for (QWidget *w : rig.settingsWindow->findChildren<QWidget *>()) {
            // Only kinds of widget that a user operates; labels, frames and plain containers need
            // no name here.
            if (!(qobject_cast<QAbstractButton *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QLineEdit *>(w)
                  || qobject_cast<QAbstractItemView *>(w) || qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QCalendarWidget *>(w)
                  || qobject_cast<QTabWidget *>(w)))
                continue;
            // Leaves out what is hidden within the window, such as the pages of the tab widget
            // that are not in front.
            if (!w->isVisibleTo(rig.settingsWindow))
                continue;
            // Null when Qt has no accessible interface for the widget, which then counts as an
            // empty name.
            QAccessibleInterface *a = QAccessible::queryAccessibleInterface(w);
            const QString name = a ? a->text(QAccessible::Name) : QString();
            // An empty name is reported at once only for this page's controls and for tab widgets.
            if (name.trimmed().isEmpty() && (rig.editor->isAncestorOf(w) || qobject_cast<QTabWidget *>(w)))
                unnamed << w->metaObject()->className() + QString(" ") + w->objectName();
            // Names from the rest of the window are kept too, empty ones included, so two controls
            // there with no name would fail as a repeat.
            names << name;
        }
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(',')));
        // A repeated name goes in once, however many controls carry it, which keeps the failure
        // message short.
        QStringList twice;
        for (const QString &n : names)
            if (names.count(n) > 1 && !twice.contains(n))
                twice << n;
        QVERIFY2(twice.isEmpty(), qPrintable(twice.join('|')));
        // Shows that the search really reached the calendar and the buttons inside it; an empty
        // search would pass the two checks above.
        QVERIFY(names.contains("Календарь особых дней"));
        QVERIFY(names.contains("Следующий месяц"));
    }
};

QTEST_MAIN(TstSpecialDaysEditor)
#include "tst_specialdayseditor.moc"
