// The day's announcements without any window or player: texts spoken by the real speech engine,
// the order with the bells, and the kept file across restarts.
#include "common/programfolder.h"
#include "common/recordingannouncer.h"
#include "common/recordingsound.h"
#include "common/tone.h"
#include "core/journal.h"
#include "core/textfile.h"
#include "day/schoolday.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

using namespace zv;
using namespace zvtest;

namespace {
// setting.ini of a local school with "Оповещение" on.
QStringList localLines()
{
    return {"0", "1", "1", "", "", "1", "0", "1", "0", "800", "500", "0", "1", "1", "1", "", "", "", "0", "0", "0"};
}

const QDate kMonday(2026, 12, 14);

struct Day {
    ProgramFolder folder;
    QDateTime now{kMonday, QTime(7, 58, 50)};
    RecordingSound sound;
    RecordingAnnouncer announcer{sound.calls};
    std::unique_ptr<SchoolDay> day;
    QStringList problems, notes;

    Day()
    {
        folder.scheme("Основное", {"8:00-8:45"});
        folder.list({"Основное"});
        QVERIFY(writeAnsiLines(folder.file("setting.ini"), localLines()).isEmpty());
    }
    // Starts the program on the folder (again, as after a restart).
    void start()
    {
        day.reset();
        day = std::make_unique<SchoolDay>(folder.path(), [this] { return now; }, folder.file("zvonok"));
        day->setSound(&sound);
        day->announcements().setOut(&announcer);
        QObject::connect(day.get(), &SchoolDay::problem, [this](const Problem &p) { problems << p.text; });
        QObject::connect(&announcements(), &Announcements::accepted, [this](const QString &n) { notes << "accepted: " + n; });
        QObject::connect(&announcements(), &Announcements::refused, [this](const QString &n) { notes << "refused: " + n; });
        day->start();
    }
    Announcements &announcements() { return day->announcements(); }
    // A recorded announcement of `seconds` in sound/announce/.
    void recording(const QString &name, double seconds)
    {
        QDir().mkpath(folder.file("sound/announce"));
        QFile f(folder.file("sound/announce/" + name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(toneWav(seconds, 440, 8000, 1000));
    }
    // Gives the draft and waits for its outcome: "accepted: …" or "refused: …".
    QString give(const AnnouncementDraft &draft)
    {
        notes.clear();
        if (const QString refusal = announcements().announce(draft); !refusal.isEmpty())
            return "refused at once: " + refusal;
        [&] { QTRY_VERIFY2_WITH_TIMEOUT(!notes.isEmpty(), "the announcement's outcome", 30000); }();
        return notes.value(0);
    }
    // Ticks each second up to `hms` today; returns the bells and announcements handed on since
    // then, or with `fresh` false, since the last fresh run.
    QStringList runTo(const QString &hms, bool fresh = true)
    {
        if (fresh)
            sound.calls.clear();
        const QDateTime until(now.date(), QTime::fromString(hms, "H:mm:ss"));
        for (; now <= until; now = now.addSecs(1))
            day->tick(now);
        QStringList out;
        for (const QString &c : std::as_const(sound.calls))
            if (c.startsWith("play ") || c.startsWith("announce "))
                out << c;
        return out;
    }
    QString journal() const
    {
        QFile f(Journal(folder.path()).fileFor(now));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QStringList rendered() const { return QDir(folder.file("obyavleniya")).entryList(QDir::Files); }
};

// The file a program at `programs` runs when asked for `name`: a shell script of that text.
QString fakeProgram(const QString &dir, const QString &name, const QByteArray &script)
{
    QFile f(QDir(dir).filePath(name));
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write("#!/bin/sh\n" + script);
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    return f.fileName();
}
} // namespace

class TstAnnouncements : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        qputenv("XDG_CONFIG_HOME", QDir::temp().filePath("zvonok-announce-test").toUtf8());
        QVERIFY2(!QStandardPaths::findExecutable("espeak-ng").isEmpty(), "espeak-ng is not installed (scripts/test.sh installs it)");
    }

