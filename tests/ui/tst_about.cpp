/*
 * Checks what the "О программе" window tells about the program and which folders it offers to
 * open. Two table-driven tests feed hand-filled facts to aboutRows() and compare the rows as plain
 * strings, without a window. A third shows such rows in an AboutWindow with a recording opener in
 * place of the real one, and the last goes through the tray menu of a whole running program. All
 * but the last share a fixed date, 14 December 2026, so the journal of the month is
 * journal/2026-12.txt there.
 */
#include "common/apprig.h"
#include "core/aboutinfo.h"
#include "ui/about/aboutwindow.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

using namespace zv;
using zvtest::AppRig;

namespace {
// Makes the named files and folders ("local/") in dir.
void make(const QString &dir, const QStringList &parts)
{
    // A trailing slash means a folder, anything else an empty file. QVERIFY returns only from this
    // helper, so after a failure the calling test still runs on, already marked as failed.
    for (const QString &p : parts) {
        if (p.endsWith('/')) {
            QVERIFY(QDir(dir).mkpath(p));
            continue;
        }
        // QFile::open() does not create folders, so "journal/2026-12.txt" needs "journal" first.
        // For a bare name such as "setting.ini" the path is ".", which is dir itself.
        QVERIFY(QDir(dir).mkpath(QFileInfo(p).path()));
        QFile f(QDir(dir).filePath(p));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
}

AboutFacts factsFor(const QString &dir)
{
    // Source, server address and today's kind keep their defaults; a test that needs them sets
    // them on the returned copy.
    AboutFacts f;
    f.caption = programCaption();
    f.version = "1.0.5";
    f.qtVersion = "6.4.2";
    f.programDir = dir;
    f.today = QDate(2026, 12, 14);
    return f;
}

// Each path row as "label|exists|folder to open, relative to dir (- for none)".
QStringList pathRows(const QList<AboutRow> &rows, const QString &dir)
{
    // Rows without a path, such as the Qt version, are left out, so a table lists only files and
    // folders. The program folder itself comes out as ".".
    QStringList out;
    for (const AboutRow &r : rows)
        if (!r.path.isEmpty())
            out << QStringLiteral("%1|%2|%3").arg(r.label, r.exists ? "yes" : "no",
                                                  r.folderToOpen.isEmpty() ? "-" : QDir(dir).relativeFilePath(r.folderToOpen));
    return out;
}

QString rowText(const QList<AboutRow> &rows, const QString &label)
{
    for (const AboutRow &r : rows)
        if (r.label == label)
            return r.text;
    // The label goes into the result, so a failed comparison shows which row was absent instead of
    // an empty string.
    return "(no row " + label + ")";
}

QPushButton *openButton(QWidget *w, const QString &label)
{
    // Buttons are told apart by accessible name, which carries the row's label. The result is null
    // when no button matches.
    for (QPushButton *b : w->findChildren<QPushButton *>())
        if (b->accessibleName() == "Открыть папку: " + label)
            return b;
    return nullptr;
}
} // namespace

class TstAbout : public QObject {
    Q_OBJECT
private slots:
    void rows_data()
    {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<zv::Source>("source");
        QTest::addColumn<bool>("storedCopy");
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QString>("sourceText");

        // Even with nothing on disk the settings row can open a folder: the file is missing, but
        // the program folder that would hold it is there. The journal file has no such parent yet,
        // hence "-".
        QTest::newRow("empty folder") << QStringList{} << Source::None << false
            << QStringList{"Папка программы|yes|.", "Настройки|no|.", "Локальные расписания|no|-",
                           "Расписания с сервера|no|-", "Журналы звонков|no|-", "Журнал этого месяца|no|-"}
            << "не выбран";
        // A row for a file opens the folder around it: "." for setting.ini, "journal" for the
        // month's file. A row for a folder opens that folder.
        QTest::newRow("local school, journal of the month written")
            << QStringList{"setting.ini", "local/", "server/", "journal/2026-12.txt"} << Source::Local << false
            << QStringList{"Папка программы|yes|.", "Настройки|yes|.", "Локальные расписания|yes|local",
                           "Расписания с сервера|yes|server", "Журналы звонков|yes|journal",
                           "Журнал этого месяца|yes|journal"}
            << "локальные расписания (папка local)";
        // A new month: last month's journal is there, this month's is not written yet.
        QTest::newRow("new month") << QStringList{"journal/2026-11.txt"} << Source::Server << false
            << QStringList{"Папка программы|yes|.", "Настройки|no|.", "Локальные расписания|no|-",
                           "Расписания с сервера|no|-", "Журналы звонков|yes|journal",
                           "Журнал этого месяца|no|journal"}
            << "сервер 10.0.0.5:7000";
        // Names that are the wrong kind are not what the program needs.
        QTest::newRow("wrong kinds, server away") << QStringList{"setting.ini/", "local", "server/"} << Source::Server << true
            << QStringList{"Папка программы|yes|.", "Настройки|no|.", "Локальные расписания|no|-",
                           "Расписания с сервера|yes|server", "Журналы звонков|no|-", "Журнал этого месяца|no|-"}
            << "сервер 10.0.0.5:7000, звонки идут по сохраненной копии (папка server)";
    }
    void rows()
    {
        QFETCH(QStringList, present);
        QFETCH(zv::Source, source);
        QFETCH(bool, storedCopy);
        QTemporaryDir dir;
        make(dir.path(), present);
        AboutFacts f = factsFor(dir.path());
        f.source = source;
        f.serverAddress = "10.0.0.5:7000";
        f.onStoredCopy = storedCopy;
        const QList<AboutRow> rows = aboutRows(f);
        // QTEST compares with the column of that name in the current data row.
        QTEST(pathRows(rows, dir.path()), "paths");
        QTEST(rowText(rows, "Источник расписаний"), "sourceText");
        QCOMPARE(rowText(rows, "Программа"), QString("Информер \" Кварелла\" v. 1.0.5"));
        QCOMPARE(rowText(rows, "Версия Qt"), QString("6.4.2"));
        // Only the start is compared, because a note may follow the path when the file does not
        // exist yet.
        QVERIFY(rowText(rows, "Журнал этого месяца").startsWith(QDir::toNativeSeparators(dir.filePath("journal/2026-12.txt"))));
    }

