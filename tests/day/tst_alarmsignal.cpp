// The signal given by hand in the school day, with recorders for the bells and the signal's player
// and a clock the test moves.
#include "common/programfolder.h"
#include "common/recordingsound.h"
#include "core/journal.h"
#include "day/schoolday.h"

#include <QSignalSpy>
#include <QtTest>

using namespace zv;
using namespace zvtest;

Q_DECLARE_METATYPE(zv::AlarmKind)

namespace {

struct AlarmDay {
    ProgramFolder folder;
    QDateTime now{QDate(2026, 12, 14), QTime(10, 0, 0)};   // a Monday
    RecordingSound sound;
    RecordingAlarm alarm;
    SchoolDay day{folder.path(), [this] { return now; }, folder.file("zvonok")};
    QStringList problems;

    explicit AlarmDay(bool withSounds = true)
    {
        day.setSound(&sound);
        day.alarm().setOutput(&alarm);
        QObject::connect(&day, &SchoolDay::problem, [this](const Problem &p) { problems << p.text; });
        if (withSounds)
            for (const char *stem : {"evacuation", "lockdown", "attention", "allclear"})
                soundFile(QString("sound/alarm/%1.mp3").arg(stem));
    }
    void soundFile(const QString &rel)
    {
        QDir().mkpath(QFileInfo(folder.file(rel)).path());
        QFile f(folder.file(rel));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // A school with two lessons, 8:00-8:45 and 8:46-9:30, its options read and ringing.
    void school()
    {
        folder.scheme("Основное", {"8:00-8:45", "8:46-9:30"});
        folder.list({"Основное"});
        QVERIFY(writeAnsiLines(folder.file("setting.ini"), {"0", "1", "1", "", "", "1", "0", "1", "0", "800", "500", "0", "1",
                                                           "1", "1", "", "", "", "0", "0", "0"})
                    .isEmpty());
        day.start();
        QVERIFY(day.ringing());
    }
    // Moves the clock on second by second, the day's tick and the signal's tick at each.
    void runTo(const QString &hms)
    {
        const QDateTime until(now.date(), QTime::fromString(hms, "H:mm:ss"));
        while (now < until) {
            now = now.addSecs(1);
            if (day.ringing())
                day.tick(now);
            day.alarm().tick(now);
        }
    }
    void ended(const QString &stem) { day.alarm().soundEnded(folder.file("sound/alarm/" + stem + ".mp3"), {}); }
    QStringList journal() const
    {
        QFile f(Journal(folder.path()).fileFor(now));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split("\r\n", Qt::SkipEmptyParts);
    }
};

} // namespace

class TstAlarmSignal : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qputenv("XDG_CONFIG_HOME", QDir::temp().filePath("zvonok-alarm-test").toUtf8()); }

    // Each kind: its sound, the kind's pause after the sound has ended, its sound again, until
    // "Отбой", which plays the all-clear once; the journal has the start and the end only.
    void repeatsUntilAllClear_data()
    {
        QTest::addColumn<AlarmKind>("kind");
        QTest::addColumn<QString>("stem");
        QTest::addColumn<int>("pause");
        QTest::addColumn<QString>("line");
        QTest::newRow("evacuation") << AlarmKind::Evacuation << "evacuation" << 1 << "ТРЕВОГА: учебная эвакуация — 00:12";
        QTest::newRow("lockdown") << AlarmKind::Lockdown << "lockdown" << 2 << "ТРЕВОГА: укрыться в классах — 00:12";
        QTest::newRow("attention") << AlarmKind::Attention << "attention" << 6 << "ТРЕВОГА: внимание всем — 00:12";
    }
    void repeatsUntilAllClear()
    {
        QFETCH(AlarmKind, kind);
        QFETCH(QString, stem);
        QFETCH(int, pause);
        QFETCH(QString, line);
        AlarmDay d;
        QSignalSpy running(&d.day.alarm(), &AlarmSignal::runningChanged);
        d.day.alarm().start(kind);
        QCOMPARE(d.alarm.calls, (QStringList{"make way", "signal " + stem + ".mp3"}));
        QCOMPARE(running.size(), 1);
        QVERIFY(d.day.alarm().running());

        // The sound plays for 3 s: nothing more is asked meanwhile.
        d.runTo("10:00:03");
        QCOMPARE(d.alarm.calls.size(), 2);
        d.ended(stem);
        const QTime again = QTime(10, 0, 3).addSecs(pause);
        d.runTo(again.addSecs(-1).toString("H:mm:ss"));
        QCOMPARE(d.alarm.calls.size(), 2);
        d.runTo(again.toString("H:mm:ss"));
        QCOMPARE(d.alarm.calls.size(), 3);
        QCOMPARE(d.alarm.calls.last(), "signal " + stem + ".mp3");
        d.runTo("10:00:12");
        QCOMPARE(d.day.alarm().stripLine(), line);

        d.alarm.calls.clear();
        d.day.alarm().allClear();
        QCOMPARE(d.alarm.calls, QStringList{"signal allclear.mp3"});
        QVERIFY(!d.day.alarm().running());
        QCOMPARE(running.size(), 2);
        QCOMPARE(d.day.alarm().stripLine(), QString());
        // The round cut short and the all-clear end; nothing sounds again.
        d.ended(stem);
        d.ended("allclear");
        d.runTo("10:00:40");
        QCOMPARE(d.alarm.calls, QStringList{"signal allclear.mp3"});

        const QStringList journal = d.journal();
        QCOMPARE(journal.size(), 2);
        const QString caption = alarmCaption(kind);
        QVERIFY2(journal[0].startsWith("2026-12-14 10:00:00\t") && journal[0].contains("\tтревога\t")
                     && journal[0].contains(caption + ": начата"),
                 qPrintable(journal[0]));
        QVERIFY2(journal[1].startsWith("2026-12-14 10:00:12\t") && journal[1].contains("\tотбой\t")
                     && journal[1].contains(caption + ": длилась 00:12"),
                 qPrintable(journal[1]));
        QVERIFY(d.problems.isEmpty());

        // A restart starts with no signal running.
        SchoolDay restarted(d.folder.path(), [&d] { return d.now; }, d.folder.file("zvonok"));
        QVERIFY(!restarted.alarm().running());
        QCOMPARE(restarted.alarm().stripLine(), QString());
    }

    // While a signal runs: the break bell is held and journalled, its music does not start, no bell
    // is prepared; after "Отбой" the held bell is not rung late, and the next one rings.
    void bellsHeldAndMusicKeptOff()
    {
        AlarmDay d;
        d.now.setTime(QTime(8, 44, 50));
        d.school();
        QSignalSpy upcoming(&d.day, &SchoolDay::upcomingBell);
        d.runTo("8:44:55");
        d.sound.calls.clear();
        d.day.alarm().start(AlarmKind::Lockdown);
        QCOMPARE(d.alarm.calls.value(0), "make way");
        upcoming.clear();
        d.runTo("8:45:10");
        QCOMPARE(d.sound.calls.filter("play"), QStringList());
        QVERIFY(!d.sound.calls.contains("delay"));
        for (const QList<QVariant> &args : std::as_const(upcoming))
            QVERIFY(!args[0].value<std::optional<UpcomingBell>>().has_value());
        QCOMPARE(d.journal().filter("\tperemena\t").size(), 1);
        QVERIFY2(d.journal().filter("\tperemena\t")[0].startsWith("2026-12-14 08:45:00\t")
                     && d.journal().filter("\tperemena\t")[0].contains("задержан: тревога"),
                 qPrintable(d.journal().join('\n')));

        d.day.alarm().allClear();
        d.runTo("8:45:59");
        QCOMPARE(d.sound.calls.filter("play"), QStringList());
        QVERIFY(!d.sound.calls.contains("delay"));
        d.runTo("8:46:00");
        QCOMPARE(d.sound.calls.filter("play"), QStringList{"play begin"});
    }

    // A hand bell is refused with a note while a signal runs, and rings again after "Отбой".
    void handBellRefusedWithANote()
    {
        AlarmDay d;
        QVERIFY(d.day.alarm().allowsHandBell());
        d.day.alarm().start(AlarmKind::Attention);
        QVERIFY(!d.day.alarm().allowsHandBell());
        QCOMPARE(d.problems.size(), 1);
        QVERIFY2(d.problems[0].contains("Звонок не подан") && d.problems[0].contains("Внимание всем"), qPrintable(d.problems[0]));
        d.day.alarm().allClear();
        QVERIFY(d.day.alarm().allowsHandBell());
        QCOMPARE(d.problems.size(), 1);
    }

    // Another signal takes the running one's place at once; its own start is journalled.
    void anotherSignalTakesItsPlace()
    {
        AlarmDay d;
        QSignalSpy running(&d.day.alarm(), &AlarmSignal::runningChanged);
        d.day.alarm().start(AlarmKind::Attention);
        d.runTo("10:01:05");
        d.day.alarm().start(AlarmKind::Evacuation);
        QCOMPARE(running.size(), 1);
        QCOMPARE(d.alarm.calls.last(), "signal evacuation.mp3");
        QCOMPARE(d.day.alarm().stripLine(), "ТРЕВОГА: учебная эвакуация — 00:00");
        // The replaced round's end changes nothing: the new round is still playing.
        d.ended("attention");
        d.runTo("10:01:20");
        QCOMPARE(d.alarm.calls.filter("evacuation").size(), 1);
        const QStringList journal = d.journal();
        QCOMPARE(journal.size(), 2);
        QVERIFY2(journal[1].contains("Учебная эвакуация: начата вместо «Внимание всем» (шла 01:05)"), qPrintable(journal[1]));
    }

    // A sound that is missing or fails is told at once, once a signal, and tried again after each
    // pause: the signal never hangs silent without a word.
    void troubleWithTheSoundIsToldAndRetried()
    {
        AlarmDay d(false);
        d.day.alarm().start(AlarmKind::Evacuation);
        QCOMPARE(d.alarm.calls, QStringList{"make way"});
        QCOMPARE(d.problems.size(), 1);
        QVERIFY2(d.problems[0].contains("Учебная эвакуация") && d.problems[0].contains("evacuation"), qPrintable(d.problems[0]));
        d.runTo("10:00:03");
        QCOMPARE(d.problems.size(), 1);
        // The school puts a file in place: the next round plays it.
        d.soundFile("sound/alarm/evacuation.wav");
        d.runTo("10:00:05");
        QCOMPARE(d.alarm.calls.last(), QString("signal evacuation.wav"));
        // It fails in the player: the round is over, and the next one comes after the pause.
        const int calls = d.alarm.calls.size();
        d.day.alarm().soundEnded(d.folder.file("sound/alarm/evacuation.wav"), "файл не воспроизводится");
        d.runTo("10:00:07");
        QCOMPARE(d.alarm.calls.size(), calls + 1);
        // Without an all-clear sound, "Отбой" stops the signal's sound and says why.
        d.day.alarm().allClear();
        QCOMPARE(d.alarm.calls.last(), QString("signal stop"));
        QVERIFY2(d.problems.last().contains("отбоя"), qPrintable(d.problems.last()));
    }

    void stripLineAndDuration_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("start") << qint64(0) << "00:00";
        QTest::newRow("minutes") << qint64(192) << "03:12";
        QTest::newRow("an hour") << qint64(3600 + 62) << "1:01:02";
    }
    void stripLineAndDuration()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(alarmDuration(seconds), text);
        QCOMPARE(alarmStripLine(AlarmKind::Evacuation, seconds), "ТРЕВОГА: учебная эвакуация — " + text);
    }
};

QTEST_GUILESS_MAIN(TstAlarmSignal)
#include "tst_alarmsignal.moc"