    // Whatever the text, the engine gets it as text on its standard input: nothing in it runs, and
    // it is spoken into a WAV that plays, or refused at once without starting anything.
    void hostileText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("spoken");
        QTest::newRow("quotes") << "Внимание\" '; touch MARK; echo \"" << true;
        QTest::newRow("command substitution") << "Урок $(touch MARK) отменён `touch MARK`" << true;
        QTest::newRow("pipes and lists") << "a | touch MARK && touch MARK || touch MARK > MARK" << true;
        QTest::newRow("an option") << "-w MARK --stdin -f /etc/passwd" << true;
        QTest::newRow("markup") << "<speak><audio src=\"MARK\"/></speak> [[a]]" << true;
        QTest::newRow("control characters") << QString("Звонок\x1b]0;touch MARK\x07\r\n\x01\x02 через минуту\u202E") << true;
        QTest::newRow("100 kB") << QString(100 * 1024, QChar(u'ы')) + "; touch MARK" << false;
        QTest::newRow("only control characters") << QString("\x01\x02\x1b\r\n\t") << false;
    }
    void hostileText()
    {
        QFETCH(QString, text);
        QFETCH(bool, spoken);
        QTemporaryDir marks;
        const QString mark = marks.filePath("ran");
        text.replace("MARK", mark);
        Day d;
        d.now = QDateTime(kMonday, QTime(9, 10));
        d.start();
        const QString outcome = d.give({text, {}, std::nullopt});
        QVERIFY2(!QFileInfo::exists(mark), "a command in the text ran");
        if (!spoken) {
            QVERIFY2(outcome.startsWith("refused at once: "), qPrintable(outcome));
            QVERIFY(!d.announcements().preparing());
            QVERIFY(d.announcer.sounds.isEmpty());
            QVERIFY(d.rendered().isEmpty());
            return;
        }
        QVERIFY2(outcome.startsWith("accepted: "), qPrintable(outcome));
        QCOMPARE(d.announcer.sounds.size(), 1);
        const AnnouncementSound s = d.announcer.sounds[0];
        QVERIFY(!s.preview);
        QCOMPARE(QFileInfo(s.file).path(), d.folder.file("obyavleniya"));
        QFile wav(s.file);
        QVERIFY(wav.open(QIODevice::ReadOnly));
        QVERIFY2(wavLengthMs(wav.read(4096), wav.size()) > 500, "the speech was not rendered");
        QCOMPARE(d.rendered(), QStringList{QFileInfo(s.file).fileName()});   // no part file left
        QVERIFY(!s.caption.contains(QChar(0x1b)) && !s.caption.contains('\n'));
    }

    // An engine that fails gives way to the next; with none installed the window's text says what
    // to install, and recorded sounds are still announced.
    void engines()
    {
        QTemporaryDir bin;
        const QString rhvoice = fakeProgram(bin.path(), "RHVoice-test", "cat >/dev/null; exit 3\n");
        QVERIFY(!rhvoice.isEmpty());
        QTemporaryDir folder;
        const auto clock = [] { return QDateTime(kMonday, QTime(9, 0)); };
        Announcements failing(folder.path(), clock, {}, [&](const QString &p) {
            return p == "RHVoice-test" ? rhvoice : QStandardPaths::findExecutable(p);
        });
        QStringList calls;
        RecordingAnnouncer out(calls);
        failing.setOut(&out);
        QCOMPARE(failing.speechEngine(), QString("RHVoice"));
        QSignalSpy accepted(&failing, &Announcements::accepted);
        QCOMPARE(failing.announce({"Проверка", {}, std::nullopt}), QString());
        QVERIFY2(accepted.wait(30000), "espeak-ng after a failing RHVoice");
        QCOMPARE(calls.size(), 1);

        Announcements none(folder.path(), clock, {}, [](const QString &) { return QString(); });
        none.setOut(&out);
        QVERIFY(none.speechEngine().isEmpty());
        QVERIFY(none.speechMissing().startsWith("Синтез речи не установлен: "));
        QCOMPARE(none.announce({"Проверка", {}, std::nullopt}), noSpeechEngineText());
        QDir().mkpath(folder.filePath("sound/announce"));
        QFile rec(folder.filePath("sound/announce/a.wav"));
        QVERIFY(rec.open(QIODevice::WriteOnly));
        rec.write(toneWav(1, 440, 8000, 1000));
        rec.close();
        QCOMPARE(none.soundNames(), QStringList{"a.wav"});
        QCOMPARE(none.announce({{}, "a.wav", std::nullopt}), QString());
        QCOMPARE(calls.size(), 2);
        // A name that is no recording of the folder is refused.
        QVERIFY(!none.announce({{}, "../setting.ini", std::nullopt}).isEmpty());
        QCOMPARE(calls.size(), 2);
    }