    // "Сегодня" names today's kind and where it comes from.
    void todayRow_data()
    {
        QTest::addColumn<DayRinging>("today");
        QTest::addColumn<QString>("text");
        // Of the weekday numbers in these rows only the 5 of the working Saturday reaches the
        // text, as "пятница"; the others must not show.
        QTest::newRow("usual") << DayRinging{DayKind::Usual, "Основная", 1, {}, DayOrigin::Week}
                               << "обычный день, схема Основная";
        QTest::newRow("special day") << DayRinging{DayKind::Scheme, "Сокращённая", 4, "Предпраздничный день", DayOrigin::SpecialDaysFile}
                                     << "особый день: схема Сокращённая (Предпраздничный день), osobye.ini";
        QTest::newRow("working Saturday") << DayRinging{DayKind::AsWeekday, "Основная", 5, {}, DayOrigin::SpecialDaysFile}
                                          << "особый день: как пятница, osobye.ini";
        QTest::newRow("holiday") << DayRinging{DayKind::NoBells, {}, 1, "Зимние каникулы", DayOrigin::DaysOffFile}
                                 << "день без звонков: Зимние каникулы (kanikuly.ini)";
        // The scheme name is filled in here too, yet a quiet day must not mention it.
        QTest::newRow("chosen in the tray") << DayRinging{DayKind::Quiet, "Основная", 1, {}, DayOrigin::TodayChoice}
                                            << "особый день: тихо (выбрано в меню «Сегодня»)";
    }
    void todayRow()
    {
        // The folder stays empty: this row depends on the day's facts, not on files.
        QFETCH(DayRinging, today);
        QTemporaryDir dir;
        AboutFacts f = factsFor(dir.path());
        f.todaysKind = today;
        QTEST(rowText(aboutRows(f), "Сегодня"), "text");
    }

