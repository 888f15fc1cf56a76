// Special days in the school day: the row that rings on a "схема", a "как" and a "тихо" day on the
// day's own second timer, what the strip and the journal say, and today's choice from the tray,
// which holds across a restart and ends at midnight.
#include "common/programfolder.h"
#include "common/recordingsound.h"
#include "core/journal.h"
#include "core/textfile.h"
#include "day/schoolday.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

using namespace zv;
using namespace zvtest;

namespace {
// setting.ini of a local school with announcements on.
QStringList localLines()
{
    return {"0", "1", "1", "", "", "1", "0", "1", "0", "800", "500", "0", "1", "1", "1", "", "", "", "0", "0", "0"};
}

// The lines of a scheme with one lesson a day: `lessons[d - 1]` on weekday d, e.g. "8:00-8:45".
QStringList weekScheme(const QStringList &lessons)
{
    QString first;
    for (const QString &lesson : lessons) {
        if (lesson.isEmpty()) {
            first += QStringLiteral(" :").repeated(6);
            continue;
        }
        const QStringList se = lesson.split('-');
        const QStringList s = se[0].split(':'), e = se[1].split(':');
        first += QStringLiteral("%1:%2:%3:%4:45:10:").arg(s[0], s[1], e[0], e[1]);
    }
    QStringList lines{first};
    for (int r = 2; r <= 10; ++r)
        lines << QStringLiteral(" :").repeated(42);
    return lines;
}

// "Основная": 9:00 on weekdays and Saturday, 8:00 on Friday; "Сокращённая": 8:00-8:30 every day.
struct School {
    ProgramFolder folder;
    School(const QStringList &osobye)
    {
        folder.list({"Основная", "Сокращённая"});
        QVERIFY(writeAnsiLines(folder.file("local/Основная.ini"),
                               weekScheme({"9:00-9:45", "9:00-9:45", "9:00-9:45", "9:00-9:45", "8:00-8:45",
                                           "9:00-9:45", ""}))
                    .isEmpty());
        folder.scheme("Сокращённая", {"8:00-8:30"});
        QVERIFY(writeAnsiLines(folder.file("setting.ini"), localLines()).isEmpty());
        if (!osobye.isEmpty())
            QVERIFY(writeAnsiLines(folder.file("local/osobye.ini"), osobye).isEmpty());
    }
    QStringList journal(const QDate &month) const
    {
        QFile f(Journal(folder.path()).fileFor(QDateTime(month, QTime(12, 0))));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split("\r\n", Qt::SkipEmptyParts);
    }
};
} // namespace

