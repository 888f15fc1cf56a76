// A whole short school day through the real program parts and players, on a clock the test
// moves forward between bells: every bell once, at its second, with its file; break music
// 10 s after each break bell until the next bell.
#include "common/apprig.h"
#include "common/sounds.h"
#include "sound/players.h"
#include "ui/settings/soundcontrols.h"

#include <QElapsedTimer>
#include <QtTest>

using namespace zv;
using namespace zvtest;

class TstSchoolDay : public QObject {
    Q_OBJECT
private slots:
    void wholeDay()
    {
        ProgramFolder folder;
        copyShippedSounds(folder.path());
        for (int i = 1; i <= 3; ++i)
            writeTone(folder.file(QString("music/%1.wav").arg(i)), 4, 300 + 100 * i);
        folder.scheme("Короткий", {"8:00-8:01", "8:02-8:03", "8:04-8:05"});
        folder.list({"Короткий"});
        QStringList lines = localSettings();
        lines[2] = "2";   // bells
        lines[8] = "1";   // break music
        QVERIFY(writeAnsiLines(folder.file("setting.ini"), lines).isEmpty());

        // Monday; the clock runs in real time from 7:59:57 and jumps between the bells.
        const QDateTime base(QDate(2026, 12, 14), QTime(7, 59, 57));
        QElapsedTimer real;
        real.start();
        qint64 offset = 0;
        const auto clock = [&] { return base.addMSecs(real.elapsed() + offset); };
        const auto second = [&](int aheadMs = 0) {
            QDateTime t = clock().addMSecs(aheadMs);
            t.setTime(QTime(t.time().hour(), t.time().minute(), t.time().second()));
            return t.time().toString("H:mm:ss");
        };

        SchoolDay day(folder.path(), clock);
        ProgramWindows windows(day);
        Players players(day.programDir(), clock);
        QStringList errors;
        players.setErrorSink([&](const QString &e) { errors << e; });
        windows.setPlayers(&players);
        day.setSound(&players);
        connect(&day, &SchoolDay::upcomingBell, &players, &Players::lookAhead);

        QStringList bells, music;
        connect(&players, &Players::bellPlaying, this, [&](const QString &f) {
            // A bell may start early by the player's onset delay, so that it sounds at its second.
            bells << second(players.leadMs()) + " " + QDir(folder.path()).relativeFilePath(f)
                         + (players.musicPlayer()->playbackState() == QMediaPlayer::PlayingState ? " with music" : "");
        });
        connect(&players, &Players::musicPlaying, this, [&](const QString &) { music << second(); });

        day.start();
        players.enableMusic();
        QVERIFY(day.ringing());

        const auto runUntil = [&](const QString &hms) {
            const QDateTime until(base.date(), QTime::fromString(hms, "H:mm:ss"));
            QTRY_VERIFY_WITH_TIMEOUT(clock() >= until, 30000);
        };
        const auto jumpTo = [&](const QString &hms) {
            const QDateTime to(base.date(), QTime::fromString(hms, "H:mm:ss"));
            offset += clock().msecsTo(to);
        };
        runUntil("8:00:05");
        jumpTo("8:00:57");
        runUntil("8:01:12");
        jumpTo("8:01:57");
        runUntil("8:02:05");
        jumpTo("8:02:57");
        runUntil("8:03:12");
        jumpTo("8:03:57");
        runUntil("8:04:05");
        jumpTo("8:04:58");
        runUntil("8:05:07");

        QCOMPARE(bells, QStringList({"8:00:00 sound/2/begin.mp3", "8:01:00 sound/2/peremena.mp3",
                                     "8:02:00 sound/2/begin.mp3", "8:03:00 sound/2/peremena.mp3",
                                     "8:04:00 sound/2/begin.mp3", "8:05:01 sound/2/end.mp3"}));
        // Music starts 10 s after each break bell; a track that ends before the jump is followed
        // by the next one, so later entries come only from within the break.
        QCOMPARE(music.first(), QString("8:01:10"));
        QVERIFY(music.contains("8:03:10"));
        for (const QString &t : music) {
            const QTime m = QTime::fromString(t, "H:mm:ss");
            QVERIFY2((m >= QTime(8, 1, 10) && m < QTime(8, 2)) || (m >= QTime(8, 3, 10) && m < QTime(8, 4)), qPrintable(t));
        }
        QCOMPARE(players.musicPlayer()->playbackState(), QMediaPlayer::StoppedState);
        QVERIFY(players.leadMs() > 0);   // later bells started ahead

        QFile journal(Journal(folder.path()).fileFor(base));
        QVERIFY(journal.open(QIODevice::ReadOnly));
        const QStringList entries = QString::fromUtf8(journal.readAll()).split("\r\n", Qt::SkipEmptyParts);
        QCOMPARE(entries.size(), 6);
        QCOMPARE(entries.filter("\tзвучит").size(), 6);
        QVERIFY(entries.first().startsWith("2026-12-14 08:00:00\tКороткий\tbegin\t"));
        QCOMPARE(errors, QStringList());
    }
};

QTEST_MAIN(TstSchoolDay)
#include "tst_schoolday.moc"
