// Days without bells in the real windows over a real program folder: local/kanikuly.ini silences a
// day (no bell, no break music), the strip and the journal say why, the next school day rings,
// "Обновить" reads the file again, and the settings window's editor writes it.
#include "common/apprig.h"
#include "common/modals.h"
#include "ui/common/qttranslations.h"
#include "ui/settings/daysoffeditor.h"

#include <QDateEdit>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace zv;
using zvtest::AppRig;

namespace {
const QDate kMonday(2026, 12, 14);

void school(AppRig &rig, const std::optional<QByteArray> &daysOff)
{
    rig.folder.scheme("Основное", {"8:00-8:45", "8:55-9:40"});
    rig.folder.list({"Основное"});
    if (daysOff) {
        QFile f(rig.folder.file("local/kanikuly.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(*daysOff);
    }
    rig.settings(zvtest::localSettings());
    rig.start();
    rig.sound.calls.clear();   // the start's own stop of the music
}

// Every second of the school day `date`, through the strip's tick.
void runDay(AppRig &rig, const QDate &date)
{
    for (QDateTime t(date, QTime(7, 59, 58)); t <= QDateTime(date, QTime(9, 40, 5)); t = t.addSecs(1)) {
        rig.now = t;
        rig.day.tick(t);
    }
}

QStringList journalLines(const AppRig &rig)
{
    QFile f(rig.folder.file("journal/2026-12.txt"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split("\r\n", Qt::SkipEmptyParts);
}

const QStringList kSchoolDay{"stop", "play begin", "stop", "play peremena", "delay", "stop", "play begin", "stop", "play end"};
} // namespace

class TstDaysOff : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(installQtTranslations()); }

    void holidayMondaySilentTuesdayRings_data()
    {
        QTest::addColumn<QByteArray>("daysOff");
        QTest::addColumn<QString>("stripLine");
        QTest::addColumn<QString>("why");
        QTest::newRow("holiday with its text") << toAnsi("14.12.2026 Праздничный день\r\n")
                                               << "Сегодня звонков нет Праздничный день" << "Праздничный день";
        QTest::newRow("range ending on Monday, no text") << QByteArray("12.12.2026-14.12.2026\r\n")
                                                         << "Сегодня звонков нет" << "день без звонков";
    }
    void holidayMondaySilentTuesdayRings()
    {
        QFETCH(QByteArray, daysOff);
        QFETCH(QString, stripLine);
        QFETCH(QString, why);
        AppRig rig;
        school(rig, daysOff);
        QVERIFY(rig.messages().isEmpty());

        runDay(rig, kMonday);
        QCOMPARE(rig.sound.calls, QStringList());
        QCOMPARE(rig.strip->stripText(), "Основное\r\n" + stripLine);
        const QStringList journal = journalLines(rig);
        QCOMPARE(journal.size(), 1);
        QVERIFY2(journal[0].contains("день без звонков") && journal[0].contains("звонков нет: " + why),
                 qPrintable(journal[0]));

        runDay(rig, kMonday.addDays(1));
        QCOMPARE(rig.sound.calls, kSchoolDay);
        QCOMPARE(rig.strip->stripText(), QString("Основное\r\nУроки закончились."));
        QCOMPARE(journalLines(rig).size(), 1);
    }

    // "Обновить" reloads the file; its bad lines are told once, not at every reload.
    void reloadReadsTheFileAgain()
    {
        AppRig rig;
        school(rig, std::nullopt);
        runDay(rig, kMonday);
        QCOMPARE(rig.sound.calls, kSchoolDay);

        QFile f(rig.folder.file("local/kanikuly.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(toAnsi("15.12.2026 Зимние каникулы\r\nканикулы\r\n"));
        f.close();
        rig.sound.calls.clear();
        rig.stripUi.refreshAction->trigger();
        const QStringList told = rig.messages();
        QCOMPARE(told.size(), 1);
        QVERIFY2(told[0].contains("строки 2:"), qPrintable(told.join('\n')));
        runDay(rig, kMonday.addDays(1));
        QCOMPARE(rig.sound.calls, QStringList());
        QCOMPARE(rig.strip->stripText(), QString("Основное\r\nСегодня звонков нет Зимние каникулы"));

        rig.stripUi.refreshAction->trigger();
        QCOMPARE(rig.messages(), QStringList());
    }

    // A kanikuly.ini of one period and 300 000 bad lines, as a school server once served it: the
    // period is in force, and the trouble is told at once in a short notice that names the file as
    // the school knows it, goes by itself and shows without taking the focus (the offscreen
    // platform activates every window it shows, so the attribute a desktop honours is checked).
    // Prints how long the reload and the notice took.
    void manyBadLinesToldBriefly_data()
    {
        QTest::addColumn<QString>("source");   // the source folder of the settings
        QTest::addColumn<QString>("named");    // how the notice names the file; empty: by its path
        QTest::newRow("the server's copy") << "server" << "kanikuly.ini на сервере";
        QTest::newRow("the local file") << "local" << "";
    }
    void manyBadLinesToldBriefly()
    {
        QFETCH(QString, source);
        QFETCH(QString, named);
        AppRig rig;
        QStringList settings = zvtest::localSettings();
        settings[0] = source == "server" ? "1" : "0";   // no server address: only the stored copy is read
        rig.settings(settings);
        rig.folder.scheme("Основное", {"8:00-8:45"}, source);
        rig.folder.list({"Основное"}, source);
        rig.start();
        QVERIFY(rig.messages().isEmpty());

        const QString path = rig.folder.file(source + "/kanikuly.ini");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(toAnsi("14.12.2026 Праздничный день\r\n") + QByteArray("x\r\n").repeated(300000));
        f.close();

        QList<Problem> told;
        connect(&rig.day, &SchoolDay::problem, this, [&](const Problem &p) { told << p; });
        QElapsedTimer took;
        took.start();
        rig.stripUi.refreshAction->trigger();   // "Обновить" reads the file again
        QCoreApplication::processEvents();
        qInfo("300 001 lines, 300 000 of them bad: read and told in %lld ms", took.elapsed());

        QVERIFY(dayOffOn(rig.day.daysOff(), kMonday));
        QCOMPARE(told.size(), 1);
        QCOMPARE(told[0].kind, Problem::Kind::Notice);   // told on every classroom: it closes itself
        const QString text = told[0].text;
        QVERIFY2(text.contains("В файле " + (named.isEmpty() ? path : named) + " пропущены строки 2, 3, 4, 5, 6 и еще 299995:"),
                 qPrintable(text));
        QVERIFY2(text.size() < 300, qPrintable(text));
        if (!named.isEmpty())
            QVERIFY(!text.contains(rig.folder.path()));
        QMessageBox *box = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *b = qobject_cast<QMessageBox *>(w); b && b->isVisible())
                box = b;
        QVERIFY(box);
        QCOMPARE(box->text(), text);
        QVERIFY(!box->isModal());
        QVERIFY(box->testAttribute(Qt::WA_ShowWithoutActivating));
    }

    // The editor in the local source writes the file at once; the server's periods are only shown.
    void editor()
    {
        AppRig rig;
        school(rig, toAnsi("14.12.2026 Праздничный день\r\n"));
        DaysOffEditor &e = *rig.ui.daysOffEditor;
        QCOMPARE(zvtest::needed<QListWidget>(&e, "Список дней без звонков")->count(), 1);
        const QList<QWidget *> controls{zvtest::needed<QListWidget>(&e, "Список дней без звонков"), zvtest::needed<QDateEdit>(&e, "Первый день"), zvtest::needed<QDateEdit>(&e, "Последний день"), zvtest::needed<QLineEdit>(&e, "Текст"), zvtest::needed<QPushButton>(&e, "Добавить дни без звонков"), zvtest::needed<QPushButton>(&e, "Удалить выбранные дни без звонков")};
        for (QWidget *w : controls)
            QVERIFY2(!w->accessibleName().isEmpty(), w->metaObject()->className());

        zvtest::needed<QDateEdit>(&e, "Первый день")->setDate(QDate(2026, 12, 29));
        zvtest::needed<QDateEdit>(&e, "Последний день")->setDate(QDate(2027, 1, 11));
        zvtest::needed<QLineEdit>(&e, "Текст")->setText("Зимние каникулы");
        zvtest::needed<QPushButton>(&e, "Добавить дни без звонков")->click();
        QFile f(rig.folder.file("local/kanikuly.ini"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), toAnsi("14.12.2026 Праздничный день\r\n29.12.2026-11.01.2027 Зимние каникулы\r\n"));
        f.close();
        QCOMPARE(zvtest::needed<QListWidget>(&e, "Список дней без звонков")->count(), 2);
        QVERIFY(dayOffOn(rig.day.daysOff(), QDate(2027, 1, 5)));

        // A period cannot end before it begins.
        zvtest::needed<QDateEdit>(&e, "Первый день")->setDate(QDate(2027, 3, 9));
        QCOMPARE(zvtest::needed<QDateEdit>(&e, "Последний день")->date(), QDate(2027, 3, 9));

        zvtest::needed<QListWidget>(&e, "Список дней без звонков")->setCurrentRow(0);
        zvtest::needed<QPushButton>(&e, "Удалить выбранные дни без звонков")->click();
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), toAnsi("29.12.2026-11.01.2027 Зимние каникулы\r\n"));
        f.close();
        QVERIFY(!dayOffOn(rig.day.daysOff(), kMonday));

        // The server source: its stored periods shown, nothing to edit.
        QDir().mkpath(rig.folder.file("server"));
        QVERIFY(writeAnsiLines(rig.folder.file("server/kanikuly.ini"), {"01.06.2027-31.08.2027 Летние каникулы"}).isEmpty());
        zv::Settings server = rig.day.appliedSettings();
        server.local = false;
        QCOMPARE(rig.day.saveSettings(server), QString());
        QCOMPARE(zvtest::needed<QListWidget>(&e, "Список дней без звонков")->count(), 1);
        QCOMPARE(zvtest::needed<QListWidget>(&e, "Список дней без звонков")->item(0)->text(), QString("01.06.2027-31.08.2027 Летние каникулы"));
        for (QWidget *w : controls)
            QCOMPARE(w->isEnabled(), w == zvtest::needed<QListWidget>(&e, "Список дней без звонков"));
    }

    // The editor's fields start at today: a period that takes today's bells asks first.
    void addingTodayAsksFirst_data()
    {
        QTest::addColumn<int>("fromDays");   // from today
        QTest::addColumn<int>("toDays");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("added");
        QTest::newRow("today as the fields start: Нет") << 0 << 0 << int(QMessageBox::No) << true << false;
        QTest::newRow("today: Да") << 0 << 0 << int(QMessageBox::Yes) << true << true;
        QTest::newRow("a week around today: Нет") << -3 << 3 << int(QMessageBox::No) << true << false;
        QTest::newRow("from tomorrow: nothing asked") << 1 << 5 << 0 << false << true;
    }
    void addingTodayAsksFirst()
    {
        QFETCH(int, fromDays);
        QFETCH(int, toDays);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(bool, added);
        AppRig rig;
        school(rig, std::nullopt);
        DaysOffEditor &e = *rig.ui.daysOffEditor;
        const QDate today = QDate::currentDate();
        zvtest::needed<QDateEdit>(&e, "Первый день")->setDate(today.addDays(fromDays));
        zvtest::needed<QDateEdit>(&e, "Последний день")->setDate(today.addDays(toDays));
        zvtest::ModalAnswerer answerer;
        if (answer)
            answerer.answers.push_back(zvtest::ModalAnswerer::button(QMessageBox::StandardButton(answer)));
        zvtest::needed<QPushButton>(&e, "Добавить дни без звонков")->click();
        QCOMPARE(answerer.questions(), asked ? QStringList{"Сегодня звонков не будет. Добавить?"} : QStringList{});
        if (asked)
            QCOMPARE(answerer.asked[0].defaultButton, QString("Нет"));
        QCOMPARE(QFileInfo::exists(rig.folder.file("local/kanikuly.ini")), added);
        QCOMPARE(rig.day.daysOff().size(), added ? 1 : 0);
        QCOMPARE(dayOffOn(rig.day.daysOff(), today).has_value(), added && fromDays <= 0);
    }
};

QTEST_MAIN(TstDaysOff)
#include "tst_daysoff.moc"