    // Each button asks to open its row's folder; one without a folder cannot be pressed; a folder
    // that does not open says so in the window.
    void opensFolders_data()
    {
        // The second column is relative to the program folder, "." being that folder itself.
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("folder");
        QTest::newRow("program folder") << "Папка программы" << ".";
        QTest::newRow("settings file: its folder") << "Настройки" << ".";
        QTest::newRow("server folder") << "Расписания с сервера" << "server";
        QTest::newRow("journal of the month: its folder") << "Журнал этого месяца" << "journal";
    }
    void opensFolders()
    {
        QFETCH(QString, label);
        QFETCH(QString, folder);
        QTemporaryDir dir;
        // "local/" is left out on purpose, so that its row has no folder to open and its button
        // must be disabled.
        make(dir.path(), {"setting.ini", "server/", "journal/2026-12.txt"});
        AboutWindow w;
        QList<QUrl> asked;
        bool opens = true;
        w.setOpener([&](const QUrl &url) { asked << url; return opens; });
        w.showRows(aboutRows(factsFor(dir.path())));
        w.show();

        QPushButton *open = openButton(&w, label);
        QVERIFY(open);
        QTest::mouseClick(open, Qt::LeftButton);
        // For "." filePath() gives a path ending in "/.", so it is cleaned before the comparison.
        QCOMPARE(asked, QList<QUrl>{QUrl::fromLocalFile(QDir::cleanPath(dir.filePath(folder)))});
        QVERIFY(!openButton(&w, "Локальные расписания")->isEnabled());

        // The first label found is just a starting value; the loop moves on to the one with the
        // accessible name "Сообщение".
        auto *message = w.findChild<QLabel *>();
        for (QLabel *l : w.findChildren<QLabel *>())
            if (l->accessibleName() == "Сообщение")
                message = l;
        // The first click succeeded, so nothing is reported. The second is refused by the opener,
        // and the message must then name the folder in native form.
        QVERIFY(message->isHidden());
        opens = false;
        QTest::mouseClick(open, Qt::LeftButton);
        QVERIFY(message->isVisible());
        QVERIFY(message->text().contains(QDir::toNativeSeparators(QDir::cleanPath(dir.filePath(folder)))));

        // Screen readers need a name for each button and each label that stands alone. A label
        // with a buddy is skipped, since it serves as the name of another widget.
        for (QWidget *c : w.findChildren<QWidget *>())
            if (qobject_cast<QPushButton *>(c) || (qobject_cast<QLabel *>(c) && !qobject_cast<QLabel *>(c)->buddy()))
                QVERIFY2(!c->accessibleName().isEmpty(), qPrintable(qobject_cast<QLabel *>(c) ? qobject_cast<QLabel *>(c)->text() : QString()));
    }

    // From the tray menu: the item before "Выход" opens the window for the running program, and
    // it shows the program's own folder again after a file appeared.
    void fromTrayMenu()
    {
        AppRig rig;
        rig.folder.scheme("A", {"8:00-8:45"});
        rig.folder.list({"A"});
        rig.settings(zvtest::localSettings());
        rig.start();
        StripWindow &strip = *rig.strip;
        // Items are taken by position, so adding or moving a tray item means changing the count
        // and the indexes here.
        const QList<QAction *> items = rig.stripUi.trayMenu->actions();
        QCOMPARE(items.size(), 5);
        QCOMPARE(items[3]->text(), QString("О программе"));
        QCOMPARE(items[4], rig.stripUi.exitAction);

        items[3]->trigger();
        AboutWindow *w = rig.windows.aboutWindow();
        QVERIFY(w && w->isVisible());
        QList<QUrl> asked;
        // The opener is replaced after the window is already filled, so the buttons have to use
        // the one set at the time of the click.
        w->setOpener([&](const QUrl &url) { asked << url; return true; });
        // Reads the label anew at each call, so the same helper sees the text before and after the
        // refresh.
        const auto shown = [w](const QString &label) {
            for (QLabel *l : w->findChildren<QLabel *>())
                if (l->accessibleName() == label)
                    return l->text();
            return QString();
        };
        QCOMPARE(shown("Источник расписаний"), QString("локальные расписания (папка local)"));
        QCOMPARE(shown("Журнал этого месяца"),
                 QDir::toNativeSeparators(rig.folder.file("journal/2026-12.txt")) + " (файла пока нет)");
        QTest::mouseClick(openButton(w, "Локальные расписания"), Qt::LeftButton);
        QCOMPARE(asked, QList<QUrl>{QUrl::fromLocalFile(rig.folder.file("local"))});

        // The file appears while the window is open; closing and triggering again must refresh the
        // rows in the same window object, not make a second one.
        make(rig.folder.path(), {"journal/2026-12.txt"});
        w->close();
        rig.stripUi.aboutAction->trigger();
        QCOMPARE(rig.windows.aboutWindow(), w);
        QCOMPARE(shown("Журнал этого месяца"), QDir::toNativeSeparators(rig.folder.file("journal/2026-12.txt")));
    }
};

// The class with Q_OBJECT is defined in this .cpp, so its moc file has to be included after it.
QTEST_MAIN(TstAbout)
#include "tst_about.moc"