    // An announcement never goes out within a few seconds of a bell (with its own length): it goes
    // after the bell, in the same second the bell rang or later.
    void bellFirst_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QStringList>("order");
        const QStringList after{"play begin", "announce a.wav"}, before{"announce a.wav", "play begin"};
        QTest::newRow("3 s before a bell") << "7:59:57" << 1.0 << after;
        QTest::newRow("5 s before a bell") << "7:59:55" << 1.0 << after;
        QTest::newRow("with the bell") << "8:00:00" << 1.0 << after;
        QTest::newRow("a minute before") << "7:59:00" << 1.0 << before;
        QTest::newRow("too long to end before it") << "7:59:40" << 20.0 << after;
        QTest::newRow("long, but ends before it") << "7:59:30" << 20.0 << before;
    }
    void bellFirst()
    {
        QFETCH(QString, given);
        QFETCH(double, seconds);
        QFETCH(QStringList, order);
        Day d;
        d.recording("a.wav", seconds);
        d.start();
        // Given within the second `given`, before its tick.
        d.runTo(QTime::fromString(given, "H:mm:ss").addSecs(-1).toString("H:mm:ss"));
        QCOMPARE(d.give({{}, "a.wav", std::nullopt}).left(9), QString("accepted:"));
        QCOMPARE(d.runTo("8:00:20", false), order);
    }

    // Nothing is announced over a signal: one given now is refused, one due waits for "Отбой".
    void heldBySignal()
    {
        Day d;
        d.recording("a.wav", 1);
        d.now = QDateTime(kMonday, QTime(9, 0));
        d.start();
        RecordingAlarm alarm;
        d.day->alarm().setOutput(&alarm);
        QCOMPARE(d.give({{}, "a.wav", QTime(9, 1)}), QString("accepted: Объявление в 09:01 сохранено."));
        d.day->alarm().start(AlarmKind::Evacuation);
        QCOMPARE(d.give({{}, "a.wav", std::nullopt}), QString("refused at once: Объявление не подано: идёт тревога."));
        QCOMPARE(d.runTo("9:02:00"), QStringList());
        d.day->alarm().allClear();
        QCOMPARE(d.runTo("9:02:02"), QStringList{"announce a.wav"});
    }

    // One kept for a time waits in obyavleniya.ini through a restart and plays at its minute, after
    // a bell of that minute; the text is spoken when it is given, not when it plays.
    void keptThroughRestart()
    {
        Day d;
        d.recording("a.wav", 1);
        QTemporaryDir elsewhere;
        const QString outside = elsewhere.filePath("Сбор.wav");
        {
            QFile f(outside);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(toneWav(1, 300, 8000, 1000));
        }
        d.now = QDateTime(kMonday, QTime(7, 50));
        d.start();
        QCOMPARE(d.give({{}, "a.wav", QTime(8, 0)}), QString("accepted: Объявление в 08:00 сохранено."));
        QCOMPARE(d.give({"Педсовет после уроков", {}, QTime(8, 10)}), QString("accepted: Объявление в 08:10 сохранено."));
        QCOMPARE(d.give({{}, outside, QTime(8, 20)}), QString("accepted: Объявление в 08:20 сохранено."));
        QCOMPARE(d.give({{}, "a.wav", QTime(7, 45)}).left(32), QString("refused at once: Время 07:45 уже"));
        QVERIFY(d.announcer.sounds.isEmpty());
        const QStringList lines = readAnsiLines(d.folder.file("obyavleniya.ini")).lines;
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], QString("2026-12-14 08:00\tsound/announce/a.wav\t"));
        QVERIFY(lines[1].startsWith("2026-12-14 08:10\tobyavleniya/") && lines[1].endsWith(".wav\tПедсовет после уроков"));
        QVERIFY(lines[2].startsWith("2026-12-14 08:20\tobyavleniya/"));   // a copy: the file names only its folders
        QCOMPARE(d.rendered().size(), 2);
        // Left over from another day: removed at the start.
        QFile stale(d.folder.file("obyavleniya/20261213-120000-1.wav"));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();

        d.now = QDateTime(kMonday, QTime(7, 59, 50));
        d.start();
        QCOMPARE(d.announcements().kept().size(), 3);
        QCOMPARE(d.rendered().size(), 2);
        QCOMPARE(d.runTo("8:00:30"), (QStringList{"play begin", "announce a.wav"}));
        QCOMPARE(d.announcements().kept().size(), 2);
        QCOMPARE(readAnsiLines(d.folder.file("obyavleniya.ini")).lines.size(), 2);
        QCOMPARE(d.runTo("8:10:00"), QStringList{"announce " + lines[1].section('\t', 1, 1).section('/', 1)});
        QVERIFY(d.problems.isEmpty());
    }

    // Only today's: another day's are dropped at the start, and so are those whose time passed
    // while the program did not run; a minute late still plays. The journal says which.
    void onlyToday_data()
    {
        QTest::addColumn<QDateTime>("restart");
        QTest::addColumn<bool>("plays");
        QTest::addColumn<QString>("journal");
        QTest::newRow("the next day") << QDateTime(kMonday.addDays(1), QTime(7, 0)) << false << "не сегодня";
        QTest::newRow("missed while off") << QDateTime(kMonday, QTime(9, 2)) << false << "программа не работала";
        QTest::newRow("half a minute late") << QDateTime(kMonday, QTime(9, 0, 30)) << true << "";
    }
    void onlyToday()
    {
        QFETCH(QDateTime, restart);
        QFETCH(bool, plays);
        QFETCH(QString, journal);
        Day d;
        d.now = QDateTime(kMonday, QTime(8, 50));
        d.start();
        QCOMPARE(d.give({"Объявление", {}, QTime(9, 0)}).left(9), QString("accepted:"));
        d.now = restart;
        d.start();
        QCOMPARE(d.announcements().kept().size(), plays ? 1 : 0);
        QCOMPARE(readAnsiLines(d.folder.file("obyavleniya.ini")).lines.size(), plays ? 1 : 0);
        QCOMPARE(d.rendered().size(), plays ? 1 : 0);
        d.runTo(restart.addSecs(1).time().toString("H:mm:ss"));
        QCOMPARE(d.announcer.sounds.size(), plays ? 1 : 0);
        if (!journal.isEmpty())
            QVERIFY2(d.journal().contains("объявление") && d.journal().contains(journal), qPrintable(d.journal()));
    }

    // A kept file that names something outside the announcements' folders plays nothing; one that
    // cannot be read is told and nothing else is lost.
    void hostileKeptFile()
    {
        Day d;
        d.now = QDateTime(kMonday, QTime(8, 50));
        QVERIFY(writeAnsiLines(d.folder.file("obyavleniya.ini"),
                               {"2026-12-14 09:00\t../setting.ini\t", "2026-12-14 09:00\t/etc/passwd\t",
                                "2026-12-14 09:00\tobyavleniya/../../x.wav\t"})
                    .isEmpty());
        d.start();
        QVERIFY(d.announcements().kept().isEmpty());
        QVERIFY(d.runTo("9:00:10").filter("announce").isEmpty());
        QVERIFY(d.problems.isEmpty());

        Day big;
        QFile f(big.folder.file("obyavleniya.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(2 * 1024 * 1024, 'x'));
        f.close();
        big.start();
        QCOMPARE(big.problems.size(), 1);
        QVERIFY(big.day->ringing());
    }
};

QTEST_GUILESS_MAIN(TstAnnouncements)
#include "tst_announcements.moc"