class TstSpecialDaysDay : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qputenv("XDG_CONFIG_HOME", QDir::temp().filePath("zvonok-specialdays-test").toUtf8()); }

    // The day's own timer on a clock that starts at 7:59:58 and runs in real time past 8:00.
    void ringsTheDaysRow_data()
    {
        QTest::addColumn<QStringList>("osobye");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QStringList>("plays");
        QTest::addColumn<QString>("strip");      // the strip at 8:00:01
        QTest::addColumn<QStringList>("journal");   // the journal's lines, scheme, kind and outcome

        const QDate thursday(2026, 12, 24), saturday(2026, 12, 26);
        QTest::newRow("usual Saturday: its own row, 9:00")
            << QStringList{} << saturday << QStringList{}
            << "Основная\r\nУроки еще не начались. Ожидайте." << QStringList{};
        QTest::newRow("схема: the other scheme's row of the day")
            << QStringList{"24.12.2026 | схема Сокращённая | Предпраздничный день"} << thursday
            << QStringList{"play begin"} << "Сокращённая · Предпраздничный день\r\nИдет 1 урок. До конца 29 мин. в 8:30"
            << QStringList{"Сокращённая\tособый день\t-\tсхема Сокращённая (Предпраздничный день)"};
        QTest::newRow("как: Friday's row on a Saturday")
            << QStringList{"26.12.2026 | как пятница"} << saturday << QStringList{"play begin"}
            << "Суббота по расписанию пятницы\r\nИдет 1 урок. До конца 44 мин. в 8:45"
            << QStringList{"Основная\tособый день\t-\tкак пятница"};
        QTest::newRow("тихо: the strip runs, nothing sounds, the bell journalled")
            << QStringList{"24.12.2026 | схема Сокращённая", "24.12.2026 | тихо | Экзамен"} << thursday << QStringList{}
            << "Основная · тихо: Экзамен\r\nУроки еще не начались. Ожидайте."
            << QStringList{"Основная\tособый день\t-\tтихо (Экзамен)"};
        QTest::newRow("тихо over the other scheme by a single day")
            << QStringList{"21.12.2026-25.12.2026 | схема Сокращённая", "24.12.2026 | тихо | Экзамен"} << thursday
            << QStringList{} << "Основная · тихо: Экзамен\r\nУроки еще не начались. Ожидайте."
            << QStringList{"Основная\tособый день\t-\tтихо (Экзамен)"};
        QTest::newRow("тихо on Friday: the bell that would ring is journalled silent")
            << QStringList{"25.12.2026 | тихо"} << QDate(2026, 12, 25) << QStringList{}
            << "Основная · тихо\r\nИдет 1 урок. До конца 44 мин. в 8:45"
            << QStringList{"Основная\tособый день\t-\tтихо", "Основная\tbegin\t-\tне звучит: тихий день"};
    }
    void ringsTheDaysRow()
    {
        QFETCH(QStringList, osobye);
        QFETCH(QDate, date);
        QFETCH(QStringList, plays);
        QFETCH(QString, strip);
        QFETCH(QStringList, journal);
        School school(osobye);
        const QDateTime base(date, QTime(7, 59, 58));
        QElapsedTimer real;
        real.start();
        const auto clock = [&] { return base.addMSecs(real.elapsed()); };
        SchoolDay day(school.folder.path(), clock, school.folder.file("zvonok"));
        RecordingSound sound;
        day.setSound(&sound);
        QStringList problems;
        connect(&day, &SchoolDay::problem, this, [&](const Problem &p) { problems << p.text; });
        day.start();
        QVERIFY(day.ringing());
        QCOMPARE(day.schemeInUse(), QString("Основная"));

        QTRY_VERIFY2_WITH_TIMEOUT(clock().time() >= QTime(8, 0, 2), "the clock to pass 8:00:02", 6000);
        QCOMPARE(sound.plays(), plays);
        QCOMPARE(day.stripText(), strip);
        QStringList lines;
        for (const QString &l : school.journal(date))
            lines << l.section('\t', 1, 4);
        QCOMPARE(lines, journal);
        QCOMPARE(problems, QStringList());
    }

    // A line naming a scheme not in the list is told once, by line, and its day rings as usual.
    void badLinesRingAsUsual()
    {
        School school({"24.12.2026 | схема Нет такой", "24.12.2026 | как пятничка"});
        QDateTime now(QDate(2026, 12, 24), QTime(8, 59, 58));
        SchoolDay day(school.folder.path(), [&] { return now; }, school.folder.file("zvonok"));
        RecordingSound sound;
        day.setSound(&sound);
        QList<Problem> problems;
        connect(&day, &SchoolDay::problem, this, [&](const Problem &p) { problems << p; });
        day.start();
        for (; now.time() <= QTime(9, 0, 1); now = now.addSecs(1))
            day.tick(now);
        QCOMPARE(sound.plays(), QStringList{"play begin"});
        QCOMPARE(problems.size(), 1);
        QCOMPARE(problems[0].kind, Problem::Kind::Notice);
        QVERIFY2(problems[0].text.contains("строки 1, 2"), qPrintable(problems[0].text));
        QCOMPARE(day.todaysKind().kind, DayKind::Usual);
        QCOMPARE(day.specialDays().size(), 1);   // the unknown scheme's line is kept for the editor
        // Reloading the same file tells nothing new.
        day.loadSchemeList();
        QCOMPARE(problems.size(), 1);
    }

    // The day before a special day, after its lessons, the strip tells tomorrow.
    void tomorrowAfterLessons()
    {
        School school({"24.12.2026 | схема Сокращённая | Предпраздничный день"});
        QDateTime now(QDate(2026, 12, 23), QTime(9, 44, 58));
        SchoolDay day(school.folder.path(), [&] { return now; }, school.folder.file("zvonok"));
        day.start();
        for (; now.time() <= QTime(9, 45, 2); now = now.addSecs(1))
            day.tick(now);
        QCOMPARE(day.stripText(), QString("Основная\r\nЗавтра: Предпраздничный день"));
    }

    // The local file written from the school day is in force at once; the server's is refused.
    void writtenEntries()
    {
        School school({});
        QDateTime now(QDate(2026, 12, 24), QTime(7, 0));
        SchoolDay day(school.folder.path(), [&] { return now; }, school.folder.file("zvonok"));
        day.start();
        QSignalSpy loaded(&day, &SchoolDay::specialDaysLoaded);
        QSignalSpy kind(&day, &SchoolDay::todaysKindChanged);
        const SpecialDay entry{now.date(), now.date().addDays(1), DayKind::Scheme, "Сокращённая", 0, "Предпраздничный день"};
        QCOMPARE(day.setSpecialDays({entry}), QString());
        QCOMPARE(loaded.count(), 1);
        QCOMPARE(kind.count(), 1);
        QCOMPARE(readAnsiLines(school.folder.file("local/osobye.ini")).lines,
                 QStringList{"24.12.2026-25.12.2026 | схема Сокращённая | Предпраздничный день"});
        QCOMPARE(day.specialDays(), QList<SpecialDay>{entry});
        // The 14-day preview's question: the scheme and the row of a date.
        const DayRinging friday = day.ringingOn(QDate(2026, 12, 25));
        QCOMPARE(friday.kind, DayKind::Scheme);
        QCOMPARE(friday.scheme, QString("Сокращённая"));
        QCOMPARE(friday.weekday, 5);
        const DayRinging saturday = day.ringingOn(QDate(2026, 12, 26));
        QCOMPARE(saturday.kind, DayKind::Usual);
        QCOMPARE(saturday.scheme, QString("Основная"));
        QCOMPARE(saturday.weekday, 6);
        QCOMPARE(day.ringingScheme().dayPlans.size(), 3);

        Settings server = day.appliedSettings();
        server.local = false;
        QCOMPARE(day.saveSettings(server), QString());
        QVERIFY(!day.setSpecialDays({}).isEmpty());
        QVERIFY(!QFileInfo::exists(school.folder.file("server/osobye.ini")));
    }

    // "Сегодня" from the tray: journalled, kept by a restart the same day, gone at midnight by
    // itself, and a restart the next day drops a file left over.
    void todaysChoiceEndsAtMidnight()
    {
        School school({});
        // A lesson at midnight shows the choice end on the second it should.
        folderSchemeAtMidnight(school);
        QDateTime now(QDate(2026, 12, 24), QTime(23, 59, 50));
        QStringList plays;
        {
            SchoolDay day(school.folder.path(), [&] { return now; }, school.folder.file("zvonok"));
            day.start();
            QCOMPARE(day.chooseToday(DayKind::Quiet), QString());
            QCOMPARE(day.todaysKind().kind, DayKind::Quiet);
            QCOMPARE(day.todaysKind().origin, DayOrigin::TodayChoice);
            QVERIFY(QFileInfo::exists(school.folder.file("segodnya.ini")));
            QCOMPARE(day.chooseToday(DayKind::Scheme, "Нет такой").isEmpty(), false);
            QCOMPARE(day.todaysKind().kind, DayKind::Quiet);
        }
        SchoolDay day(school.folder.path(), [&] { return now; }, school.folder.file("zvonok"));
        RecordingSound sound;
        day.setSound(&sound);
        QSignalSpy kind(&day, &SchoolDay::todaysKindChanged);
        day.start();
        QCOMPARE(day.todaysChoice().has_value(), true);
        QCOMPARE(day.todaysKind().kind, DayKind::Quiet);
        for (; now <= QDateTime(QDate(2026, 12, 25), QTime(0, 0, 1)); now = now.addSecs(1)) {
            day.tick(now);
            if (now.time() == QTime(23, 59, 59))
                QCOMPARE(day.stripText().section("\r\n", 0, 0), QString("Полночь · тихо"));
        }
        QCOMPARE(sound.plays(), QStringList{"play begin"});
        QCOMPARE(day.todaysKind().kind, DayKind::Usual);
        QCOMPARE(day.todaysChoice().has_value(), false);
        QVERIFY(!QFileInfo::exists(school.folder.file("segodnya.ini")));
        QCOMPARE(kind.count(), 1);
        QCOMPARE(kind[0][0].value<DayRinging>().kind, DayKind::Usual);
        QCOMPARE(day.stripText().section("\r\n", 0, 0), QString("Полночь"));

        const QStringList lines = school.journal(QDate(2026, 12, 24));
        QCOMPARE(lines.filter("\tсегодня\t-\tтихо (выбрано в меню «Сегодня»)").size(), 1);
        // The restart journals the day's kind once more, as at any start.
        QCOMPARE(lines.filter("\tособый день\t-\tтихо (выбрано в меню «Сегодня»)").size(), 1);

        // A choice left from an earlier day is no choice.
        QVERIFY(writeAnsiLines(school.folder.file("segodnya.ini"), {"24.12.2026 | без звонков"}).isEmpty());
        SchoolDay later(school.folder.path(), [&] { return now; }, school.folder.file("zvonok"));
        later.start();
        QCOMPARE(later.todaysKind().kind, DayKind::Usual);
        QVERIFY(!QFileInfo::exists(school.folder.file("segodnya.ini")));
    }

private:
    static void folderSchemeAtMidnight(School &school)
    {
        school.folder.scheme("Полночь", {"0:00-0:45"});
        school.folder.list({"Полночь"});
    }
};

QTEST_GUILESS_MAIN(TstSpecialDaysDay)
#include "tst_specialdays_day.moc"
