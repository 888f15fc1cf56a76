// Announcements on the real players and a real audio sink (run by tests/common/nullsink.sh): the
// music ducks under them, a chime comes first, and a bell always comes before them.
#include "common/programfolder.h"
#include "common/sounds.h"
#include "core/journal.h"
#include "core/voicefiles.h"
#include "sound/players.h"

#include <QAudioOutput>
#include <QSignalSpy>
#include <QtTest>

using namespace zv;
using namespace zvtest;

namespace {

struct Rig {
    ProgramFolder folder;
    QDateTime now{QDate(2026, 12, 14), QTime(8, 50, 0)};   // the program's clock stands still unless moved
    SoundChoice choice;
    std::unique_ptr<Players> players;
    QStringList order;    // what was heard of the bells and the announcements, in turn
    QStringList errors;

    Rig()
    {
        copyShippedSounds(folder.path());
        players = std::make_unique<Players>(folder.path(), [this] { return now; });
        choice.programDir = folder.path();
        choice.voice = false;   // the bell files, sound/2/<kind>.mp3
        players->setInputs({[this] { return choice; }, [] { return true; }, [] { return true; }, [] { return 800; }, [] { return 600; },
                            [] { return QString("Основное"); }});
        players->setErrorSink([this](const QString &e) { errors << e; });
        QObject::connect(players.get(), &Players::bellEnded, [this](const QString &f) { order << "bell ended " + lastPathPart(f); });
        QObject::connect(&players->announcer(), &AnnouncementPlayer::playing, [this](const QString &f) { order << "plays " + lastPathPart(f); });
        QObject::connect(&players->announcer(), &AnnouncementPlayer::ended, [this](const QString &f) { order << "ended " + lastPathPart(f); });
        QTRY_VERIFY_WITH_TIMEOUT(!players->warming(), 10000);
    }
    QString announcement(const QString &name, double seconds)
    {
        const QString file = folder.file("sound/announce/" + name);
        writeTone(file, seconds, 600);
        return file;
    }
    // A long break track playing at its full volume (0.6).
    void musicPlays()
    {
        writeTone(folder.file("music/1.wav"), 60, 300);
        players->buildPlaylist(listFilesUnder(folder.file("music")));
        players->enableMusic();
        players->setMusicDelay(10);
        QSignalSpy fadesIn(players.get(), &Players::musicFadingIn);
        players->startMusicDelay();
        QVERIFY2(fadesIn.wait(5000) || fadesIn.size() == 1, "the break music did not start");
        now = now.addSecs(5);
        QTRY_COMPARE(musicVolume(), 0.6f);
    }
    float musicVolume() const { return players->musicPlayer()->audioOutput()->volume(); }
    QString journal() const
    {
        QFile f(Journal(folder.path()).fileFor(now));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

} // namespace

class TstAnnouncementPlayer : public QObject {
    Q_OBJECT
private slots:
    // The music goes down to a fifth over 0.3 s on the program's clock, the chime and the
    // announcement play, and the music comes back up.
    void musicDucks()
    {
        Rig rig;
        rig.musicPlays();
        QSignalSpy ducking(&rig.players->announcer(), &AnnouncementPlayer::ducking);
        rig.players->playAnnouncement({rig.announcement("a.wav", 1.0), "a", false});
        QCOMPARE(ducking.size(), 1);
        QCOMPARE(ducking[0][0].toBool(), true);
        rig.now = rig.now.addMSecs(150);
        QTRY_COMPARE(rig.musicVolume(), 0.36f);
        rig.now = rig.now.addMSecs(150);
        QTRY_COMPARE(rig.musicVolume(), 0.12f);
        QTRY_COMPARE_WITH_TIMEOUT(rig.order, (QStringList{"plays chime.mp3", "plays a.wav", "ended a.wav"}), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(ducking.size(), 2, 2000);
        QCOMPARE(ducking[1][0].toBool(), false);
        QCOMPARE(rig.players->musicPlayer()->playbackState(), QMediaPlayer::PlayingState);
        rig.now = rig.now.addMSecs(300);
        QTRY_COMPARE(rig.musicVolume(), 0.6f);
        QVERIFY2(rig.journal().contains("объявление") && rig.journal().contains("прозвучало: a"), qPrintable(rig.journal()));
        QCOMPARE(rig.errors, QStringList());
    }

    // Handed on while a bell sounds, the announcement waits for the bell's end.
    void waitsForTheBell()
    {
        Rig rig;
        rig.players->playBell(Bell::Begin);
        rig.players->playAnnouncement({rig.announcement("a.wav", 0.5), "a", false});
        QTRY_COMPARE_WITH_TIMEOUT(rig.order, (QStringList{"bell ended begin.mp3", "plays chime.mp3", "plays a.wav", "ended a.wav"}),
                                  20000);
        QCOMPARE(rig.errors, QStringList());
    }

    // A bell given meanwhile cuts the announcement off; it plays again, whole, after the bell.
    // "Остановить звук" drops it.
    void givesWayToBells()
    {
        Rig rig;
        rig.players->playAnnouncement({rig.announcement("long.wav", 8.0), "long", false});
        QTRY_VERIFY_WITH_TIMEOUT(rig.order.contains("plays long.wav"), 10000);
        QTest::qWait(500);
        rig.players->ringByHand(Bell::Begin);
        QTRY_VERIFY_WITH_TIMEOUT(rig.order.count("plays chime.mp3") == 2, 20000);
        QCOMPARE(rig.order.mid(rig.order.indexOf("plays long.wav") + 1, 2), (QStringList{"bell ended begin.mp3", "plays chime.mp3"}));
        QTRY_COMPARE_WITH_TIMEOUT(rig.order.count("plays long.wav"), 2, 10000);
        QVERIFY2(rig.journal().contains("прервано звонком"), qPrintable(rig.journal()));
        QTest::qWait(500);
        rig.players->stopSound();
        QTRY_VERIFY_WITH_TIMEOUT(!rig.players->announcer().active(), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(rig.players->announcer().player()->playbackState(), QMediaPlayer::StoppedState, 5000);
        QVERIFY(!rig.order.contains("ended long.wav"));
        QVERIFY2(rig.journal().contains("остановлено вручную"), qPrintable(rig.journal()));
    }
};

QTEST_MAIN(TstAnnouncementPlayer)
#include "tst_announcementplayer.moc"
